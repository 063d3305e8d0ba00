// The emulated signing-key library: the class CSm2Clt, one object per caller and one emulated
// device behind them all (key_store.h), and the control interface of emu_key_control.h.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "emu_key_codes.h"
#include "emu_key_control.h"
#include "emu_key_rules.h"
#include "key_store.h"
#include "sm2clt_class.h"

namespace zvemu {
namespace {

struct Emulator {
  std::recursive_mutex mutex;
  KeyStore store;
  std::string journal;
  std::string calls;
  std::map<std::string, std::deque<int>> faults;
};

Emulator& Emu() {
  static Emulator* emulator = new Emulator();  // never destroyed: calls may come during exit
  return *emulator;
}

// One guard per key call: the lock, the pending fault, and the journal lines of the result.
class Call {
 public:
  Call(const char* name, std::string arguments) : lock_(Emu().mutex), name_(name), arguments_(std::move(arguments)) {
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
    Emu().calls += name_ + "(" + arguments_ + ") " + std::to_string(result) + "\n";
    return result;
  }

 private:
  std::lock_guard<std::recursive_mutex> lock_;
  std::string name_;
  std::string arguments_;
  bool injected_ = false;
  int fault_ = 0;
};

// How an argument appears in the call journal.
std::string TextArgument(const char* text) { return text == nullptr ? "null" : text; }
std::string SecretArgument(const char* text) { return text == nullptr ? "null" : std::string(std::strlen(text), '*'); }
std::string BytesArgument(const unsigned char* bytes) { return bytes == nullptr ? "null" : "data"; }
// A signature to verify ends in the zero byte its caller appends: the journal shows that byte.
std::string SignatureArgument(const unsigned char* bytes, unsigned long length) {
  if (bytes == nullptr || length == 0) return BytesArgument(bytes);
  char last[16];
  std::snprintf(last, sizeof last, "data ending %02X", bytes[length - 1]);
  return last;
}
std::string Arguments(std::initializer_list<std::string> parts) {
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? "" : ", ") + part;
  return joined;
}
std::string Number(unsigned long value) { return std::to_string(value); }

// At most capacity - 1 bytes and a NUL; the whole length returned.
int CopyOut(const std::string& journal, char* buffer, int capacity) {
  if (buffer != nullptr && capacity > 0) {
    const size_t n = journal.size() < static_cast<size_t>(capacity - 1) ? journal.size() : capacity - 1;
    std::memcpy(buffer, journal.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<int>(journal.size());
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

// The object's life shows in the call journal only, so that a caller's construction and
// destruction of each object can be seen.
CSm2Clt::CSm2Clt() : open_(false), pinVerified_(false) {
  std::lock_guard<std::recursive_mutex> lock(Emu().mutex);
  Emu().calls += "CSm2Clt()\n";
}

CSm2Clt::~CSm2Clt() {
  std::lock_guard<std::recursive_mutex> lock(Emu().mutex);
  Emu().calls += "~CSm2Clt()\n";
}

int CSm2Clt::OpenUsbkey(char* device, char* container, char* reserved) {
  Call call("OpenUsbkey", Arguments({TextArgument(device), TextArgument(container), TextArgument(reserved)}));
  if (call.Injected()) return call.Fault();
  int result = CheckOpenArguments(container);
  if (result == kKeyOk) result = Emu().store.Ensure();
  if (result != kKeyOk) return call.Done(result);
  open_ = true;
  pinVerified_ = false;
  return call.Done(kKeyOk);
}

int CSm2Clt::CloseUsbkey(void) {
  Call call("CloseUsbkey", "");
  if (call.Injected()) return call.Fault();
  if (!open_) return call.Done(kKeyNotOpen);
  open_ = false;
  pinVerified_ = false;
  return call.Done(kKeyOk);
}

int CSm2Clt::VerifyPin(char* pin) {
  Call call("VerifyPin", SecretArgument(pin));
  if (call.Injected()) return call.Fault();
  int result = CheckPinArguments(open_, pin);
  if (result == kKeyOk) result = Emu().store.CheckPin(pin);
  if (result == kKeyOk) pinVerified_ = true;
  return call.Done(result);
}

int CSm2Clt::ChangePin(char* oldPin, char* newPin) {
  Call call("ChangePin", Arguments({SecretArgument(oldPin), SecretArgument(newPin)}));
  if (call.Injected()) return call.Fault();
  int result = CheckChangePinArguments(open_, oldPin, newPin);
  if (result == kKeyOk) result = Emu().store.CheckPin(oldPin);
  if (result == kKeyOk) result = Emu().store.SetPin(newPin);
  return call.Done(result);
}

int CSm2Clt::SignData(unsigned char* data, unsigned long dataLength, unsigned char* signature,
                      unsigned long& signatureLength, unsigned long reserved, unsigned long algorithm) {
  Call call("SignData", Arguments({BytesArgument(data), Number(dataLength), BytesArgument(signature),
                                   Number(signatureLength), Number(reserved), Number(algorithm)}));
  if (call.Injected()) return call.Fault();
  int result = CheckSignArguments(open_, pinVerified_, data, dataLength, signature);
  if (result != kKeyOk) return call.Done(result);
  Bytes made;
  result = Emu().store.Sign(Bytes(data, data + dataLength), &made);
  if (result != kKeyOk) return call.Done(result);
  if (signatureLength < made.size()) return call.Done(kKeyBufferTooSmall);
  std::memcpy(signature, made.data(), made.size());
  signatureLength = made.size();
  return call.Done(kKeyOk);
}

int CSm2Clt::VerifySign(unsigned char* signature, unsigned long signatureLength, unsigned char* data,
                        unsigned long dataLength, unsigned char* cert, unsigned long certLength,
                        unsigned long flags) {
  Call call("VerifySign",
            Arguments({SignatureArgument(signature, signatureLength), Number(signatureLength), BytesArgument(data),
                       Number(dataLength), BytesArgument(cert), Number(certLength), Number(flags)}));
  if (call.Injected()) return call.Fault();
  const int result = CheckVerifyArguments(open_, signature, signatureLength, data, dataLength);
  if (result != kKeyOk) return call.Done(result);
  const bool valid =
      Emu().store.Verify(WithoutTrailingZeros(signature, signatureLength), Bytes(data, data + dataLength));
  return call.Done(valid ? kKeyOk : kKeySignatureInvalid);
}

int CSm2Clt::ReadCert(unsigned char* cert, unsigned long& certLength, unsigned long kind) {
  Call call("ReadCert", Arguments({BytesArgument(cert), Number(certLength), Number(kind)}));
  if (call.Injected()) return call.Fault();
  const int result = CheckReadCertArguments(open_, cert, kind);
  if (result != kKeyOk) return call.Done(result);
  const Bytes& der = Emu().store.Certificate();
  if (certLength < der.size()) return call.Done(kKeyBufferTooSmall);
  std::memcpy(cert, der.data(), der.size());
  certLength = der.size();
  return call.Done(kKeyOk);
}

// The texts are constants of this library; the caller copies them.
char* CSm2Clt::Err2Str(int code) { return const_cast<char*>(KeyResultText(code)); }

extern "C" {

ZVEMU_EXPORT void ZVKey_Reset(void) {
  std::lock_guard<std::recursive_mutex> lock(Emu().mutex);
  Emu().journal.clear();
  Emu().calls.clear();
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
  return CopyOut(Emu().journal, buffer, capacity);
}

ZVEMU_EXPORT int ZVKey_Calls(char* buffer, int capacity) {
  std::lock_guard<std::recursive_mutex> lock(Emu().mutex);
  return CopyOut(Emu().calls, buffer, capacity);
}

ZVEMU_EXPORT int ZVKey_TriesLeft(void) {
  std::lock_guard<std::recursive_mutex> lock(Emu().mutex);
  return Emu().store.Ensure() == kKeyOk ? Emu().store.TriesLeft() : -1;
}

}  // extern "C"


static_assert(sizeof(CSm2Clt) <= 64 * 1024, "callers give the key object a block of 64 KiB");
