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

  // Sets ErrorCode and ErrorMsg to a request-validation code and its text; returns the code.
  int64_t SetParamError(int64_t code);
  // The shared validators: the first failing rule decides.
  int64_t ValidateCommonFields(const std::string& nsrsbh, const std::string& sksbbh,
                               const std::string& sksbkl, const std::string& fplxdm);
  int64_t ValidateDeviceAndPin(const std::string& sksbbh, const std::string& sksbkl);
  int64_t ValidateTaxNoAndDevice(const std::string& nsrsbh, const std::string& sksbbh);
  static int64_t NoOperation() { return 0; }

  static constexpr int kOilCodeRows = 30;
  static constexpr int kOilCodeCount = 21;
  char OilCodes[kOilCodeRows][30];
  int64_t ErrorCode;  // left as the creator's zero fill left it
  std::string ErrorMsg;
};

}  // namespace zv
