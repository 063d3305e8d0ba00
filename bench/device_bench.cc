// Cost of reading the device's record texts: the taxpayer record of every request's open step,
// a section list, and a long statistics answer read where the device library put it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "device/czovoxx.h"
#include "device/device_api.h"

namespace {

// The lambdas in AnsweringDevice capture nothing, so the text they answer with has to live at
// namespace scope. Each benchmark fills it before its timed loop.
std::string g_answer;

int Answer(char* out) {
  // The copy is cut to leave room for the terminator: a text of kIoBufferSize characters or more
  // loses its end, a shorter one arrives whole.
  const size_t length = g_answer.size() < zv::CZovoxx::kIoBufferSize
                            ? g_answer.size()
                            : zv::CZovoxx::kIoBufferSize - 1;
  std::memcpy(out, g_answer.data(), length);
  out[length] = '\0';
  return 0;
}

// A device whose every reading call answers g_answer; the others are never called here.
class AnsweringDevice {
 public:
  // The current table is copied first and serves as the base of the new one, so entries that are
  // not replaced keep their earlier functions.
  AnsweringDevice() : saved_(zv::DeviceLibrary()) {
    zv::DeviceApi api = saved_;
    api.ReadManageData = [](unsigned char, char* out) { return Answer(out); };
    api.QueryInvoSection = [](unsigned char, char* out) { return Answer(out); };
    // This call hands over a heap block of the full answer length plus terminator, so the buffer
    // limit of Answer does not apply. The caller owns the block and gives it back through
    // FreeMemory below, which must match this malloc.
    api.QueryInvo = [](int, char*, int, char** result) {
      *result = static_cast<char*>(std::malloc(g_answer.size() + 1));
      std::memcpy(*result, g_answer.c_str(), g_answer.size() + 1);
      return 0;
    };
    api.FreeMemory = [](char** result) {
      std::free(*result);
      *result = nullptr;
      return 0;
    };
    zv::UseDeviceApiForTest(api);
  }
  // Puts the earlier table back, so the replacement lasts no longer than the benchmark that
  // declared the object.
  ~AnsweringDevice() { zv::UseDeviceApiForTest(saved_); }

 private:
  zv::DeviceApi saved_;
};

// The width is a minimum filled with leading zeros, not a limit: Hex(40, 8) gives "00000028",
// while a value needing more digits would lengthen the field and shift all that follows.
std::string Hex(unsigned long long value, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*llx", width, value);
  return text;
}

// Yields exactly two hex digits per byte, cutting longer text and filling shorter text with
// spaces: eleven characters in a 12-byte field end in "20". The cast to unsigned char keeps bytes
// above 0x7f from being sign-extended into sixteen digits.
std::string Name(const std::string& text, size_t bytes) {
  std::string hex;
  for (size_t i = 0; i < bytes; ++i)
    hex += Hex(i < text.size() ? static_cast<unsigned char>(text[i]) : 0x20, 2);
  return hex;
}

void BM_ReadTaxpayerInfo(benchmark::State& state) {
  AnsweringDevice device;
  // The two-digit values before the last two names are their byte widths in hex: 1e is 30 and 18
  // is 24. Changing a width in Name means changing its prefix as well.
  g_answer = "010000661234567890202506011000000000001011110100001234567801" +
             Name("11101080000", 12) + Name("91110108MA01ZV0X9K", 20) + "1e" +
             Name("guojiashuiwuzongjubeijingshi  ", 30) + "18" + Name("beijingfangzhenkeji  ", 24);
  zv::CZovoxx zovoxx;
  for (auto _ : state) benchmark::DoNotOptimize(zovoxx.ReadTaxpayerInfo());
}
BENCHMARK(BM_ReadTaxpayerInfo);

void BM_QueryInvoSection(benchmark::State& state) {
  AnsweringDevice device;
  const int sections = static_cast<int>(state.range(0));
  // The header is 36 characters and ends in the section count, which must agree with the number of
  // records appended below. Each record adds 144 characters, so 40 sections make 36 + 40 * 144 =
  // 5796.
  g_answer = "001100253130" "00001010" + Hex(100, 8) + Hex(sections, 8);
  for (int i = 0; i < sections; ++i)
    g_answer += "001100253130" "00001010" "20261201" + Name("zhangsan", 20) +
                std::string(12, '0') + "00001001" + Hex(25, 8) + Hex(16, 8) + std::string(40, '0');
  zv::CZovoxx zovoxx;
  // These widths match the 12-character code and 8-character number with which the answer's fields
  // are built.
  zovoxx.CodeDigits = 12;
  zovoxx.NumberDigits = 8;
  for (auto _ : state) {
    // A new result object per iteration keeps one round's sections out of the next.
    zv::InvoSectionInfo info;
    benchmark::DoNotOptimize(zovoxx.QueryInvoSection(&info));
  }
}
BENCHMARK(BM_QueryInvoSection)->Arg(1)->Arg(40);

void BM_QueryInvoStatistics(benchmark::State& state) {
  AnsweringDevice device;
  const int periods = static_cast<int>(state.range(0));
  // The period count takes four hex digits, so 100 becomes "0064". A period is 16 characters of
  // dates, 9 * 8 of counts and 8 * 12 of amounts, 184 in all; 100 periods give 18404 characters
  // with the count.
  g_answer = Hex(periods, 4);
  for (int i = 0; i < periods; ++i) {
    g_answer += "2026120120261231";
    for (int k = 0; k < 9; ++k) g_answer += Hex(1000 + k, 8);
    for (int k = 0; k < 8; ++k) g_answer += Hex(123456789 + k, 12);
  }
  zv::CZovoxx zovoxx;
  for (auto _ : state) {
    std::vector<zv::InvoStatistics> out;
    benchmark::DoNotOptimize(zovoxx.QueryInvoStatistics(&out, true));
  }
  // The rate is in characters of hex text, two for each byte they encode.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(g_answer.size()));
}
BENCHMARK(BM_QueryInvoStatistics)->Arg(1)->Arg(100);

}  // namespace
