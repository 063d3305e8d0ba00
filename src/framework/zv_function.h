// The base of every business handler: the four operations that serve one request, its outcome
// (code and message) and the request's device access object.
#pragma once
#include <cstdint>
#include <string>

namespace zv {

class XmlDocument;

class ZV_Function {
 public:
  ZV_Function();
  virtual ~ZV_Function();
  ZV_Function(const ZV_Function&) = delete;
  ZV_Function& operator=(const ZV_Function&) = delete;

  virtual int64_t ParseInput(XmlDocument& doc) = 0;
  virtual int64_t Validate() = 0;
  virtual int64_t Execute() = 0;
  virtual void BuildOutput(std::string& response) = 0;

  static constexpr int kOilCodeRows = 30;
  static constexpr int kOilCodeCount = 21;
  char OilCodes[kOilCodeRows][30];
  int64_t ErrorCode;  // left as the creator's zero fill left it
  std::string ErrorMsg;
};

}  // namespace zv
