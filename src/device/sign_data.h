// Access to the SM2 signing key and its certificate: each operation opens the key, does one
// thing and closes it again, and turns a failure into a code and a text.
#pragma once
#include <string>

#include "device/key_api.h"

namespace zv {

class CSignData {
 public:
  CSignData();
  virtual ~CSignData();
  CSignData(const CSignData&) = delete;
  CSignData& operator=(const CSignData&) = delete;

  // Each returns 0 or an error code; on error *errorText receives the text.
  int CopyErrorText(int code, std::string* errorText);
  int SignText(const char* pin, const std::string& text, std::string* signature,
               std::string* errorText);
  int VerifyText(const std::string& text, const std::string& signature, std::string* errorText);
  int VerifyKeyPin(const char* pin, std::string* errorText);
  int ChangeKeyPin(const char* oldPin, const char* newPin, std::string* errorText);
  int ReadCertField(int field, std::string* text, std::string* errorText);

  static constexpr int kCertCapacity = 8192;
  unsigned char CertBuffer[kCertCapacity];
  int CertLength = 0;
  KeyObject Key;
};

}  // namespace zv
