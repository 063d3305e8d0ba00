// A Windows stand-in for the signing-key library, built with the MSVC ABI and without a C
// runtime: the class CSm2Clt with the members the product binds, and the control interface of
// emu_key_control.h, with the PIN rules, result codes and journals of the emulated key on Linux.
// It does no SM2: a signature is the SM3 digest of a secret of this stand-in followed by the
// text (32 bytes), and the certificate is the text of standin_cert.h. Its state lives in this
// process only, and it takes no lock: one caller at a time.
// Without a C runtime nothing runs at load time, so every global is constant-initialized.
#include <cstring>

#include "emu_key_codes.h"
#include "emu_key_rules.h"
#include "sm2clt_class.h"
#include "standin_cert.h"
#include "util/crypto/sm3.h"

namespace {

using namespace zvemu;

constexpr char kDevelopmentPin[] = "12345678";
constexpr int kTries = 5;
constexpr unsigned long kSignatureLength = 32;
constexpr unsigned char kSecret[] = "ZV stand-in signing secret";
constexpr size_t kPinCapacity = 64;

// A journal of lines, bounded: when a line does not fit, the older half of the lines goes.
struct Journal {
  static constexpr size_t kCapacity = 256 * 1024;
  char text[kCapacity];
  size_t length;

  void Clear() { length = 0; }
  void Append(const char* line, size_t count) {
    if (count >= kCapacity) return;
    while (length + count > kCapacity) DropOlderHalf();
    std::memcpy(text + length, line, count);
    length += count;
  }
  void DropOlderHalf() {
    size_t cut = length / 2;
    while (cut < length && text[cut - 1] != '\n') ++cut;
    std::memmove(text, text + cut, length - cut);
    length -= cut;
  }
  int CopyOut(char* buffer, int capacity) const {
    if (buffer != nullptr && capacity > 0) {
      const size_t n = length < static_cast<size_t>(capacity - 1) ? length : static_cast<size_t>(capacity - 1);
      std::memcpy(buffer, text, n);
      buffer[n] = '\0';
    }
    return static_cast<int>(length);
  }
};

struct Fault {
  char function[16];
  int result;
};

struct State {
  char pin[kPinCapacity];
  int triesLeft;
  Fault faults[32];
  int faultCount;
  Journal journal;
  Journal calls;
};

State state = {"12345678", kTries, {}, 0, {}, {}};

void CopyText(char* to, size_t capacity, const char* from) {
  size_t i = 0;
  for (; i + 1 < capacity && from[i]; ++i) to[i] = from[i];
  to[i] = '\0';
}

// One journal line under construction, cut at its capacity.
class Line {
 public:
  Line& Text(const char* text) {
    while (*text && length_ + 1 < sizeof text_) text_[length_++] = *text++;
    return *this;
  }
  Line& Number(unsigned long value) {
    char digits[24];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value);
    while (count && length_ + 1 < sizeof text_) text_[length_++] = digits[--count];
    return *this;
  }
  Line& Signed(int value) {
    if (value < 0) Text("-");
    return Number(value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value));
  }
  Line& Hex2(unsigned char byte) {
    const char digits[] = "0123456789ABCDEF";
    const char pair[] = {digits[byte >> 4], digits[byte & 15], '\0'};
    return Text(pair);
  }
  const char* Data() const { return text_; }
  size_t Length() const { return length_; }

 private:
  char text_[512] = {};
  size_t length_ = 0;
};

// How an argument appears in the call journal, as the emulated key on Linux writes it.
void TextArgument(Line* line, const char* text) { line->Text(text == nullptr ? "null" : text); }
void SecretArgument(Line* line, const char* text) {
  if (text == nullptr) {
    line->Text("null");
    return;
  }
  for (; *text; ++text) line->Text("*");
}
void BytesArgument(Line* line, const unsigned char* bytes) { line->Text(bytes == nullptr ? "null" : "data"); }
void SignatureArgument(Line* line, const unsigned char* bytes, unsigned long length) {
  if (bytes == nullptr || length == 0) return BytesArgument(line, bytes);
  line->Text("data ending ").Hex2(bytes[length - 1]);
}

// One guard per key call: the pending fault and the journal lines of the result.
class Call {
 public:
  Call(const char* name, const Line& arguments) : name_(name), arguments_(arguments) {
    for (int i = 0; i < state.faultCount; ++i) {
      if (!SameKeyText(state.faults[i].function, name)) continue;
      injected_ = true;
      fault_ = state.faults[i].result;
      for (int j = i + 1; j < state.faultCount; ++j) state.faults[j - 1] = state.faults[j];
      --state.faultCount;
      break;
    }
  }
  bool Injected() const { return injected_; }
  int Fault() { return Done(fault_); }
  int Done(int result) {
    Line plain;
    plain.Text(name_).Text(" ").Signed(result).Text("\n");
    state.journal.Append(plain.Data(), plain.Length());
    Line full;
    full.Text(name_).Text("(").Text(arguments_.Data()).Text(") ").Signed(result).Text("\n");
    state.calls.Append(full.Data(), full.Length());
    return result;
  }

 private:
  const char* name_;
  const Line& arguments_;
  bool injected_ = false;
  int fault_ = 0;
};

int CheckPin(const char* pin) {
  if (state.triesLeft <= 0) return kKeyPinLocked;
  if (SameKeyText(pin, state.pin)) {
    state.triesLeft = kTries;
    return kKeyOk;
  }
  return --state.triesLeft <= 0 ? kKeyPinLocked : kKeyPinWrong;
}

void Digest(const unsigned char* data, unsigned long length, unsigned char digest[32]) {
  zv::Sm3Context context;
  zv::Sm3Init(&context);
  zv::Sm3Update(&context, kSecret, sizeof kSecret - 1);
  zv::Sm3Update(&context, data, static_cast<int>(length));
  zv::Sm3Final(&context, digest);
}

// The caller appends one zero byte to the signature it verifies: zero bytes after the digest
// are dropped.
bool Matches(const unsigned char* signature, unsigned long signatureLength, const unsigned char* data,
             unsigned long dataLength) {
  if (signature == nullptr || signatureLength < kSignatureLength) return false;
  for (unsigned long i = kSignatureLength; i < signatureLength; ++i) {
    if (signature[i] != 0) return false;
  }
  unsigned char digest[32];
  Digest(data, dataLength, digest);
  return std::memcmp(digest, signature, kSignatureLength) == 0;
}

}  // namespace

// The object's life shows in the call journal only, as on Linux.
CSm2Clt::CSm2Clt() : open_(false), pinVerified_(false) {
  const char line[] = "CSm2Clt()\n";
  state.calls.Append(line, sizeof line - 1);
}

CSm2Clt::~CSm2Clt() {
  const char line[] = "~CSm2Clt()\n";
  state.calls.Append(line, sizeof line - 1);
}

int CSm2Clt::OpenUsbkey(char* device, char* container, char* reserved) {
  Line arguments;
  TextArgument(&arguments, device);
  arguments.Text(", ");
  TextArgument(&arguments, container);
  arguments.Text(", ");
  TextArgument(&arguments, reserved);
  Call call("OpenUsbkey", arguments);
  if (call.Injected()) return call.Fault();
  const int result = CheckOpenArguments(container);
  if (result != kKeyOk) return call.Done(result);
  open_ = true;
  pinVerified_ = false;
  return call.Done(kKeyOk);
}

int CSm2Clt::CloseUsbkey(void) {
  Line arguments;
  Call call("CloseUsbkey", arguments);
  if (call.Injected()) return call.Fault();
  if (!open_) return call.Done(kKeyNotOpen);
  open_ = false;
  pinVerified_ = false;
  return call.Done(kKeyOk);
}

int CSm2Clt::VerifyPin(char* pin) {
  Line arguments;
  SecretArgument(&arguments, pin);
  Call call("VerifyPin", arguments);
  if (call.Injected()) return call.Fault();
  int result = CheckPinArguments(open_, pin);
  if (result == kKeyOk) result = CheckPin(pin);
  if (result == kKeyOk) pinVerified_ = true;
  return call.Done(result);
}

int CSm2Clt::ChangePin(char* oldPin, char* newPin) {
  Line arguments;
  SecretArgument(&arguments, oldPin);
  arguments.Text(", ");
  SecretArgument(&arguments, newPin);
  Call call("ChangePin", arguments);
  if (call.Injected()) return call.Fault();
  int result = CheckChangePinArguments(open_, oldPin, newPin);
  if (result == kKeyOk && std::strlen(newPin) >= kPinCapacity) result = kKeyBadArgument;
  if (result == kKeyOk) result = CheckPin(oldPin);
  if (result == kKeyOk) CopyText(state.pin, kPinCapacity, newPin);
  return call.Done(result);
}

int CSm2Clt::SignData(unsigned char* data, unsigned long dataLength, unsigned char* signature,
                      unsigned long& signatureLength, unsigned long reserved, unsigned long algorithm) {
  Line arguments;
  BytesArgument(&arguments, data);
  arguments.Text(", ").Number(dataLength).Text(", ");
  BytesArgument(&arguments, signature);
  arguments.Text(", ").Number(signatureLength).Text(", ").Number(reserved).Text(", ").Number(algorithm);
  Call call("SignData", arguments);
  if (call.Injected()) return call.Fault();
  int result = CheckSignArguments(open_, pinVerified_, data, dataLength, signature);
  if (result == kKeyOk && signatureLength < kSignatureLength) result = kKeyBufferTooSmall;
  if (result != kKeyOk) return call.Done(result);
  Digest(data, dataLength, signature);
  signatureLength = kSignatureLength;
  return call.Done(kKeyOk);
}

int CSm2Clt::VerifySign(unsigned char* signature, unsigned long signatureLength, unsigned char* data,
                        unsigned long dataLength, unsigned char* cert, unsigned long certLength,
                        unsigned long flags) {
  Line arguments;
  SignatureArgument(&arguments, signature, signatureLength);
  arguments.Text(", ").Number(signatureLength).Text(", ");
  BytesArgument(&arguments, data);
  arguments.Text(", ").Number(dataLength).Text(", ");
  BytesArgument(&arguments, cert);
  arguments.Text(", ").Number(certLength).Text(", ").Number(flags);
  Call call("VerifySign", arguments);
  if (call.Injected()) return call.Fault();
  const int result = CheckVerifyArguments(open_, signature, signatureLength, data, dataLength);
  if (result != kKeyOk) return call.Done(result);
  return call.Done(Matches(signature, signatureLength, data, dataLength) ? kKeyOk : kKeySignatureInvalid);
}

int CSm2Clt::ReadCert(unsigned char* cert, unsigned long& certLength, unsigned long kind) {
  Line arguments;
  BytesArgument(&arguments, cert);
  arguments.Text(", ").Number(certLength).Text(", ").Number(kind);
  Call call("ReadCert", arguments);
  if (call.Injected()) return call.Fault();
  int result = CheckReadCertArguments(open_, cert, kind);
  const unsigned long size = sizeof zvstandin::kCertificate - 1;
  if (result == kKeyOk && certLength < size) result = kKeyBufferTooSmall;
  if (result != kKeyOk) return call.Done(result);
  std::memcpy(cert, zvstandin::kCertificate, size);
  certLength = size;
  return call.Done(kKeyOk);
}

// The texts are constants of this library; the caller copies them.
char* CSm2Clt::Err2Str(int code) { return const_cast<char*>(KeyResultText(code)); }

extern "C" {

void ZVKey_Reset(void) {
  state.journal.Clear();
  state.calls.Clear();
  state.faultCount = 0;
  CopyText(state.pin, kPinCapacity, kDevelopmentPin);
  state.triesLeft = kTries;
}

void ZVKey_FailNext(const char* function, int result) {
  const int capacity = static_cast<int>(sizeof state.faults / sizeof state.faults[0]);
  if (function == nullptr || state.faultCount == capacity) return;
  Fault& fault = state.faults[state.faultCount++];
  CopyText(fault.function, sizeof fault.function, function);
  fault.result = result;
}

int ZVKey_Journal(char* buffer, int capacity) { return state.journal.CopyOut(buffer, capacity); }

int ZVKey_Calls(char* buffer, int capacity) { return state.calls.CopyOut(buffer, capacity); }

int ZVKey_TriesLeft(void) { return state.triesLeft; }

}  // extern "C"

static_assert(sizeof(CSm2Clt) <= 64 * 1024, "callers give the key object a block of 64 KiB");
