// The emulated device library bound at run time, with its control interface, for tests that
// drive the device directly or steer it under the product (same file, so the same instance).
#pragma once
#include <string>

namespace zvtest {

struct EmuDeviceApi {
  void* handle = nullptr;
  int (*OpenApp)(unsigned char, char*);
  int (*CloseApp)();
  int (*CheckPIN)(char*);
  int (*ModifyPIN)(char*, char*);
  int (*GetClock)(char*);
  int (*SetClock)(unsigned char, char*);
  int (*ReadManageData)(unsigned char, char*);
  int (*WriteManageData)(unsigned char, char*);
  int (*SendManageData)(unsigned char, char*, char*);
  int (*QueryInvoType)(char*);
  int (*SelectInvoType)(unsigned char, char*);
  int (*QueryInvoSection)(unsigned char, char*);
  int (*WriteInvoSection)(unsigned char, unsigned char, char*);
  int (*MakeoutInvo)(unsigned char, char*, char*);
  int (*BlankoutInvo)(char*);
  int (*SignInvo)(unsigned char, char*);
  int (*QuerySummary)(char*);
  int (*QueryInvo)(int, char*, int, char**);
  int (*FreeMemory)(char**);
  int (*ReadLastDeclareDate)(unsigned char, char*);
  int (*UpdateUploadInfo)(unsigned char, char*);
  int (*UpdateStockInfo)(unsigned char, char*);
  int (*ReadCommonData)(char*, char*);
  int (*WriteCommonData)(char*);
  int (*GetRand)(unsigned char, char*);
  int (*ClientGenerateInsideAuth)(char*, char*);
  int (*ClientExeSafeCmd)(char*);
  int (*ClientUpdateKey)(char*);
  int (*DataEnDecrypt)(unsigned char, unsigned char*, unsigned long, unsigned char*, unsigned long&);
  int (*GetLastErr)(char*);
  // Control interface.
  int (*Reset)();
  int (*LoadProfile)(const char*);
  const char* (*DefaultProfile)();
  int (*FailNext)(const char*, int, int);
  int (*SetAnswer)(const char*, const char*);
  const char* (*Journal)();
  void (*ClearJournal)();
  int (*HeldResults)();
  int (*SetEmuClock)(const char*);
  int (*SetPin)(const char*);
};

// The emulator's library in the build tree.
std::string EmuDevicePath();
// Binds every function of the library at `path`; false (and `error` set) when one is missing.
bool LoadEmuDevice(const std::string& path, EmuDeviceApi* api, std::string* error);
// Runs `body` on the library at `path`, a copy of the emulator's file, with `state` as its state
// file, as another process sees the device: in a child process on POSIX; on Windows in this
// process, the copy loaded and freed again (a copy of a DLL file keeps its own statics).
bool RunInFreshDevice(const std::string& path, const std::string& state, bool (*body)(EmuDeviceApi&));

}  // namespace zvtest
