// The signing-key library (libSm2Clt.so, on Windows Sm2Clt.dll) and the certificate decoder
// (libdecodecert.so, decodecert.dll) as one table of C functions, bound once per process.
//
// No C++ class crosses the library boundary: the key object is an opaque handle made by
// Sm2Clt_Create, and each member call of the key is a C function taking the handle first, with
// the arguments of the member call in their order (a reference argument becomes a pointer).
#pragma once
#include <string>

extern "C" {

typedef struct Sm2CltKey Sm2CltKey;

// The exported names and their signatures; the emulated key checks its exports against these.
typedef Sm2CltKey* (*Sm2Clt_CreateFn)(void);
typedef void (*Sm2Clt_DestroyFn)(Sm2CltKey* key);
typedef int (*Sm2Clt_OpenUsbkeyFn)(Sm2CltKey* key, char* device, char* container, char* reserved);
typedef int (*Sm2Clt_CloseUsbkeyFn)(Sm2CltKey* key);
typedef int (*Sm2Clt_VerifyPinFn)(Sm2CltKey* key, char* pin);
typedef int (*Sm2Clt_ChangePinFn)(Sm2CltKey* key, char* oldPin, char* newPin);
typedef int (*Sm2Clt_SignDataFn)(Sm2CltKey* key, unsigned char* data, unsigned long dataLength,
                                 unsigned char* signature, unsigned long* signatureLength,
                                 unsigned long reserved, unsigned long algorithm);
typedef int (*Sm2Clt_VerifySignFn)(Sm2CltKey* key, unsigned char* signature, unsigned long signatureLength,
                                   unsigned char* data, unsigned long dataLength, unsigned char* cert,
                                   unsigned long certLength, unsigned long flags);
typedef int (*Sm2Clt_ReadCertFn)(Sm2CltKey* key, unsigned char* cert, unsigned long* certLength,
                                 unsigned long kind);
typedef char* (*Sm2Clt_Err2StrFn)(Sm2CltKey* key, int code);
typedef int (*GetCertInfoFn)(int certLength, unsigned char* cert, int field, int* number, int* textLength,
                             char* text);

}  // extern "C"

namespace zv {

struct KeyApi {
  Sm2Clt_CreateFn Create;
  Sm2Clt_DestroyFn Destroy;
  Sm2Clt_OpenUsbkeyFn OpenUsbkey;
  Sm2Clt_CloseUsbkeyFn CloseUsbkey;
  Sm2Clt_VerifyPinFn VerifyPin;
  Sm2Clt_ChangePinFn ChangePin;
  Sm2Clt_SignDataFn SignData;
  Sm2Clt_VerifySignFn VerifySign;
  Sm2Clt_ReadCertFn ReadCert;
  Sm2Clt_Err2StrFn Err2Str;
  GetCertInfoFn GetCertInfo;
};

// Our own results when a library cannot be loaded (or lacks one of its functions); the stand-ins
// of the table answer them, and KeyLibraryText gives their texts.
constexpr int kKeyLibraryMissing = -1001;
constexpr int kCertDecoderMissing = -1002;
// The text of one of the two codes above, or null for any other code.
const char* KeyLibraryText(int code);

const char* KeyLibraryFileName();
const char* CertDecoderFileName();

// The process's table, bound on first use: each library beside our own module first, then
// wherever the loader's usual search finds it. A library that is missing leaves stand-ins in its
// entries, so nothing calls through a null pointer.
const KeyApi& KeyLibrary();

// The signing-key library's key object, as CSignData holds it.
struct KeyObject {
  const KeyApi* api;
  Sm2CltKey* handle;  // null when the library is missing or could not make a key
};

// Test seam: rebinds the table to the two files (stand-ins for one that cannot be loaded);
// returns whether both were bound.
bool BindKeyLibrariesForTest(const std::string& keyLibraryPath, const std::string& certDecoderPath);
// Test seam: installs a table the test filled itself (every entry must be set).
void UseKeyApiForTest(const KeyApi& api);

}  // namespace zv
