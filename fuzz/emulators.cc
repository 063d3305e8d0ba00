/*
 * Binds the emulated device once per process and gives each input the same starting state.
 * EmuDevice does the binding; the first StartInput also has the library issue one invoice while
 * two wrapper functions copy what it hands the device. Each StartInput then resets the device and
 * replays those copies. EndInput reads the journal that StartInput emptied, so a target calls
 * StartInput, runs its input, then calls EndInput. A failed step of the setup aborts the process.
 * The state is in plain globals without locks.
 */
#include "emulators.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "client/client.h"
#include "device/device_api.h"
#include "zv_api.h"
#if defined(ZV_FUZZ_EMULATED_KEY)
#include "support/emu_key_helpers.h"
#endif

namespace zvfuzz {

namespace {

// Its first six digits, 202612, agree with the ssyf of kFirstInvoice.
const char kClock[] = "20261215093000";
const char kPin[] = "88888888";
// Counts inputs, not device calls: an input that makes ten calls adds one.
int g_reached = 0;

[[noreturn]] void Stop(const std::string& what) {
  std::fprintf(stderr, "fuzz: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

zvtest::EmuDeviceApi Bind() {
  zvtest::EmuDeviceApi api;
  std::string error;
  const std::string path = zvtest::EmuDevicePath();
  if (!zvtest::LoadEmuDevice(path, &api, &error)) Stop("cannot bind the emulated device: " + error);
  if (!zv::BindDeviceLibraryForTest(path)) Stop("the library did not bind the emulated device " + path);
#if defined(ZV_FUZZ_EMULATED_KEY)
  if (!zv::test::BindEmulatedKey()) Stop("the library did not bind the emulated signing key");
#endif
  return api;
}

void RestoreKey() {
#if defined(ZV_FUZZ_EMULATED_KEY)
  static const zv::test::EmuKeyControl key;
  if (!key.Ready()) Stop("the emulated signing key has no control interface");
  key.Reset();
#endif
}

// Signed where the emulated key is built; a build without it issues the invoice unsigned.
#if defined(ZV_FUZZ_EMULATED_KEY)
#define ZV_FUZZ_QMFS "0"
#else
// Has to stay a string literal, because it is joined to the literals around it in kFirstInvoice.
#define ZV_FUZZ_QMFS "1"
#endif

// The first invoice, issued once through the library so that its record is the one the
// library's own codec writes; every input then replays the device calls that stored it.
const char kFirstInvoice[] =
    "<?xml version=\"1.0\" encoding=\"gbk\"?><business id=\"FPKJ\"><body><input>"
    "<sksbbh>661234567890</sksbbh><sksbkl>88888888</sksbkl><certpwd>12345678</certpwd><qmfs>" ZV_FUZZ_QMFS "</qmfs>"
    "<fplxdm>004</fplxdm><fpdm>1100253130</fpdm><fphm>00000001</fphm><kplx>0</kplx>"
    "<xhdwsbh>91110108MA01ZV0X9K</xhdwsbh><xhdwmc>Seller</xhdwmc><ghdwsbh>91310000MA1K000002</ghdwsbh>"
    "<ghdwmc>Buyer</ghdwmc><bmbbbh>33.0</bmbbbh><hsslbs>0</hsslbs><fyxm count=\"1\"><group xh=\"1\">"
    "<fphxz>0</fphxz><spmc>*A*B</spmc><dw>L</dw><spsl>2</spsl><dj>50</dj><je>100.00</je><sl>0.13</sl>"
    "<se>13.00</se><hsbz>0</hsbz><spbm>1090511030000000000</spbm><yhzcbs>0</yhzcbs></group></fyxm>"
    "<qtxm count=\"1\"><group xh=\"1\"><sl>0.13</sl><je>100.00</je><se>13.00</se></group></qtxm>"
    "<zhsl>0.13</zhsl><hjje>100.00</hjje><hjse>13.00</hjse><jshj>113.00</jshj><kpr>K</kpr><qdbz>0</qdbz>"
    "<ssyf>202612</ssyf><kpjh>0</kpjh></input></body></business>";

// What the library handed the device while issuing the first invoice.
struct IssueCalls {
  unsigned char kind = 0, signMode = 0;
  std::string record, signature;
};
// Filled during the capture and only read afterwards; an empty signature means that SignInvo was
// not called.
IssueCalls g_issue;
const zv::DeviceApi* g_device = nullptr;  // the emulator's own table, while capturing

// The copy is taken before forwarding, since the device gets a writable pointer. The signature has
// no context argument, hence the globals.
int CaptureMakeout(unsigned char kind, char* record, char* out) {
  g_issue.kind = kind;
  g_issue.record = record;
  return g_device->MakeoutInvo(kind, record, out);
}

int CaptureSign(unsigned char mode, char* data) {
  g_issue.signMode = mode;
  g_issue.signature = data;
  return g_device->SignInvo(mode, data);
}

void CaptureFirstInvoice(zvtest::EmuDeviceApi& emu) {
  const zv::DeviceApi device = zv::DeviceLibrary();
  zv::DeviceApi capturing = device;
  capturing.MakeoutInvo = CaptureMakeout;
  capturing.SignInvo = CaptureSign;
  // Points at a local, so it must be cleared before this function returns.
  g_device = &device;
  zv::UseDeviceApiForTest(capturing);
  emu.Reset();
  emu.SetEmuClock(kClock);
  char* response = nullptr;
  ZV_OperateDisk(zv::client::EncryptRequest(kFirstInvoice).c_str(), &response);
  ZV_FreeMemory(&response);
  // The plain table goes back before g_device is cleared; a wrapper called after that would
  // dereference null.
  zv::UseDeviceApiForTest(device);
  g_device = nullptr;
  // This proves only that a record was handed over. A record the device refused is noticed later,
  // when IssueFirstInvoice replays it.
  if (g_issue.record.empty()) Stop("the library issued no first invoice on the emulated device");
#if defined(ZV_FUZZ_EMULATED_KEY)
  if (g_issue.signature.empty()) Stop("the library did not sign the first invoice");
#endif
}

void IssueFirstInvoice(zvtest::EmuDeviceApi& emu) {
  char io[8192];
  // The device functions take writable text, so each replay works on fresh copies and g_issue
  // stays as captured.
  std::string pin = kPin, record = g_issue.record, signature = g_issue.signature;
  // Each step runs only if the one before it returned 0.
  bool issued = emu.OpenApp(1, io) == 0 && emu.CheckPIN(&pin[0]) == 0 && emu.SelectInvoType(4, io) == 0 &&
                emu.MakeoutInvo(g_issue.kind, &record[0], io) == 0;
  if (issued && !signature.empty()) issued = emu.SignInvo(g_issue.signMode, &signature[0]) == 0;
  if (!issued) Stop("the emulated device did not take the first invoice again");
}

}  // namespace

zvtest::EmuDeviceApi& EmuDevice() {
  static zvtest::EmuDeviceApi api = Bind();
  return api;
}

void StartInput() {
  zvtest::EmuDeviceApi& emu = EmuDevice();
  // Runs once, and before the reset below, because the capture itself leaves an invoice in the
  // device.
  static const bool captured = (CaptureFirstInvoice(emu), true);
  (void)captured;
  emu.Reset();
  emu.SetEmuClock(kClock);
  RestoreKey();
  IssueFirstInvoice(emu);
  // Comes last, so that the replayed calls are not counted by EndInput as the input's own.
  emu.ClearJournal();
}

void EndInput() {
  const char* journal = EmuDevice().Journal();
  if (journal != nullptr && journal[0] != '\0') ++g_reached;
}

int InputsThatReachedDevice() { return g_reached; }

}  // namespace zvfuzz
