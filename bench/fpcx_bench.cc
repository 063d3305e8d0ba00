// FPCX over many issued invoices: the emulated device holds N signed "004" invoices under one
// code, and one number-range query decodes all of them into groups. The cost per invoice should
// stay flat from 1,000 to 100,000 (the query result is walked once, each group written once).
//
// Beside the time of the call (the manual time), each run reports, per call:
//   answer_MB        the answer's size
//   peak_per_answer  the most heap the call held above what was held before it, over the answer's
//                    size (the answer itself, still held, included; glibc builds only)
//   device_ms        the emulated device's own share: the same query made straight to it
//   floor_ms         writing the answer's bytes once: a memcpy of the same size into fresh memory
//   own_per_floor    the library's own time (the call less the device's share) over the floor
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "client/client.h"
#include "heap_counter.h"
#include "codecs/mx_function.h"
#include "codecs/mx_registry.h"
#include "device/device_api.h"
#include "platform/platform.h"
#include "util/xml/xml_document.h"
#include "zv_api.h"

#if !defined(_WIN32)
#include <sys/mman.h>
#endif

namespace {

constexpr char kFpdm[] = "001100253199";  // a code of its own, so the default stock stays apart
constexpr char kClock[] = "20261215093000";
constexpr unsigned char kZyfpType = 4;  // "004" as the device selects it
// A signature of the length an SM2 signature in DER has once base64-encoded.
const std::string kSignature(96, 'Q');

// The emulated device library of the build, in lib/ beside this program's bin/.
std::string EmulatorPath() {
  std::string dir = zv::platform::ExecutablePath();
  const char separator = zv::platform::PathSeparator();
  dir.erase(dir.find_last_of(separator) + 1);
#if defined(_WIN32)
  return dir + ".." + separator + "lib" + separator + "TaxZovoBase.dll";
#else
  return dir + "../lib/libTaxZovoBase.so";
#endif
}

// The few calls of the emulated device that set up its store, bound from the same library that
// the product calls (so the same instance).
struct Emulator {
  int (*OpenApp)(unsigned char, char*) = nullptr;
  int (*CheckPIN)(char*) = nullptr;
  int (*SelectInvoType)(unsigned char, char*) = nullptr;
  int (*WriteInvoSection)(unsigned char, unsigned char, char*) = nullptr;
  int (*MakeoutInvo)(unsigned char, char*, char*) = nullptr;
  int (*SignInvo)(unsigned char, char*) = nullptr;
  int (*CloseApp)() = nullptr;
  int (*QueryInvo)(int, char*, int, char**) = nullptr;
  int (*FreeMemory)(char**) = nullptr;
  int (*Reset)() = nullptr;
  int (*SetClock)(const char*) = nullptr;

  bool Bind(const std::string& path) {
    void* h = zv::platform::LoadLibraryFile(path);
    if (!h) return false;
    return Get(h, "ZV_OpenApp", &OpenApp) && Get(h, "ZV_CheckPIN", &CheckPIN) &&
           Get(h, "ZV_SelectInvoType", &SelectInvoType) && Get(h, "ZV_WriteInvoSection", &WriteInvoSection) &&
           Get(h, "ZV_MakeoutInvo", &MakeoutInvo) && Get(h, "ZV_SignInvo", &SignInvo) &&
           Get(h, "ZV_CloseApp", &CloseApp) && Get(h, "ZV_QueryInvo", &QueryInvo) &&
           Get(h, "ZV_FreeMemory", &FreeMemory) && Get(h, "ZVEmu_Reset", &Reset) && Get(h, "ZVEmu_SetClock", &SetClock);
  }

  template <class F>
  static bool Get(void* h, const char* name, F* out) {
    *out = reinterpret_cast<F>(zv::platform::FindFunction(h, name));
    return *out != nullptr;
  }
};

std::string Number(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%08d", n);
  return text;
}

std::string IssuingInput(const std::string& fphm) {
  return "<input><fpdm>" + std::string(kFpdm) + "</fpdm><fphm>" + fphm +
         "</fphm><kplx>0</kplx><xhdwsbh>91110108MA01ZV0X9K</xhdwsbh><xhdwmc>北京仿真测试科技有限公司</xhdwmc>"
         "<xhdwdzdh>北京市海淀区 010-1</xhdwdzdh><xhdwyhzh>工行 6222</xhdwyhzh>"
         "<ghdwsbh>91310000MA1K000002</ghdwsbh><ghdwmc>上海购方有限公司</ghdwmc><ghdwdzdh>上海市 021-2</ghdwdzdh>"
         "<ghdwyhzh>建行 6217</ghdwyhzh><bmbbbh>33.0</bmbbbh><hsslbs>0</hsslbs>"
         "<fyxm count=\"2\"><group xh=\"1\"><fphxz>0</fphxz><spmc>*电子元件*芯片</spmc><ggxh>型号A</ggxh>"
         "<dw>个</dw><spsl>2</spsl><dj>50</dj><je>100.00</je><sl>0.13</sl><se>13.00</se><hsbz>0</hsbz>"
         "<spbm>1090511030000000000</spbm><yhzcbs>0</yhzcbs></group><group xh=\"2\"><fphxz>0</fphxz>"
         "<spmc>*信息技术服务*维护费</spmc><dw>次</dw><spsl>1</spsl><dj>50</dj><je>50.00</je><sl>0.06</sl>"
         "<se>3.00</se><hsbz>0</hsbz><spbm>3040201000000000000</spbm><yhzcbs>0</yhzcbs></group></fyxm>"
         "<qtxm count=\"2\"><group xh=\"1\"><sl>0.13</sl><je>100.00</je><se>13.00</se></group>"
         "<group xh=\"2\"><sl>0.06</sl><je>50.00</je><se>3.00</se></group></qtxm>"
         "<zhsl>0.13</zhsl><hjje>150.00</hjje><hjse>16.00</hjse><jshj>166.00</jshj><bz>备注</bz>"
         "<skr>收款人</skr><fhr>复核人</fhr><kpr>开票人</kpr><qdbz>0</qdbz><ssyf>202612</ssyf>"
         "<kpjh>0</kpjh></input>";
}

// The framed record the issuing handler hands to the device, built by the "004" codec.
std::string FramedRecord(const std::string& fphm) {
  std::unique_ptr<zv::ZV_MxFunction> codec(zv::CreateMxFunction("004"));
  zv::XmlDocument doc;
  const std::string xml = IssuingInput(fphm);
  if (!codec || !doc.LoadText(xml.c_str()) || !doc.FindNextElement("input") || !doc.EnterElement()) return {};
  if (codec->ParseInputXml(doc) != 0) return {};
  codec->SetKpjh("0");
  codec->SetKprqKpsj("20261215", "093000");
  codec->SetSwjg("国家税务总局北京市海淀区税务局", "11101080000");
  codec->SetSksbbh("661234567890");
  codec->CodeDigits = 12;
  codec->NumberDigits = 8;
  std::string body;
  if (codec->CheckInvoice() != 0 || codec->BuildDeviceInvoice(body) != 0) return {};
  char length[16];
  std::snprintf(length, sizeof length, "%08x", static_cast<unsigned>(body.size() / 2));
  return length + body + "00000000";
}

bool AddSection(Emulator& emu, int count) {
  char text[128];
  std::snprintf(text, sizeof text, "%s%08d%08x20261201%s", kFpdm, 1, static_cast<unsigned>(count),
                std::string(40, '0').c_str());
  return emu.WriteInvoSection(2, 0, text) == 0;
}

bool IssueOne(Emulator& emu, int n) {
  std::string record = FramedRecord(Number(n));
  char out[512] = {0};
  if (record.empty() || emu.MakeoutInvo(0, &record[0], out) != 0) return false;
  std::string sign = std::string(kFpdm) + Number(n) + "20261215" + kSignature;
  return emu.SignInvo(1, &sign[0]) == 0;
}

Emulator& Emu() {
  static Emulator emu;
  return emu;
}

// The device reset and holding `count` signed invoices numbered 1..count; once per count.
bool PrepareDevice(int count) {
  Emulator& emu = Emu();
  static int prepared = -1;
  static bool bound = false;
  if (prepared == count) return true;
  const std::string path = EmulatorPath();
  if (!bound) bound = emu.Bind(path) && zv::BindDeviceLibraryForTest(path);
  if (!bound) return false;
  char out[256] = {0};
  char pin[] = "88888888";
  emu.Reset();
  emu.SetClock(kClock);
  bool ok = emu.OpenApp(1, out) == 0 && emu.CheckPIN(pin) == 0 && emu.SelectInvoType(kZyfpType, out) == 0 &&
            AddSection(emu, count);
  for (int n = 1; ok && n <= count; ++n) ok = IssueOne(emu, n);
  emu.CloseApp();
  prepared = ok ? count : -1;
  return ok;
}

std::string QueryRequest(int count) {
  return zv::client::EncryptRequest(
      "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<business id=\"FPCX\"><body><input>"
      "<nsrsbh>91110108MA01ZV0X9K</nsrsbh><sksbbh>661234567890</sksbbh><sksbkl>88888888</sksbkl>"
      "<fplxdm>004</fplxdm><cxfs>0</cxfs><cxtj>" +
      std::string(kFpdm) + Number(1) + Number(count) + "</cxtj><cxlx>0</cxlx></input></body></business>");
}

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The query of the request made straight to the device, in a session of its own.
double DeviceQueryMilliseconds(int count) {
  Emulator& emu = Emu();
  char out[256] = {0};
  char pin[] = "88888888";
  std::string condition = std::string(kFpdm) + Number(1);
  char hexCount[16];
  std::snprintf(hexCount, sizeof hexCount, "%08x", static_cast<unsigned>(count));
  condition += hexCount;
  if (emu.OpenApp(1, out) != 0 || emu.CheckPIN(pin) != 0 || emu.SelectInvoType(kZyfpType, out) != 0) return 0;
  char* result = nullptr;
  const Clock::time_point start = Clock::now();
  emu.QueryInvo(0, &condition[0], 0, &result);
  emu.FreeMemory(&result);
  const double elapsed = MillisecondsSince(start);
  emu.CloseApp();
  return elapsed;
}

// Writing `size` bytes once into fresh memory. On POSIX the memory is mapped for it, so that it
// is fresh whatever the heap kept from earlier calls: the floor pays for its pages as a new
// answer does.
double FloorMilliseconds(const char* text, size_t size) {
#if defined(_WIN32)
  const Clock::time_point start = Clock::now();
  char* copy = static_cast<char*>(std::malloc(size));
  if (copy) std::memcpy(copy, text, size);
  benchmark::DoNotOptimize(copy);
  const double elapsed = MillisecondsSince(start);
  std::free(copy);
#else
  const Clock::time_point start = Clock::now();
  void* copy = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (copy != MAP_FAILED) std::memcpy(copy, text, size);
  benchmark::DoNotOptimize(copy);
  const double elapsed = MillisecondsSince(start);
  if (copy != MAP_FAILED) munmap(copy, size);
#endif
  return elapsed;
}

void BM_FpcxNumberRange(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  if (!PrepareDevice(count)) {
    state.SkipWithError("the emulated device could not be prepared");
    return;
  }
  const std::string request = QueryRequest(count);
  const std::string expectedCount = "<fpxx count=\"" + std::to_string(count) + "\">";
  double answerBytes = 0, peakPerAnswer = 0, deviceMs = 0, floorMs = 0, ownPerFloor = 0;
  for (auto _ : state) {
    char* response = nullptr;
    zvbench::StartHeapPeak();
    const Clock::time_point start = Clock::now();
    ZV_OperateDisk(request.c_str(), &response);
    const double callMs = MillisecondsSince(start);
    const size_t peak = zvbench::HeapPeakSinceStart();
    state.SetIterationTime(callMs / 1000);
    const bool complete = response && std::strstr(response, expectedCount.c_str()) != nullptr;
    if (!complete) {
      zvbench::StopHeapCount();
      ZV_FreeMemory(&response);
      state.SkipWithError("the query did not answer every invoice");
      return;
    }
    const size_t size = std::strlen(response) + 1;
    const double floor = FloorMilliseconds(response, size);
    const double device = DeviceQueryMilliseconds(count);
    ZV_FreeMemory(&response);
    answerBytes += static_cast<double>(size);
    peakPerAnswer += static_cast<double>(peak) / static_cast<double>(size);
    deviceMs += device;
    floorMs += floor;
    ownPerFloor += floor > 0 ? (callMs - device) / floor : 0;
  }
  zvbench::StopHeapCount();
  const auto average = benchmark::Counter::kAvgIterations;
  state.counters["answer_MB"] = benchmark::Counter(answerBytes / 1e6, average);
  if (zvbench::HeapCounterAvailable())
    state.counters["peak_per_answer"] = benchmark::Counter(peakPerAnswer, average);
  state.counters["device_ms"] = benchmark::Counter(deviceMs, average);
  state.counters["floor_ms"] = benchmark::Counter(floorMs, average);
  state.counters["own_per_floor"] = benchmark::Counter(ownPerFloor, average);
  state.SetItemsProcessed(state.iterations() * count);
  state.SetComplexityN(count);
}
BENCHMARK(BM_FpcxNumberRange)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
