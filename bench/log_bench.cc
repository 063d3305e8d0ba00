// Every call scrambles its decrypted request and its response into the log, also when no log
// is written: the cost grows with the response (a query returns up to hundreds of invoices).
#include <benchmark/benchmark.h>

#include <string>

#include "util/log.h"

namespace {

std::string ResponseOfSize(size_t bytes) {
  const std::string group =
      "<group xh=\"1\"><fpdm>144031900111</fpdm><fphm>00000001</fphm><kprq>20240315</kprq>"
      "<je>100.00</je><se>13.00</se><gfmc>购方单位</gfmc></group>\n";
  std::string text = "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<business id=\"FPCX\"><body><output>\n";
  while (text.size() < bytes) text += group;
  return text + "</output></body></business>\n";
}

void BM_MaskLogText(benchmark::State& state) {
  const std::string response = ResponseOfSize(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(zv::logdetail::MaskLogText(response));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(response.size()));
}
BENCHMARK(BM_MaskLogText)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20);

void BM_ScrambledEntryText(benchmark::State& state) {
  const std::string response = ResponseOfSize(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(zv::logdetail::ScrambledEntryText(response.c_str()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(response.size()));
}
BENCHMARK(BM_ScrambledEntryText)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20);

}  // namespace
