#include "device/key_api.h"

#include "device/library_loader.h"
#include "platform/platform.h"

namespace zv {

#if defined(_WIN32)
// MSVC's decorations of the class's public members (__thiscall), and of the decoder's __stdcall
// function, which some builds export undecorated. The destructor is exported as virtual (U) or
// not (Q), as the library's header declared it.
const ExportName kKeyApiExportNames[kKeyApiEntries] = {
    {"??0CSm2Clt@@QAE@XZ", nullptr},
    {"??1CSm2Clt@@UAE@XZ", "??1CSm2Clt@@QAE@XZ"},
    {"?OpenUsbkey@CSm2Clt@@QAEHPAD00@Z", nullptr},
    {"?CloseUsbkey@CSm2Clt@@QAEHXZ", nullptr},
    {"?VerifyPin@CSm2Clt@@QAEHPAD@Z", nullptr},
    {"?ChangePin@CSm2Clt@@QAEHPAD0@Z", nullptr},
    {"?SignData@CSm2Clt@@QAEHPAEK0AAKKK@Z", nullptr},
    {"?VerifySign@CSm2Clt@@QAEHPAEK0K0KK@Z", nullptr},
    {"?ReadCert@CSm2Clt@@QAEHPAEAAKK@Z", nullptr},
    {"?Err2Str@CSm2Clt@@QAEPADH@Z", nullptr},
    {"GetCertInfo", "_GetCertInfo@24"},
};
#else
// g++'s names of the same members: the complete-object constructor and destructor (C1, D1).
const ExportName kKeyApiExportNames[kKeyApiEntries] = {
    {"_ZN7CSm2CltC1Ev", nullptr},
    {"_ZN7CSm2CltD1Ev", nullptr},
    {"_ZN7CSm2Clt10OpenUsbkeyEPcS0_S0_", nullptr},
    {"_ZN7CSm2Clt11CloseUsbkeyEv", nullptr},
    {"_ZN7CSm2Clt9VerifyPinEPc", nullptr},
    {"_ZN7CSm2Clt9ChangePinEPcS0_", nullptr},
    {"_ZN7CSm2Clt8SignDataEPhmS0_Rmmm", nullptr},
    {"_ZN7CSm2Clt10VerifySignEPhmS0_mS0_mm", nullptr},
    {"_ZN7CSm2Clt8ReadCertEPhRmm", nullptr},
    {"_ZN7CSm2Clt7Err2StrEi", nullptr},
    {"GetCertInfo", nullptr},
};
#endif

namespace {

enum Entry { kConstruct, kDestruct, kOpen, kClose, kVerifyPin, kChangePin, kSign, kVerify, kReadCert, kErr2Str,
             kGetCertInfo };

char kKeyMissingText[] = "签名密钥库Sm2Clt未能加载！";
char kDecoderMissingText[] = "证书解析库decodecert未能加载！";

// What an unbound table answers. No key object is ever constructed without the library, so
// only the results matter.
struct StandIn {
  static void ZV_KEY_MEMBER Lifetime(CSm2Clt*) {}
  static int ZV_KEY_MEMBER Open(CSm2Clt*, char*, char*, char*) { return kKeyLibraryMissing; }
  static int ZV_KEY_MEMBER Close(CSm2Clt*) { return kKeyLibraryMissing; }
  static int ZV_KEY_MEMBER Pin(CSm2Clt*, char*) { return kKeyLibraryMissing; }
  static int ZV_KEY_MEMBER Change(CSm2Clt*, char*, char*) { return kKeyLibraryMissing; }
  static int ZV_KEY_MEMBER Sign(CSm2Clt*, unsigned char*, unsigned long, unsigned char*, unsigned long&,
                                unsigned long, unsigned long) {
    return kKeyLibraryMissing;
  }
  static int ZV_KEY_MEMBER Verify(CSm2Clt*, unsigned char*, unsigned long, unsigned char*, unsigned long,
                                  unsigned char*, unsigned long, unsigned long) {
    return kKeyLibraryMissing;
  }
  static int ZV_KEY_MEMBER Read(CSm2Clt*, unsigned char*, unsigned long&, unsigned long) {
    return kKeyLibraryMissing;
  }
  static char* ZV_KEY_MEMBER Text(CSm2Clt*, int) { return kKeyMissingText; }
  static int ZV_CERT_CALL Info(int, unsigned char*, int, int*, int*, char*) { return kCertDecoderMissing; }
};

KeyApi StandIns() {
  return KeyApi{&StandIn::Lifetime, &StandIn::Lifetime, &StandIn::Open, &StandIn::Close, &StandIn::Pin,
                &StandIn::Change,   &StandIn::Sign,     &StandIn::Verify, &StandIn::Read, &StandIn::Text,
                &StandIn::Info,     false};
}

template <typename Fn>
bool Bind(void* library, Entry entry, Fn* slot) {
  const ExportName& names = kKeyApiExportNames[entry];
  void* found = platform::FindFunction(library, names.name);
  if (found == nullptr && names.alternate != nullptr) found = platform::FindFunction(library, names.alternate);
  if (found == nullptr) return false;
  *slot = reinterpret_cast<Fn>(found);
  return true;
}

// All or nothing: a library that lacks one member is treated as missing.
bool BindKey(void* library, KeyApi* api) {
  if (library == nullptr) return false;
  KeyApi bound = *api;
  const bool all = Bind(library, kConstruct, &bound.Construct) && Bind(library, kDestruct, &bound.Destruct) &&
                   Bind(library, kOpen, &bound.OpenUsbkey) && Bind(library, kClose, &bound.CloseUsbkey) &&
                   Bind(library, kVerifyPin, &bound.VerifyPin) && Bind(library, kChangePin, &bound.ChangePin) &&
                   Bind(library, kSign, &bound.SignData) && Bind(library, kVerify, &bound.VerifySign) &&
                   Bind(library, kReadCert, &bound.ReadCert) && Bind(library, kErr2Str, &bound.Err2Str);
  if (!all) return false;
  bound.keyBound = true;
  *api = bound;
  return true;
}

bool BindDecoder(void* library, KeyApi* api) {
  return library != nullptr && Bind(library, kGetCertInfo, &api->GetCertInfo);
}

struct Binding {
  KeyApi api;
  bool bound;
};

// Libraries are never unloaded: key objects made by them may outlive any one caller.
Binding BindFiles(void* keyLibrary, void* certDecoder) {
  Binding binding{StandIns(), false};
  const bool key = BindKey(keyLibrary, &binding.api);
  const bool decoder = BindDecoder(certDecoder, &binding.api);
  binding.bound = key && decoder;
  return binding;
}

Binding BindDefault() {
  return BindFiles(LoadLibraryBesideUsFirst(kKeyLibraryFileName), LoadLibraryBesideUsFirst(kCertDecoderFileName));
}

Binding& Current() {
  static Binding binding = BindDefault();
  return binding;
}

}  // namespace

const char* KeyLibraryText(int code) {
  if (code == kKeyLibraryMissing) return kKeyMissingText;
  if (code == kCertDecoderMissing) return kDecoderMissingText;
  return nullptr;
}

const KeyApi& KeyLibrary() { return Current().api; }

KeyObject::KeyObject() : api_(KeyLibrary()) {
  if (!api_.keyBound) return;
  block_.reset(new KeyObjectBlock());  // value-initialized: all zero
  self_ = reinterpret_cast<CSm2Clt*>(block_->bytes);
  api_.Construct(self_);
}

KeyObject::~KeyObject() {
  if (self_ != nullptr) api_.Destruct(self_);
}

bool BindKeyLibrariesForTest(const std::string& keyLibraryPath, const std::string& certDecoderPath) {
  // A key object made earlier would pass its old handle to the new functions, so none may be in
  // use across this call.
  Current() = BindFiles(platform::LoadLibraryFile(keyLibraryPath), platform::LoadLibraryFile(certDecoderPath));
  return Current().bound;
}

void UseKeyApiForTest(const KeyApi& api) {
  Current().api = api;
  Current().bound = true;
}

}  // namespace zv
