// What logging adds to a call: the masking and scrambling of large entries, and whole calls
// through the shipped library with its log on and off.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "client/client.h"
#include "platform/platform.h"
#include "util/log/log.h"
#include "zv_api.h"

namespace {

std::string ResponseOfSize(size_t bytes) {
  const std::string group =
      "<group xh=\"1\"><fpdm>144031900111</fpdm><fphm>00000001</fphm><kprq>20240315</kprq>"
      "<je>100.00</je><se>13.00</se><gfmc>购方单位</gfmc></group>\n";
  std::string text = "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<business id=\"FPCX\"><body><output>\n";
  while (text.size() < bytes) text += group;
  return text + "</output></body></business>\n";
}

// The scan that tells whether a text has anything to mask: a response never has.
void BM_NeedsMasking(benchmark::State& state) {
  const std::string response = ResponseOfSize(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(zv::logdetail::NeedsMasking(response.data(), response.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(response.size()));
}
BENCHMARK(BM_NeedsMasking)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20);

void BM_EntryText(benchmark::State& state) {
  const std::string response = ResponseOfSize(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    std::string entry;
    zv::logdetail::AppendEntryText(response.c_str(), &entry);
    benchmark::DoNotOptimize(entry);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(response.size()));
}
BENCHMARK(BM_EntryText)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20);

// Log on against log off through the shipped library. The built library is copied into a folder
// of its own beside copies of the device and key stand-ins, and loaded twice: under its own name
// (it logs into _zovoclog there) and under another name (it writes no log). Both copies load the
// one emulated device library of that folder, so they serve the same device.
namespace fs = std::filesystem;

using OperateDiskFn = void(ZV_CALL*)(const char*, char**);
using FreeMemoryFn = void(ZV_CALL*)(char**);

#if defined(_WIN32)
constexpr char kLibraryFile[] = "QEVOR_ZOVOC.dll";
constexpr char kSilentFile[] = "QEVOR_ZOVOC_NOLOG.dll";
constexpr const char* kPlatformFiles[] = {"TaxZovoBase.dll", "Sm2Clt.dll", "decodecert.dll",
                                          "zvemu_default_key.txt"};
constexpr char kDeviceFile[] = "TaxZovoBase.dll";
#else
constexpr char kLibraryFile[] = "libQEVOR_ZOVOC.so";
constexpr char kSilentFile[] = "libQEVOR_ZOVOC_nolog.so";
constexpr const char* kPlatformFiles[] = {"libTaxZovoBase.so", "libSm2Clt.so", "libdecodecert.so",
                                          "zvemu_default_key.txt"};
constexpr char kDeviceFile[] = "libTaxZovoBase.so";
#endif

constexpr char kHead[] = "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n";
constexpr char kFpdm[] = "001100253130";  // the "004" stock of the default profile
constexpr char kClock[] = "20261215093000";

struct Exports {
  OperateDiskFn operate = nullptr;
  FreeMemoryFn release = nullptr;

  // One call as a caller makes it; the response text.
  std::string Call(const std::string& request) const {
    char* out = nullptr;
    operate(request.c_str(), &out);
    std::string response = out ? out : "";
    release(&out);
    return response;
  }
};

class LibraryPair {
 public:
  static LibraryPair& Get() {
    static LibraryPair* pair = new LibraryPair;  // kept to the end: the copies stay loaded
    // The folder goes at exit (where the system lets a loaded file go).
    static const struct RemoveAtExit {
      fs::path folder;
      ~RemoveAtExit() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
      }
    } cleanup{pair->folder_};
    return *pair;
  }
  bool Ready() const { return ready_; }
  const Exports& Library(bool logged) const { return logged ? logged_ : silent_; }

  // The default device with a stock of a million "004" invoices, and the log's files emptied
  // (the folder stays: the library makes it once per process).
  bool ResetDevice() {
    std::error_code ignored;
    for (fs::directory_iterator file(folder_ / "_zovoclog", ignored), end; !ignored && file != end;
         file.increment(ignored))
      fs::remove(file->path(), ignored);
    std::string profile = defaultProfile_();
    const std::string section = std::string(kFpdm) + ", 00000001, 100,";
    const size_t at = profile.find(section);
    if (at == std::string::npos) return false;
    profile.replace(at, section.size(), std::string(kFpdm) + ", 00000001, 1000000,");
    return loadProfile_(profile.c_str()) == 0 && setClock_(kClock) == 0;
  }

 private:
  LibraryPair() {
    std::string built = zv::platform::ExecutablePath();
    built.erase(built.find_last_of(zv::platform::PathSeparator()) + 1);
    const fs::path lib = fs::path(built) / ".." / "lib";
    folder_ = fs::temp_directory_path() / ("zv_log_bench_" + std::to_string(std::random_device()()));
    std::error_code failed;
    fs::create_directories(folder_, failed);
    for (const char* name : kPlatformFiles) fs::copy_file(lib / name, folder_ / name, failed);
    fs::copy_file(lib / kLibraryFile, folder_ / kLibraryFile, failed);
    fs::copy_file(lib / kLibraryFile, folder_ / kSilentFile, failed);
    void* device = zv::platform::LoadLibraryFile((folder_ / kDeviceFile).string());
    ready_ = !failed && Bind(kLibraryFile, &logged_) && Bind(kSilentFile, &silent_) &&
             Find(device, "ZVEmu_LoadProfile", &loadProfile_) &&
             Find(device, "ZVEmu_DefaultProfile", &defaultProfile_) && Find(device, "ZVEmu_SetClock", &setClock_);
  }

  template <class F>
  static bool Find(void* library, const char* name, F* out) {
    *out = reinterpret_cast<F>(zv::platform::FindFunction(library, name));
    return *out != nullptr;
  }
  bool Bind(const char* file, Exports* exports) const {
    void* library = zv::platform::LoadLibraryFile((folder_ / file).string());
    return Find(library, "ZV_OperateDisk", &exports->operate) && Find(library, "ZV_FreeMemory", &exports->release);
  }

  fs::path folder_;
  bool ready_ = false;
  Exports logged_, silent_;
  int (*loadProfile_)(const char*) = nullptr;
  const char* (*defaultProfile_)() = nullptr;
  int (*setClock_)(const char*) = nullptr;
};

std::string Number(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%08d", n);
  return text;
}

std::string Element(const char* name, const std::string& text) {
  return "<" + std::string(name) + ">" + text + "</" + name + ">";
}

std::string Encrypted(const std::string& business, const std::string& input) {
  return zv::client::EncryptRequest(std::string(kHead) + "<business id=\"" + business + "\"><body><input>" +
                                    input + "</input></body></business>");
}

std::string SksbxxcxRequest() { return Encrypted("SKSBXXCX", Element("sksbkl", "88888888")); }

// A blue "004" invoice of two lines under the default stock's code.
std::string FpkjRequest(int n) {
  return Encrypted(
      "FPKJ",
      Element("sksbbh", "661234567890") + Element("sksbkl", "88888888") + Element("certpwd", "12345678") +
          Element("qmfs", "0") + Element("fplxdm", "004") + Element("fpdm", kFpdm) + Element("fphm", Number(n)) +
          "<cpyqybs></cpyqybs><kplx>0</kplx><ptlx></ptlx><ptxh></ptxh><tspz></tspz>"
          "<xhdwsbh>91110108MA01ZV0X9K</xhdwsbh><xhdwmc>北京仿真测试科技有限公司</xhdwmc>"
          "<xhdwdzdh>北京市海淀区 010-1</xhdwdzdh><xhdwyhzh>工行 6222</xhdwyhzh>"
          "<ghdwsbh>91310000MA1K000002</ghdwsbh><ghdwmc>上海购方贸易有限公司</ghdwmc>"
          "<ghdwdzdh>上海市 021-2</ghdwdzdh><ghdwyhzh>建行 6217</ghdwyhzh><bmbbbh>33.0</bmbbbh>"
          "<hsslbs>0</hsslbs><fyxm count=\"2\"><group xh=\"1\"><fphxz>0</fphxz><spmc>*电子元件*芯片</spmc>"
          "<ggxh>型号A</ggxh><dw>个</dw><spsl>2</spsl><dj>50</dj><je>100.00</je><sl>0.13</sl>"
          "<se>13.00</se><hsbz>0</hsbz><spbm>1090511030000000000</spbm><yhzcbs>0</yhzcbs></group>"
          "<group xh=\"2\"><fphxz>0</fphxz><spmc>*信息技术服务*维护费</spmc><dw>次</dw><spsl>1</spsl>"
          "<dj>50</dj><je>50.00</je><sl>0.06</sl><se>3.00</se><hsbz>0</hsbz><spbm>3040201000000000000</spbm>"
          "<yhzcbs>0</yhzcbs></group></fyxm><qtxm count=\"0\"></qtxm><zhsl>0.13</zhsl><hjje>150.00</hjje>"
          "<hjse>16.00</hjse><jshj>166.00</jshj><bz>备注</bz><skr>收款人</skr><fhr>复核人</fhr>"
          "<kpr>开票人</kpr><jmbbh></jmbbh><zyspmc></zyspmc><spsm></spsm><qdbz>0</qdbz><ssyf>202612</ssyf>"
          "<kpjh>0</kpjh><tzdbh></tzdbh><yfpdm></yfpdm><yfphm></yfphm><qmcs></qmcs>");
}

std::string FpcxRequest(int count) {
  return Encrypted("FPCX", "<nsrsbh>91110108MA01ZV0X9K</nsrsbh><sksbbh>661234567890</sksbbh>"
                           "<sksbkl>88888888</sksbkl><fplxdm>004</fplxdm><cxfs>0</cxfs><cxtj>" +
                               std::string(kFpdm) + Number(1) + Number(count) + "</cxtj><cxlx>0</cxlx>");
}

bool Succeeded(const std::string& response) {
  return response.find("<returncode>0</returncode>") != std::string::npos;
}

// The pair loaded and the device reset; false (and the benchmark skipped) otherwise.
LibraryPair* PreparedPair(benchmark::State& state) {
  LibraryPair& pair = LibraryPair::Get();
  if (!pair.Ready() || !pair.ResetDevice()) {
    state.SkipWithError("the library copies or the emulated device could not be prepared");
    return nullptr;
  }
  return &pair;
}

// Argument 1: the copy that logs; 0: the copy that does not.
void BM_LogSksbxxcx(benchmark::State& state) {
  LibraryPair* pair = PreparedPair(state);
  if (!pair) return;
  const Exports& library = pair->Library(state.range(0) != 0);
  const std::string request = SksbxxcxRequest();
  for (auto _ : state) {
    if (!Succeeded(library.Call(request))) {
      state.SkipWithError("SKSBXXCX failed");
      return;
    }
  }
}
BENCHMARK(BM_LogSksbxxcx)->ArgName("log")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Each run starts from the reset device and issues the same numbers, so both see the same store.
void BM_LogFpkj(benchmark::State& state) {
  LibraryPair* pair = PreparedPair(state);
  if (!pair) return;
  const Exports& library = pair->Library(state.range(0) != 0);
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string request = FpkjRequest(++n);
    state.ResumeTiming();
    if (!Succeeded(library.Call(request))) {
      state.SkipWithError("FPKJ failed");
      return;
    }
  }
}
BENCHMARK(BM_LogFpkj)->ArgName("log")->Arg(0)->Arg(1)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The device is prepared once with 10,000 invoices issued through the copy that does not log.
void BM_LogFpcx10000(benchmark::State& state) {
  constexpr int kInvoices = 10000;
  static bool prepared = false;
  LibraryPair& pair = LibraryPair::Get();
  if (!prepared) {
    prepared = pair.Ready() && pair.ResetDevice();
    for (int n = 1; prepared && n <= kInvoices; ++n) prepared = Succeeded(pair.Library(false).Call(FpkjRequest(n)));
  }
  if (!prepared) {
    state.SkipWithError("the emulated device could not be prepared");
    return;
  }
  const Exports& library = pair.Library(state.range(0) != 0);
  const std::string request = FpcxRequest(kInvoices);
  const std::string expectedCount = "<fpxx count=\"" + std::to_string(kInvoices) + "\">";
  for (auto _ : state) {
    if (library.Call(request).find(expectedCount) == std::string::npos) {
      state.SkipWithError("the query did not answer every invoice");
      return;
    }
  }
}
BENCHMARK(BM_LogFpcx10000)->ArgName("log")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
