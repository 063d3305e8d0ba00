#include "device/key_api.h"

#include "platform/platform.h"

namespace zv {
namespace {

#if defined(_WIN32)
constexpr char kKeyLibrary[] = "Sm2Clt.dll";
constexpr char kCertDecoder[] = "decodecert.dll";
#else
constexpr char kKeyLibrary[] = "libSm2Clt.so";
constexpr char kCertDecoder[] = "libdecodecert.so";
#endif

char kKeyMissingText[] = "签名密钥库Sm2Clt未能加载！";
char kDecoderMissingText[] = "证书解析库decodecert未能加载！";

// Lambdas without captures convert to plain function pointers. Create answers null, so a holder
// can tell from its handle alone that there is no key.
void KeyStandIns(KeyApi* api) {
  api->Create = []() -> Sm2CltKey* { return nullptr; };
  api->Destroy = [](Sm2CltKey*) {};
  api->OpenUsbkey = [](Sm2CltKey*, char*, char*, char*) { return kKeyLibraryMissing; };
  api->CloseUsbkey = [](Sm2CltKey*) { return kKeyLibraryMissing; };
  api->VerifyPin = [](Sm2CltKey*, char*) { return kKeyLibraryMissing; };
  api->ChangePin = [](Sm2CltKey*, char*, char*) { return kKeyLibraryMissing; };
  api->SignData = [](Sm2CltKey*, unsigned char*, unsigned long, unsigned char*, unsigned long*, unsigned long,
                     unsigned long) { return kKeyLibraryMissing; };
  api->VerifySign = [](Sm2CltKey*, unsigned char*, unsigned long, unsigned char*, unsigned long, unsigned char*,
                       unsigned long, unsigned long) { return kKeyLibraryMissing; };
  api->ReadCert = [](Sm2CltKey*, unsigned char*, unsigned long*, unsigned long) { return kKeyLibraryMissing; };
  api->Err2Str = [](Sm2CltKey*, int) { return kKeyMissingText; };
}

void DecoderStandIn(KeyApi* api) {
  api->GetCertInfo = [](int, unsigned char*, int, int*, int*, char*) { return kCertDecoderMissing; };
}

template <typename Fn>
bool Bind(void* library, const char* name, Fn* slot) {
  void* found = platform::FindFunction(library, name);
  if (found == nullptr) return false;
  *slot = reinterpret_cast<Fn>(found);
  return true;
}

// All or nothing: a library that lacks one function is treated as missing.
bool BindKey(void* library, KeyApi* api) {
  if (library == nullptr) return false;
  KeyApi bound = *api;
  const bool all = Bind(library, "Sm2Clt_Create", &bound.Create) && Bind(library, "Sm2Clt_Destroy", &bound.Destroy) &&
                   Bind(library, "Sm2Clt_OpenUsbkey", &bound.OpenUsbkey) &&
                   Bind(library, "Sm2Clt_CloseUsbkey", &bound.CloseUsbkey) &&
                   Bind(library, "Sm2Clt_VerifyPin", &bound.VerifyPin) &&
                   Bind(library, "Sm2Clt_ChangePin", &bound.ChangePin) &&
                   Bind(library, "Sm2Clt_SignData", &bound.SignData) &&
                   Bind(library, "Sm2Clt_VerifySign", &bound.VerifySign) &&
                   Bind(library, "Sm2Clt_ReadCert", &bound.ReadCert) &&
                   Bind(library, "Sm2Clt_Err2Str", &bound.Err2Str);
  if (all) *api = bound;
  return all;
}

bool BindDecoder(void* library, KeyApi* api) {
  return library != nullptr && Bind(library, "GetCertInfo", &api->GetCertInfo);
}

struct Binding {
  KeyApi api;
  bool bound;
};

// Libraries are never unloaded: key objects made by them may outlive any one caller.
Binding BindFiles(void* keyLibrary, void* certDecoder) {
  Binding binding{};
  KeyStandIns(&binding.api);
  DecoderStandIn(&binding.api);
  // Both binds run before their results are joined; one && over the calls would skip the decoder
  // whenever the key library is missing.
  const bool key = BindKey(keyLibrary, &binding.api);
  const bool decoder = BindDecoder(certDecoder, &binding.api);
  binding.bound = key && decoder;
  return binding;
}

std::string OwnFolder() {
  const std::string path = platform::OwnModulePath();
  const size_t cut = path.find_last_of(platform::PathSeparator());
  // Keeps the separator, so a file name can be appended directly: "/opt/a/x.so" is cut at 6 and
  // gives "/opt/a/". A path without a separator gives the empty text.
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// Beside our own module first, so the libraries that ship with us win over others on the path.
void* LoadBesideUsFirst(const std::string& folder, const char* name) {
  void* library = folder.empty() ? nullptr : platform::LoadLibraryFile(folder + name);
  return library != nullptr ? library : platform::LoadLibraryFile(name);
}

Binding BindDefault() {
  const std::string folder = OwnFolder();
  return BindFiles(LoadBesideUsFirst(folder, kKeyLibrary), LoadBesideUsFirst(folder, kCertDecoder));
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

const char* KeyLibraryFileName() { return kKeyLibrary; }
const char* CertDecoderFileName() { return kCertDecoder; }

const KeyApi& KeyLibrary() { return Current().api; }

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
