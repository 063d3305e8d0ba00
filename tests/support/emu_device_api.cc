#include "support/emu_device_api.h"

#include "platform/platform.h"

#if defined(_WIN32)
#include <windows.h>

#include <cstdlib>
#else
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace zvtest {

namespace {

void* OpenLibrary(const std::string& path, std::string* error) {
#if defined(_WIN32)
  void* handle = reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
  if (!handle) *error = "cannot load " + path;
#else
  // RTLD_NOW resolves the library's undefined symbols at once, so a missing dependency fails here
  // and not in the middle of a test. RTLD_LOCAL keeps its names out of the lookups of libraries
  // loaded later.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) *error = dlerror();
#endif
  return handle;
}

void* Symbol(void* handle, const char* name) {
#if defined(_WIN32)
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
#else
  return dlsym(handle, name);
#endif
}

// F is deduced from the table field, and the cast checks nothing: a field whose signature differs
// from the export's still binds and goes wrong only when called. On a missing name the field is
// left as it was.
template <typename F>
bool Bind(void* handle, const char* name, F* target, std::string* error) {
  void* symbol = Symbol(handle, name);
  if (!symbol) {
    *error = std::string("missing ") + name;
    return false;
  }
  *target = reinterpret_cast<F>(symbol);
  return true;
}

}  // namespace

std::string EmuDevicePath() {
#if defined(_WIN32)
  // The cross-built emulator lands beside the test programs; found from the running program
  // rather than a build path, the tests also run from a copy of that folder.
  const std::string program = zv::platform::ExecutablePath();
  const size_t folderEnd = program.find_last_of("\\/");
  if (folderEnd == std::string::npos) return std::string(ZV_BUILD_LIB_DIR) + "/TaxZovoBase.dll";
  // The +1 keeps the separator: for "C:\t\run.exe" folderEnd is 4, so the first five characters
  // "C:\t\" precede the file name.
  return program.substr(0, folderEnd + 1) + "TaxZovoBase.dll";
#else
  return std::string(ZV_BUILD_LIB_DIR) + "/libTaxZovoBase.so";
#endif
}

bool LoadEmuDevice(const std::string& path, EmuDeviceApi* api, std::string* error) {
  void* h = OpenLibrary(path, error);
  if (!h) return false;
  api->handle = h;
  bool ok = Bind(h, "ZV_OpenApp", &api->OpenApp, error) && Bind(h, "ZV_CloseApp", &api->CloseApp, error) &&
            Bind(h, "ZV_CheckPIN", &api->CheckPIN, error) && Bind(h, "ZV_ModifyPIN", &api->ModifyPIN, error) &&
            Bind(h, "ZV_GetClock", &api->GetClock, error) && Bind(h, "ZV_SetClock", &api->SetClock, error) &&
            Bind(h, "ZV_ReadManageData", &api->ReadManageData, error) &&
            Bind(h, "ZV_WriteManageData", &api->WriteManageData, error) &&
            Bind(h, "ZV_SendManageData", &api->SendManageData, error) &&
            Bind(h, "ZV_QueryInvoType", &api->QueryInvoType, error) &&
            Bind(h, "ZV_SelectInvoType", &api->SelectInvoType, error) &&
            Bind(h, "ZV_QueryInvoSection", &api->QueryInvoSection, error) &&
            Bind(h, "ZV_WriteInvoSection", &api->WriteInvoSection, error) &&
            Bind(h, "ZV_MakeoutInvo", &api->MakeoutInvo, error) &&
            Bind(h, "ZV_BlankoutInvo", &api->BlankoutInvo, error) && Bind(h, "ZV_SignInvo", &api->SignInvo, error) &&
            Bind(h, "ZV_QuerySummary", &api->QuerySummary, error) && Bind(h, "ZV_QueryInvo", &api->QueryInvo, error) &&
            Bind(h, "ZV_FreeMemory", &api->FreeMemory, error) &&
            Bind(h, "ZV_ReadLastDeclareDate", &api->ReadLastDeclareDate, error) &&
            Bind(h, "ZV_UpdateUploadInfo", &api->UpdateUploadInfo, error) &&
            Bind(h, "ZV_UpdateStockInfo", &api->UpdateStockInfo, error) &&
            Bind(h, "ZV_ReadCommonData", &api->ReadCommonData, error) &&
            Bind(h, "ZV_WriteCommonData", &api->WriteCommonData, error) && Bind(h, "ZV_GetRand", &api->GetRand, error) &&
            Bind(h, "ZV_ClientGenerateInsideAuth", &api->ClientGenerateInsideAuth, error) &&
            Bind(h, "ZV_ClientExeSafeCmd", &api->ClientExeSafeCmd, error) &&
            Bind(h, "ZV_ClientUpdateKey", &api->ClientUpdateKey, error) &&
            Bind(h, "ZV_DataEnDecrypt", &api->DataEnDecrypt, error) &&
            Bind(h, "ZV_GetLastErr", &api->GetLastErr, error) && Bind(h, "ZVEmu_Reset", &api->Reset, error) &&
            Bind(h, "ZVEmu_LoadProfile", &api->LoadProfile, error) &&
            Bind(h, "ZVEmu_DefaultProfile", &api->DefaultProfile, error) &&
            Bind(h, "ZVEmu_FailNext", &api->FailNext, error) && Bind(h, "ZVEmu_SetAnswer", &api->SetAnswer, error) &&
            Bind(h, "ZVEmu_Journal", &api->Journal, error) && Bind(h, "ZVEmu_ClearJournal", &api->ClearJournal, error) &&
            Bind(h, "ZVEmu_HeldResults", &api->HeldResults, error) &&
            Bind(h, "ZVEmu_SetClock", &api->SetEmuClock, error) && Bind(h, "ZVEmu_SetPin", &api->SetPin, error);
  return ok;
}

#if defined(_WIN32)
bool RunInFreshDevice(const std::string& path, const std::string& state, bool (*body)(EmuDeviceApi&)) {
  _putenv(("ZVEMU_STATE=" + state).c_str());
  EmuDeviceApi api;
  std::string error;
  const bool ok = LoadEmuDevice(path, &api, &error) && body(api);
  if (api.handle) FreeLibrary(static_cast<HMODULE>(api.handle));
  _putenv("ZVEMU_STATE=");
  return ok;
}
#else
bool RunInFreshDevice(const std::string& path, const std::string& state, bool (*body)(EmuDeviceApi&)) {
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("ZVEMU_STATE", state.c_str(), 1);
    EmuDeviceApi api;
    std::string error;
    const bool ok = LoadEmuDevice(path, &api, &error) && body(api);
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

}  // namespace zvtest
