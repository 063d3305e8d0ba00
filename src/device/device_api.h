// The device base library (libTaxZovoBase.so, on Windows TaxZovoBase.dll) as one table of its
// 30 cdecl functions, bound once per process at run time.
//
// The library is never linked by name: its own ZV_FreeMemory has the same name as our export,
// and a query result it allocates must go back to its own allocator, never to ours.
#pragma once
#include <string>

namespace zv {

// Each function returns 0 on success, -1 when the device reported an error (status through
// GetLastErr), any other value for an error of the library itself. Texts are zero-terminated
// hex written into the caller's buffer (CZovoxx::IoBuffer, 8192 bytes).
struct DeviceApi {
  int (*OpenApp)(unsigned char app, char* out);
  int (*CloseApp)();
  int (*CheckPIN)(char* pin);
  int (*ModifyPIN)(char* oldPin, char* newPin);
  int (*GetClock)(char* out);
  int (*SetClock)(unsigned char mode, char* cipher);
  int (*ReadManageData)(unsigned char item, char* out);
  int (*WriteManageData)(unsigned char item, char* data);
  int (*SendManageData)(unsigned char item, char* data, char* out);
  int (*QueryInvoType)(char* out);
  int (*SelectInvoType)(unsigned char type, char* out);
  int (*QueryInvoSection)(unsigned char mode, char* out);
  int (*WriteInvoSection)(unsigned char mode, unsigned char flag, char* data);
  int (*MakeoutInvo)(unsigned char kind, char* record, char* out);
  int (*BlankoutInvo)(char* data);
  int (*SignInvo)(unsigned char mode, char* data);
  int (*QuerySummary)(char* out);
  // The result text is allocated by the library; release it with FreeMemory of this table.
  int (*QueryInvo)(int mode, char* condition, int reserved, char** result);
  int (*FreeMemory)(char** result);
  int (*ReadLastDeclareDate)(unsigned char item, char* out);
  int (*UpdateUploadInfo)(unsigned char mode, char* data);
  int (*UpdateStockInfo)(unsigned char mode, char* data);
  int (*ReadCommonData)(char* command, char* out);
  int (*WriteCommonData)(char* commandAndData);
  int (*GetRand)(unsigned char length, char* out);
  int (*ClientGenerateInsideAuth)(char* serverRand, char* out);
  int (*ClientExeSafeCmd)(char* command);
  int (*ClientUpdateKey)(char* keyCipher);
  int (*DataEnDecrypt)(unsigned char mode, unsigned char* in, unsigned long inLength,
                       unsigned char* out, unsigned long& outLength);
  // Two characters, then the device status word in hex.
  int (*GetLastErr)(char* out);
};

// The file name the library is looked for under.
#if defined(_WIN32)
constexpr char kDeviceLibraryFileName[] = "TaxZovoBase.dll";
#else
constexpr char kDeviceLibraryFileName[] = "libTaxZovoBase.so";
#endif

// The process's table, bound on first use: the library beside our own module first, then
// wherever the loader's usual search finds it. When it cannot be loaded, or lacks one of the
// 30 functions, every entry is a stand-in: OpenApp answers -1 (no device) and the others a
// library error, so a request stops at its open step and nothing calls through a null pointer.
const DeviceApi& DeviceLibrary();

// Test seams. BindDeviceLibraryForTest rebinds the table to the library at path (stand-ins
// when it cannot be loaded) and returns whether it was bound; UseDeviceApiForTest installs a
// table the test filled itself (every entry must be set).
bool BindDeviceLibraryForTest(const std::string& path);
void UseDeviceApiForTest(const DeviceApi& api);

}  // namespace zv
