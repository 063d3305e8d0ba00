// The base of every business handler: the four operations that serve one request, its outcome
// (code and message) and the request's device access object.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "device/czovoxx.h"

namespace zv {

class ResponseWriter;
class XmlDocument;
class ZV_MxFunction;
struct HandlerEntry;

class ZV_Function {
 public:
  ZV_Function();
  virtual ~ZV_Function();
  ZV_Function(const ZV_Function&) = delete;
  ZV_Function& operator=(const ZV_Function&) = delete;

  virtual int64_t ParseInput(XmlDocument& doc) = 0;
  virtual int64_t Validate() = 0;
  virtual int64_t Execute() = 0;
  // The handler's fields of its response, in their order; returncode and returnmsg follow them
  // unless the handler places them itself (ResponseWriter::AddOutcome).
  virtual void BuildOutput(ResponseWriter& out) = 0;

  // The whole response around BuildOutput's fields, under the code and comment of the handler's
  // table entry, in one NUL-terminated block of the C heap that the caller frees; null when it
  // cannot be had. The document is written there directly: answers run to megabytes.
  char* BuildResponseOnHeap();

  // The shared first step of the device work: open the application and, unless openOnly, read
  // the clock, check the PIN and read the taxpayer data. Stops at the first failure, whose code
  // and message it copies; the application stays open whatever the outcome.
  int64_t OpenAndCheckPin(const char* pin, bool openOnly);

  // The opening steps after OpenAndCheckPin: the request's numbers must equal the device's,
  // byte for byte; then the invoice type is selected. Each returns 0 or the code it set.
  int64_t CompareDeviceNumber(const std::string& sksbbh);
  int64_t CompareTaxNumber(const std::string& nsrsbh);
  int64_t SelectInvoiceType(const std::string& fplxdm);

  // An invoice code (already widened to 12 digits) and number go into device texts only when
  // they are digits of the selected type's lengths: a wrong length would shift every later
  // field. 0, or 0x1000015 / 0x1000016.
  int64_t CheckCodeAndNumber(const std::string& fpdm, const std::string& fphm);
  // The batch trailer that ends the answer of a not-uploaded query: first and last invoice code
  // and number at the selected type's digit counts, then the count and the serial (8 each).
  size_t BatchTrailerWidth() const;

  // The outcome of a fresh handler: 0 and the success text.
  void SetSuccess();
  // Copies the device's last failure into the outcome; returns its code.
  int64_t CopyDeviceError();
  // Copies a codec's failure into the outcome; returns its code.
  int64_t CopyCodecError(const ZV_MxFunction& codec);
  // Sets ErrorCode and ErrorMsg to a request-validation code and its text; returns the code.
  int64_t SetParamError(int64_t code);
  // The shared validators: the first failing rule decides.
  int64_t ValidateCommonFields(const std::string& nsrsbh, const std::string& sksbbh,
                               const std::string& sksbkl, const std::string& fplxdm);
  int64_t ValidateDeviceAndPin(const std::string& sksbbh, const std::string& sksbkl);
  int64_t ValidateTaxNoAndDevice(const std::string& nsrsbh, const std::string& sksbbh);

  static constexpr int kOilCodeRows = 30;
  static constexpr int kOilCodeCount = 21;
  char OilCodes[kOilCodeRows][30];
  int64_t ErrorCode = 0;
  std::string ErrorMsg;
  CZovoxx Device;
  // The table entry the handler was created from (CreateFunction): its response's code and
  // comment. Null for a handler made outside the table.
  const HandlerEntry* Entry = nullptr;
};

}  // namespace zv
