#include "device/sign_data.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "device/key_api.h"
#include "device/writable_text.h"
#include "util/crypto/base64.h"

namespace zv {
namespace {

char kContainer[] = "//SM2/SM2CONTAINER0002";
constexpr int kEmptySignedText = -1003;
constexpr int kBadFieldNumber = -1004;
constexpr char kEmptySignedTextMsg[] = "签名信息为空！";
constexpr char kBadFieldNumberMsg[] = "解析证书数据索引号错误！";

constexpr unsigned long kSignatureCapacity = 8192;
constexpr unsigned long kSignReserved = 0;
constexpr unsigned long kSignAlgorithm = 23;
constexpr unsigned long kSigningCert = 2;
constexpr int kFieldCapacity = 8192;
// A key library's message is a C text of its own; read no further than this.
constexpr size_t kMaxLibraryText = 4096;

// The field numbers ReadCertField accepts; any other is refused before the key is opened.
const int kCertFields[] = {1, 9, 21, 22, 25, 27, 71, 83, 84};

bool IsCertField(int field) {
  for (int known : kCertFields) {
    if (known == field) return true;
  }
  return false;
}

// A length the library hands back never exceeds the buffer it was given.
unsigned long Clamp(unsigned long length, unsigned long capacity) { return length < capacity ? length : capacity; }

// Without the key library there is no key object to open.
int OpenKey(const KeyObject& key) {
  if (key.Self() == nullptr) return kKeyLibraryMissing;
  return key.Api().OpenUsbkey(key.Self(), nullptr, kContainer, nullptr);
}

}  // namespace

CSignData::CSignData() { std::memset(CertBuffer, 0, sizeof CertBuffer); }

CSignData::~CSignData() {
  std::memset(CertBuffer, 0, sizeof CertBuffer);
  CertLength = 0;
}

int CSignData::CopyErrorText(int code, std::string* errorText) {
  const char* own = KeyLibraryText(code);
  const char* text = own != nullptr ? own : Key.Api().Err2Str(Key.Self(), code);
  if (text == nullptr) {
    errorText->clear();
  } else {
    errorText->assign(text, strnlen(text, kMaxLibraryText));
  }
  return code;
}

int CSignData::SignText(const char* pin, const std::string& text, std::string* signature, std::string* errorText) {
  const KeyApi& api = Key.Api();
  int result = OpenKey(Key);
  if (result != 0) return CopyErrorText(result, errorText);
  result = api.VerifyPin(Key.Self(), WritableText(pin).get());
  if (result != 0) {
    api.CloseUsbkey(Key.Self());
    return CopyErrorText(result, errorText);
  }
  std::vector<unsigned char> data(text.begin(), text.end());
  std::vector<unsigned char> bytes(kSignatureCapacity, 0);
  unsigned long length = kSignatureCapacity;
  result = api.SignData(Key.Self(), data.data(), data.size(), bytes.data(), length, kSignReserved,
                        kSignAlgorithm);
  if (result != 0) {
    api.CloseUsbkey(Key.Self());
    return CopyErrorText(result, errorText);
  }
  *signature = Base64Encode(bytes.data(), Clamp(length, kSignatureCapacity));
  api.CloseUsbkey(Key.Self());
  return 0;
}

int CSignData::VerifyText(const std::string& text, const std::string& signature, std::string* errorText) {
  if (text.empty()) {
    *errorText = kEmptySignedTextMsg;
    return kEmptySignedText;
  }
  const KeyApi& api = Key.Api();
  int result = OpenKey(Key);
  if (result != 0) return CopyErrorText(result, errorText);
  int32_t count = 0;
  std::string decoded = Base64DecodeLines(signature.data(), static_cast<int>(signature.size()), &count);
  // The key library expects the signature bytes followed by one zero byte, counted in the length.
  std::vector<unsigned char> bytes(decoded.begin(), decoded.end());
  bytes.push_back(0);
  std::vector<unsigned char> data(text.begin(), text.end());
  result = api.VerifySign(Key.Self(), bytes.data(), bytes.size(), data.data(), data.size(), nullptr, 0, 0);
  api.CloseUsbkey(Key.Self());
  return result != 0 ? CopyErrorText(result, errorText) : 0;
}

int CSignData::VerifyKeyPin(const char* pin, std::string* errorText) {
  const KeyApi& api = Key.Api();
  int result = OpenKey(Key);
  if (result != 0) return CopyErrorText(result, errorText);
  result = api.VerifyPin(Key.Self(), WritableText(pin).get());
  api.CloseUsbkey(Key.Self());
  return result != 0 ? CopyErrorText(result, errorText) : 0;
}

int CSignData::ChangeKeyPin(const char* oldPin, const char* newPin, std::string* errorText) {
  const KeyApi& api = Key.Api();
  int result = OpenKey(Key);
  if (result != 0) return CopyErrorText(result, errorText);
  result = api.ChangePin(Key.Self(), WritableText(oldPin).get(), WritableText(newPin).get());
  api.CloseUsbkey(Key.Self());
  return result != 0 ? CopyErrorText(result, errorText) : 0;
}

int CSignData::ReadCertField(int field, std::string* text, std::string* errorText) {
  if (!IsCertField(field)) {
    *errorText = kBadFieldNumberMsg;
    return kBadFieldNumber;
  }
  const KeyApi& api = Key.Api();
  if (CertLength == 0) {
    int result = OpenKey(Key);
    if (result != 0) return CopyErrorText(result, errorText);
    unsigned long length = kCertCapacity;
    result = api.ReadCert(Key.Self(), CertBuffer, length, kSigningCert);
    // Closed in every case: a key left open would hold its container for the next caller.
    api.CloseUsbkey(Key.Self());
    if (result != 0) return CopyErrorText(result, errorText);
    CertLength = static_cast<int>(Clamp(length, kCertCapacity));
  }
  std::vector<char> buffer(kFieldCapacity + 1, 0);
  int number = 0, length = kFieldCapacity;
  const int result = api.GetCertInfo(CertLength, CertBuffer, field, &number, &length, buffer.data());
  if (result != 0) return CopyErrorText(result, errorText);
  if (length > 0) {
    const int kept = length < kFieldCapacity ? length : kFieldCapacity;
    text->assign(buffer.data(), strnlen(buffer.data(), static_cast<size_t>(kept)));
  } else {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08i", number);
    *text = digits;
  }
  return 0;
}

}  // namespace zv
