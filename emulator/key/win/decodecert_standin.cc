// A Windows stand-in for the certificate decoder, built with the MSVC ABI and without a C
// runtime: GetCertInfo, __stdcall, over the stand-in key's certificate (standin_cert.h), with
// the result codes of the emulated decoder on Linux, and its ZVCert_FailNext.
#include <cstring>

#include "emu_key_codes.h"
#include "emu_key_control.h"
#include "standin_cert.h"

namespace {

using namespace zvemu;

// Constant-initialized: nothing runs at load time.
bool faultPending = false;
int faultResult = 0;

bool StartsWith(const unsigned char* bytes, size_t length, const char* head) {
  const size_t headLength = std::strlen(head);
  return length >= headLength && std::memcmp(bytes, head, headLength) == 0;
}

// The value of "field=" on a line of the certificate, or false when no line has the field.
bool FindField(const unsigned char* cert, size_t length, int field, const unsigned char** value, size_t* size) {
  size_t at = 0;
  while (at < length) {
    size_t end = at;
    while (end < length && cert[end] != '\n') ++end;
    int number = 0;
    size_t i = at;
    while (i < end && cert[i] >= '0' && cert[i] <= '9' && number < 1000) number = number * 10 + (cert[i++] - '0');
    if (i > at && i < end && cert[i] == '=' && number == field) {
      *value = cert + i + 1;
      *size = end - i - 1;
      return true;
    }
    at = end + 1;
  }
  return false;
}

int Decode(const unsigned char* cert, size_t length, int field, int* number, int* textLength, char* text) {
  if (!StartsWith(cert, length, zvstandin::kCertificateHead)) return kCertMalformed;
  if (field == 1) {
    *number = zvstandin::kCertificateVersion;
    *textLength = 0;
    return kKeyOk;
  }
  const unsigned char* value = nullptr;
  size_t size = 0;
  if (!FindField(cert, length, field, &value, &size)) return kCertNoSuchField;
  if (size > static_cast<size_t>(*textLength)) return kCertTextTooLong;
  std::memcpy(text, value, size);
  if (size < static_cast<size_t>(*textLength)) text[size] = '\0';
  *textLength = static_cast<int>(size);
  return kKeyOk;
}

}  // namespace

extern "C" {

ZVEMU_EXPORT int __stdcall GetCertInfo(int certLength, unsigned char* cert, int field, int* number, int* textLength,
                                       char* text) {
  if (faultPending) {
    faultPending = false;
    return faultResult;
  }
  if (cert == nullptr || certLength <= 0 || number == nullptr || textLength == nullptr || text == nullptr ||
      *textLength < 0)
    return kKeyBadArgument;
  return Decode(cert, static_cast<size_t>(certLength), field, number, textLength, text);
}

void ZVCert_FailNext(int result) {
  faultPending = true;
  faultResult = result;
}

}  // extern "C"
