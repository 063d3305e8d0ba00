// Cost of the conversions that run once per field of every device invoice record and sign text.
#include <benchmark/benchmark.h>

#include <string>

#include "util/text/convert.h"
#include "util/text/crt.h"

namespace {

const char kTaxControlCode[] =
    "+4*123-1612//272/1371*17149/439536-3216>/+<<-975729>+<923/5+4>/12++-><228>219<9*-0<-53>"
    "16947**>25<*84/8/-*742547";
// A 40-byte fixed-width GBK name field padded with spaces, as the device writes it.
const char kNameField[] = "b2e2cad4b9abcbbeb2e2cad4b9abcbbe2020202020202020202020202020202020202020"
                          "20202020202020";

void BM_MakeCheckCode(benchmark::State& state) {
  const std::string code = kTaxControlCode;
  for (auto _ : state) benchmark::DoNotOptimize(zv::MakeCheckCode(code));
}
BENCHMARK(BM_MakeCheckCode);

void BM_HexToTextName(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(zv::HexToText(kNameField, 80));
}
BENCHMARK(BM_HexToTextName);

void BM_HexToAmount(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(zv::HexToAmount("00000012d687", 2, 12));
}
BENCHMARK(BM_HexToAmount);

void BM_AmountToHex(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(zv::AmountToHex(" 12345.67 ", 2, 12));
}
BENCHMARK(BM_AmountToHex);

void BM_FormatDecimals8(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(zv::FormatDecimals("3.14159265358979", 8));
}
BENCHMARK(BM_FormatDecimals8);

void BM_CrtAtof(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(zv::CrtAtof("  123456.789012"));
}
BENCHMARK(BM_CrtAtof);

void BM_CrtFormatG(benchmark::State& state) {
  double value = 123456.789012;
  for (auto _ : state) benchmark::DoNotOptimize(zv::CrtFormatG(value));
}
BENCHMARK(BM_CrtFormatG);

}  // namespace
