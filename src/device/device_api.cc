#include "device/device_api.h"

#include "device/library_loader.h"
#include "platform/platform.h"

namespace zv {
namespace {

// What the stand-ins answer: -1 from OpenApp reads as "no device"; the others report a library
// error, though no request gets past its failed open step to call them.
constexpr int kNoDevice = -1;
// Must differ from -1: SetDeviceError takes -1 as a request to ask the device for its status word,
// and any other result as the library's own error.
constexpr int kNotBound = -100;

DeviceApi StandIns() {
  DeviceApi api;
  api.OpenApp = [](unsigned char, char*) { return kNoDevice; };
  api.CloseApp = []() { return kNotBound; };
  api.CheckPIN = [](char*) { return kNotBound; };
  api.ModifyPIN = [](char*, char*) { return kNotBound; };
  api.GetClock = [](char*) { return kNotBound; };
  api.SetClock = [](unsigned char, char*) { return kNotBound; };
  api.ReadManageData = [](unsigned char, char*) { return kNotBound; };
  api.WriteManageData = [](unsigned char, char*) { return kNotBound; };
  api.SendManageData = [](unsigned char, char*, char*) { return kNotBound; };
  api.QueryInvoType = [](char*) { return kNotBound; };
  api.SelectInvoType = [](unsigned char, char*) { return kNotBound; };
  api.QueryInvoSection = [](unsigned char, char*) { return kNotBound; };
  api.WriteInvoSection = [](unsigned char, unsigned char, char*) { return kNotBound; };
  api.MakeoutInvo = [](unsigned char, char*, char*) { return kNotBound; };
  api.BlankoutInvo = [](char*) { return kNotBound; };
  api.SignInvo = [](unsigned char, char*) { return kNotBound; };
  api.QuerySummary = [](char*) { return kNotBound; };
  api.QueryInvo = [](int, char*, int, char**) { return kNotBound; };
  // Clears the caller's pointer and reports success, so releasing a result works the same with no
  // library bound.
  api.FreeMemory = [](char** result) {
    if (result != nullptr) *result = nullptr;
    return 0;
  };
  api.ReadLastDeclareDate = [](unsigned char, char*) { return kNotBound; };
  api.UpdateUploadInfo = [](unsigned char, char*) { return kNotBound; };
  api.UpdateStockInfo = [](unsigned char, char*) { return kNotBound; };
  api.ReadCommonData = [](char*, char*) { return kNotBound; };
  api.WriteCommonData = [](char*) { return kNotBound; };
  api.GetRand = [](unsigned char, char*) { return kNotBound; };
  api.ClientGenerateInsideAuth = [](char*, char*) { return kNotBound; };
  api.ClientExeSafeCmd = [](char*) { return kNotBound; };
  api.ClientUpdateKey = [](char*) { return kNotBound; };
  api.DataEnDecrypt = [](unsigned char, unsigned char*, unsigned long, unsigned char*,
                         unsigned long&) { return kNotBound; };
  // Leaves an empty text, so a caller that reads the buffer after the failure finds a terminated
  // string.
  api.GetLastErr = [](char* out) {
    if (out != nullptr) out[0] = '\0';
    return kNotBound;
  };
  return api;
}

// Function is deduced from the slot, and the cast checks nothing: a slot's declared type must
// match the exported function's signature and calling convention. A missing name leaves the slot
// as it was.
template <typename Function>
bool Bind(void* library, const char* name, Function* slot) {
  void* address = platform::FindFunction(library, name);
  if (address == nullptr) return false;
  *slot = reinterpret_cast<Function>(address);
  return true;
}

// All 30 or none: a library that lacks one of them is not the device library.
bool BindAll(void* library, DeviceApi* api) {
  // Stops at the first missing name with the earlier slots already overwritten, so the caller must
  // discard the table on false.
  return Bind(library, "ZV_OpenApp", &api->OpenApp) &&
         Bind(library, "ZV_CloseApp", &api->CloseApp) &&
         Bind(library, "ZV_CheckPIN", &api->CheckPIN) &&
         Bind(library, "ZV_ModifyPIN", &api->ModifyPIN) &&
         Bind(library, "ZV_GetClock", &api->GetClock) &&
         Bind(library, "ZV_SetClock", &api->SetClock) &&
         Bind(library, "ZV_ReadManageData", &api->ReadManageData) &&
         Bind(library, "ZV_WriteManageData", &api->WriteManageData) &&
         Bind(library, "ZV_SendManageData", &api->SendManageData) &&
         Bind(library, "ZV_QueryInvoType", &api->QueryInvoType) &&
         Bind(library, "ZV_SelectInvoType", &api->SelectInvoType) &&
         Bind(library, "ZV_QueryInvoSection", &api->QueryInvoSection) &&
         Bind(library, "ZV_WriteInvoSection", &api->WriteInvoSection) &&
         Bind(library, "ZV_MakeoutInvo", &api->MakeoutInvo) &&
         Bind(library, "ZV_BlankoutInvo", &api->BlankoutInvo) &&
         Bind(library, "ZV_SignInvo", &api->SignInvo) &&
         Bind(library, "ZV_QuerySummary", &api->QuerySummary) &&
         Bind(library, "ZV_QueryInvo", &api->QueryInvo) &&
         Bind(library, "ZV_FreeMemory", &api->FreeMemory) &&
         Bind(library, "ZV_ReadLastDeclareDate", &api->ReadLastDeclareDate) &&
         Bind(library, "ZV_UpdateUploadInfo", &api->UpdateUploadInfo) &&
         Bind(library, "ZV_UpdateStockInfo", &api->UpdateStockInfo) &&
         Bind(library, "ZV_ReadCommonData", &api->ReadCommonData) &&
         Bind(library, "ZV_WriteCommonData", &api->WriteCommonData) &&
         Bind(library, "ZV_GetRand", &api->GetRand) &&
         Bind(library, "ZV_ClientGenerateInsideAuth", &api->ClientGenerateInsideAuth) &&
         Bind(library, "ZV_ClientExeSafeCmd", &api->ClientExeSafeCmd) &&
         Bind(library, "ZV_ClientUpdateKey", &api->ClientUpdateKey) &&
         Bind(library, "ZV_DataEnDecrypt", &api->DataEnDecrypt) &&
         Bind(library, "ZV_GetLastErr", &api->GetLastErr);
}

struct Binding {
  DeviceApi api = StandIns();
  bool bound = false;
};

// A library is never unloaded: the device session it holds is process-wide.
Binding BindLibrary(void* library) {
  Binding binding;
  DeviceApi api = StandIns();
  // A half-bound table would mix the library with stand-ins: take all of it or none.
  if (library != nullptr && BindAll(library, &api)) {
    binding.api = api;
    binding.bound = true;
  }
  return binding;
}

Binding BindDefault() { return BindLibrary(LoadLibraryBesideUsFirst(kDeviceLibraryFileName)); }

Binding& Current() {
  // Initialised on first call, once even with several threads; later changes to the object are not
  // locked.
  static Binding binding = BindDefault();
  return binding;
}

}  // namespace

// The reference stays valid for the life of the process, but its contents change when a test
// rebinds.
const DeviceApi& DeviceLibrary() { return Current().api; }

bool BindDeviceLibraryForTest(const std::string& path) {
  Current() = BindLibrary(platform::LoadLibraryFile(path));
  return Current().bound;
}

void UseDeviceApiForTest(const DeviceApi& api) {
  // The table is copied as given and counts as bound, so a test must fill each entry its code path
  // calls.
  Current().api = api;
  Current().bound = true;
}

}  // namespace zv
