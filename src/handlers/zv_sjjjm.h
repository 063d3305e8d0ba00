// SJJJM: the request's data encrypted on the host under a fresh AES-128 key, the key, IV and
// SM3 digest of the ciphertext encrypted by the device, and both written to a file at the
// path the request names.
#pragma once
#include "framework/zv_function.h"

namespace zv {

class ZV_Sjjjm : public ZV_Function {
 public:
  ZV_Sjjjm();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override;
  int64_t Execute() override;
  void BuildOutput(ResponseWriter&) override {}  // no fields of its own

  std::string ysj;   // base64 in the request; Execute replaces it by the decoded bytes
  std::string wjlj;  // the file to write

 private:
  int64_t EncryptKeyOnDevice(const unsigned char block[64], std::string* deviceOutput);
  int64_t WriteDataFile(const std::string& image);
};

}  // namespace zv
