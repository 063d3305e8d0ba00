// The emulated signing-key library: the key object of each caller, one emulated device behind
// them all (key_store.h), and the control interface of emu_key_control.h.
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>

#include "device/key_api.h"
#include "emu_key_codes.h"
#include "emu_key_control.h"
#include "key_store.h"

struct Sm2CltKey {
  bool open = false;
  bool pinVerified = false;
};

namespace zvemu {
namespace {

constexpr char kContainer[] = "//SM2/SM2CONTAINER0002";
constexpr unsigned long kSigningCertKind = 2;

struct Emulator {
  std::recursive_mutex mutex;
  KeyStore store;
  std::string journal;
  std::map<std::string, std::deque<int>> faults;
};

Emulator& Emu() {
  static Emulator* emulator = new Emulator();  // never destroyed: calls may come during exit
  return *emulator;
}

// One guard per key call: the lock, the pending fault, and the journal line of the result.
class Call {
 public:
  explicit Call(const char* name) : lock_(Emu().mutex), name_(name) {
    auto found = Emu().faults.find(name);
    if (found != Emu().faults.end() && !found->second.empty()) {
      injected_ = true;
      fault_ = found->second.front();
      found->second.pop_front();
    }
  }
  bool Injected() const { return injected_; }
  int Fault() { return Done(fault_); }
  int Done(int result) {
    Emu().journal += name_ + " " + std::to_string(result) + "\n";
    return result;
  }

 private:
  std::lock_guard<std::recursive_mutex> lock_;
  std::string name_;
  bool injected_ = false;
  int fault_ = 0;
};

int NeedOpen(const Sm2CltKey* key) {
  if (key == nullptr) return kKeyBadArgument;
  return key->open ? kKeyOk : kKeyNotOpen;
}

// The caller appends one zero byte to a signature before verifying; a DER signature says its
// own length, so zero bytes after it are dropped.
Bytes WithoutTrailingZeros(const unsigned char* signature, unsigned long length) {
  Bytes bytes(signature, signature + length);
  if (length >= 2 && signature[0] == 0x30) {
    size_t total = 0;
    if (signature[1] < 0x80) {
      total = 2u + signature[1];
    } else if (signature[1] == 0x81 && length >= 3) {
      total = 3u + signature[2];
    }
    bool zerosAfter = total > 0 && total <= length;
    for (size_t i = total; zerosAfter && i < length; ++i) zerosAfter = signature[i] == 0;
    if (zerosAfter) bytes.resize(total);
  }
  return bytes;
}

}  // namespace
}  // namespace zvemu

using namespace zvemu;

extern "C" {

ZVEMU_EXPORT Sm2CltKey* Sm2Clt_Create(void) { return new Sm2CltKey(); }

ZVEMU_EXPORT void Sm2Clt_Destroy(Sm2CltKey* key) { delete key; }

ZVEMU_EXPORT int Sm2Clt_OpenUsbkey(Sm2CltKey* key, char* /*device*/, char* container, char* /*reserved*/) {
  Call call("OpenUsbkey");
  if (call.Injected()) return call.Fault();
  if (key == nullptr) return call.Done(kKeyBadArgument);
  if (container == nullptr || std::strcmp(container, kContainer) != 0) return call.Done(kKeyNoContainer);
  const int result = Emu().store.Ensure();
  if (result != kKeyOk) return call.Done(result);
  key->open = true;
  key->pinVerified = false;
  return call.Done(kKeyOk);
}

ZVEMU_EXPORT int Sm2Clt_CloseUsbkey(Sm2CltKey* key) {
  Call call("CloseUsbkey");
  if (call.Injected()) return call.Fault();
  const int result = NeedOpen(key);
  if (result != kKeyOk) return call.Done(result);
  key->open = false;
  key->pinVerified = false;
  return call.Done(kKeyOk);
}

ZVEMU_EXPORT int Sm2Clt_VerifyPin(Sm2CltKey* key, char* pin) {
  Call call("VerifyPin");
  if (call.Injected()) return call.Fault();
  int result = NeedOpen(key);
  if (result == kKeyOk && pin == nullptr) result = kKeyBadArgument;
  if (result == kKeyOk) result = Emu().store.CheckPin(pin);
  if (result == kKeyOk) key->pinVerified = true;
  return call.Done(result);
}

ZVEMU_EXPORT int Sm2Clt_ChangePin(Sm2CltKey* key, char* oldPin, char* newPin) {
  Call call("ChangePin");
  if (call.Injected()) return call.Fault();
  int result = NeedOpen(key);
  if (result == kKeyOk && (oldPin == nullptr || newPin == nullptr || *newPin == '\0')) result = kKeyBadArgument;
  if (result == kKeyOk) result = Emu().store.CheckPin(oldPin);
  if (result == kKeyOk) result = Emu().store.SetPin(newPin);
  return call.Done(result);
}

ZVEMU_EXPORT int Sm2Clt_SignData(Sm2CltKey* key, unsigned char* data, unsigned long dataLength,
                                 unsigned char* signature, unsigned long* signatureLength, unsigned long /*reserved*/,
                                 unsigned long /*algorithm*/) {
  Call call("SignData");
  if (call.Injected()) return call.Fault();
  int result = NeedOpen(key);
  if (result == kKeyOk && (signature == nullptr || signatureLength == nullptr || (data == nullptr && dataLength)))
    result = kKeyBadArgument;
  if (result == kKeyOk && !key->pinVerified) result = kKeyPinNotVerified;
  if (result != kKeyOk) return call.Done(result);
  Bytes made;
  result = Emu().store.Sign(Bytes(data, data + dataLength), &made);
  if (result != kKeyOk) return call.Done(result);
  if (*signatureLength < made.size()) return call.Done(kKeyBufferTooSmall);
  std::memcpy(signature, made.data(), made.size());
  *signatureLength = made.size();
  return call.Done(kKeyOk);
}

ZVEMU_EXPORT int Sm2Clt_VerifySign(Sm2CltKey* key, unsigned char* signature, unsigned long signatureLength,
                                   unsigned char* data, unsigned long dataLength, unsigned char* /*cert*/,
                                   unsigned long /*certLength*/, unsigned long /*flags*/) {
  Call call("VerifySign");
  if (call.Injected()) return call.Fault();
  int result = NeedOpen(key);
  if (result == kKeyOk && ((signature == nullptr && signatureLength) || (data == nullptr && dataLength)))
    result = kKeyBadArgument;
  if (result != kKeyOk) return call.Done(result);
  const bool valid =
      Emu().store.Verify(WithoutTrailingZeros(signature, signatureLength), Bytes(data, data + dataLength));
  return call.Done(valid ? kKeyOk : kKeySignatureInvalid);
}

ZVEMU_EXPORT int Sm2Clt_ReadCert(Sm2CltKey* key, unsigned char* cert, unsigned long* certLength, unsigned long kind) {
  Call call("ReadCert");
  if (call.Injected()) return call.Fault();
  int result = NeedOpen(key);
  if (result == kKeyOk && (cert == nullptr || certLength == nullptr || kind != kSigningCertKind))
    result = kKeyBadArgument;
  if (result != kKeyOk) return call.Done(result);
  const Bytes& der = Emu().store.Certificate();
  if (*certLength < der.size()) return call.Done(kKeyBufferTooSmall);
  std::memcpy(cert, der.data(), der.size());
  *certLength = der.size();
  return call.Done(kKeyOk);
}

// The texts are constants of this library; the caller copies them.
ZVEMU_EXPORT char* Sm2Clt_Err2Str(Sm2CltKey* /*key*/, int code) { return const_cast<char*>(KeyResultText(code)); }

ZVEMU_EXPORT void ZVKey_Reset(void) {
  std::lock_guard<std::recursive_mutex> lock(Emu().mutex);
  Emu().journal.clear();
  Emu().faults.clear();
  Emu().store.ResetPin();
}

ZVEMU_EXPORT void ZVKey_FailNext(const char* function, int result) {
  if (function == nullptr) return;
  std::lock_guard<std::recursive_mutex> lock(Emu().mutex);
  Emu().faults[function].push_back(result);
}

ZVEMU_EXPORT int ZVKey_Journal(char* buffer, int capacity) {
  std::lock_guard<std::recursive_mutex> lock(Emu().mutex);
  const std::string& journal = Emu().journal;
  if (buffer != nullptr && capacity > 0) {
    const size_t n = journal.size() < static_cast<size_t>(capacity - 1) ? journal.size() : capacity - 1;
    std::memcpy(buffer, journal.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<int>(journal.size());
}

ZVEMU_EXPORT int ZVKey_TriesLeft(void) {
  std::lock_guard<std::recursive_mutex> lock(Emu().mutex);
  return Emu().store.Ensure() == kKeyOk ? Emu().store.TriesLeft() : -1;
}

}  // extern "C"

// Each export has exactly the type the library's table binds it as.
static_assert(std::is_same<decltype(&Sm2Clt_Create), Sm2Clt_CreateFn>::value, "Sm2Clt_Create");
static_assert(std::is_same<decltype(&Sm2Clt_Destroy), Sm2Clt_DestroyFn>::value, "Sm2Clt_Destroy");
static_assert(std::is_same<decltype(&Sm2Clt_OpenUsbkey), Sm2Clt_OpenUsbkeyFn>::value, "Sm2Clt_OpenUsbkey");
static_assert(std::is_same<decltype(&Sm2Clt_CloseUsbkey), Sm2Clt_CloseUsbkeyFn>::value, "Sm2Clt_CloseUsbkey");
static_assert(std::is_same<decltype(&Sm2Clt_VerifyPin), Sm2Clt_VerifyPinFn>::value, "Sm2Clt_VerifyPin");
static_assert(std::is_same<decltype(&Sm2Clt_ChangePin), Sm2Clt_ChangePinFn>::value, "Sm2Clt_ChangePin");
static_assert(std::is_same<decltype(&Sm2Clt_SignData), Sm2Clt_SignDataFn>::value, "Sm2Clt_SignData");
static_assert(std::is_same<decltype(&Sm2Clt_VerifySign), Sm2Clt_VerifySignFn>::value, "Sm2Clt_VerifySign");
static_assert(std::is_same<decltype(&Sm2Clt_ReadCert), Sm2Clt_ReadCertFn>::value, "Sm2Clt_ReadCert");
static_assert(std::is_same<decltype(&Sm2Clt_Err2Str), Sm2Clt_Err2StrFn>::value, "Sm2Clt_Err2Str");
