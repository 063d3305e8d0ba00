// Refined-oil arithmetic as an issuing runs it per goods line: tonnes to litres, then the
// running total of the goods code.
#include <benchmark/benchmark.h>

#include <string>

#include "codecs/big_decimal.h"
#include "codecs/mx_function.h"

namespace {

void BM_ConvertOilQuantity(benchmark::State& state) {
  std::string litres;
  for (auto _ : state) {
    zv::ConvertOilQuantity("1070101010000000000", "12.345678", litres);
    benchmark::DoNotOptimize(litres);
  }
}
BENCHMARK(BM_ConvertOilQuantity);

void BM_OilRunningTotal(benchmark::State& state) {
  zv::CBigDecimal total, line, sum;
  total.Parse("123456.78901");
  line.Parse("17134.961064");
  std::string text;
  for (auto _ : state) {
    total.Add(sum, line);
    sum.ToString(text);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_OilRunningTotal);

}  // namespace
