// The signing-key library (libSm2Clt.so, on Windows Sm2Clt.dll) and the certificate decoder
// (libdecodecert.so, decodecert.dll), bound once per process by the names they export.
//
// The key library exports the C++ class CSm2Clt: its constructor, destructor and members are
// found by their mangled names (g++'s on Linux, MSVC's on Win32) and called with the object's
// address first, as the compiler of the library passes `this` (in ECX for MSVC's __thiscall).
// GetCertInfo is a plain function,
// __stdcall on Win32.
#pragma once
#include <memory>
#include <string>

#if defined(_WIN32) && defined(__i386__)
#define ZV_KEY_MEMBER __attribute__((thiscall))
#define ZV_CERT_CALL __attribute__((stdcall))
#else
#define ZV_KEY_MEMBER
#define ZV_CERT_CALL
#endif

// The key library's class; its size is the library's own affair, so it is never defined here.
class CSm2Clt;

namespace zv {

typedef void(ZV_KEY_MEMBER* KeyConstructFn)(CSm2Clt* self);
typedef void(ZV_KEY_MEMBER* KeyDestructFn)(CSm2Clt* self);
typedef int(ZV_KEY_MEMBER* KeyOpenUsbkeyFn)(CSm2Clt* self, char* device, char* container, char* reserved);
typedef int(ZV_KEY_MEMBER* KeyCloseUsbkeyFn)(CSm2Clt* self);
typedef int(ZV_KEY_MEMBER* KeyVerifyPinFn)(CSm2Clt* self, char* pin);
typedef int(ZV_KEY_MEMBER* KeyChangePinFn)(CSm2Clt* self, char* oldPin, char* newPin);
typedef int(ZV_KEY_MEMBER* KeySignDataFn)(CSm2Clt* self, unsigned char* data, unsigned long dataLength,
                                          unsigned char* signature, unsigned long& signatureLength,
                                          unsigned long reserved, unsigned long algorithm);
typedef int(ZV_KEY_MEMBER* KeyVerifySignFn)(CSm2Clt* self, unsigned char* signature,
                                            unsigned long signatureLength, unsigned char* data,
                                            unsigned long dataLength, unsigned char* cert,
                                            unsigned long certLength, unsigned long flags);
typedef int(ZV_KEY_MEMBER* KeyReadCertFn)(CSm2Clt* self, unsigned char* cert, unsigned long& certLength,
                                          unsigned long kind);
typedef char*(ZV_KEY_MEMBER* KeyErr2StrFn)(CSm2Clt* self, int code);
typedef int(ZV_CERT_CALL* GetCertInfoFn)(int certLength, unsigned char* cert, int field, int* number,
                                         int* textLength, char* text);

struct KeyApi {
  KeyConstructFn Construct;
  KeyDestructFn Destruct;
  KeyOpenUsbkeyFn OpenUsbkey;
  KeyCloseUsbkeyFn CloseUsbkey;
  KeyVerifyPinFn VerifyPin;
  KeyChangePinFn ChangePin;
  KeySignDataFn SignData;
  KeyVerifySignFn VerifySign;
  KeyReadCertFn ReadCert;
  KeyErr2StrFn Err2Str;
  GetCertInfoFn GetCertInfo;
  bool keyBound;  // false: the key entries are stand-ins and no object may be constructed
};

// An exported name, and another under which some builds of the library export the same thing
// (null when there is none).
struct ExportName {
  const char* name;
  const char* alternate;
};

// The names the table binds, in the order of KeyApi's entries (Construct first, GetCertInfo
// last); the export checks of the stand-in libraries compare against these.
constexpr int kKeyApiEntries = 11;
extern const ExportName kKeyApiExportNames[kKeyApiEntries];

// Our own results when a library cannot be loaded (or lacks one of its names); the stand-ins
// of the table answer them, and KeyLibraryText gives their texts.
constexpr int kKeyLibraryMissing = -1001;
constexpr int kCertDecoderMissing = -1002;
// The text of one of the two codes above, or null for any other code.
const char* KeyLibraryText(int code);

// The file names the two libraries are looked for under.
#if defined(_WIN32)
constexpr char kKeyLibraryFileName[] = "Sm2Clt.dll";
constexpr char kCertDecoderFileName[] = "decodecert.dll";
#else
constexpr char kKeyLibraryFileName[] = "libSm2Clt.so";
constexpr char kCertDecoderFileName[] = "libdecodecert.so";
#endif

// The process's table, bound on first use: each library beside our own module first, then
// wherever the loader's usual search finds it. A library that is missing leaves stand-ins in its
// entries, so nothing calls through a null pointer.
const KeyApi& KeyLibrary();

// The storage of one key object. The class's size is not published, so the object gets a
// zeroed block larger than any implementation of it plausibly needs, aligned for any member.
struct alignas(16) KeyObjectBlock {
  unsigned char bytes[64 * 1024];
};

// One key object: constructed in its block by the library's constructor, destroyed by its
// destructor.
class KeyObject {
 public:
  KeyObject();
  ~KeyObject();
  KeyObject(const KeyObject&) = delete;
  KeyObject& operator=(const KeyObject&) = delete;

  const KeyApi& Api() const { return api_; }
  // Null when the key library is missing.
  CSm2Clt* Self() const { return self_; }

 private:
  // A copy: a test may rebind the process's table while this object lives.
  const KeyApi api_;
  std::unique_ptr<KeyObjectBlock> block_;
  CSm2Clt* self_ = nullptr;
};

// Test seam: rebinds the table to the two files (stand-ins for one that cannot be loaded);
// returns whether both were bound.
bool BindKeyLibrariesForTest(const std::string& keyLibraryPath, const std::string& certDecoderPath);
// Test seam: installs a table the test filled itself (every entry must be set).
void UseKeyApiForTest(const KeyApi& api);

}  // namespace zv
