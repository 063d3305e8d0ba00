// The request-validation messages: the text of code kParamBase + i is entry i.
#pragma once
#include <cstdint>

namespace zv {

constexpr int64_t kParamBase = 0x1000000;
constexpr int kParamMessageCount = 46;

// The request-validation codes, each named for what its check rejects. Entry 0x27 has no text
// and no name.
enum ParamCode : int64_t {
  kParamSuccess = kParamBase,
  kParamPinLength = kParamBase + 0x01,
  kParamAppNotDigits = kParamBase + 0x02,
  kParamAppNumber = kParamBase + 0x03,
  kParamTaxNumber = kParamBase + 0x04,
  kParamInvoiceType = kParamBase + 0x05,
  kParamDeviceNumberMismatch = kParamBase + 0x06,
  kParamTaxNumberMismatch = kParamBase + 0x07,
  kParamDeviceNumber = kParamBase + 0x08,
  kParamReportDiskNumber = kParamBase + 0x09,
  // The text of kParamOperationType again; no check raises this one.
  kParamOperationTypeFirst = kParamBase + 0x0A,
  kParamQueryMethod = kParamBase + 0x0B,
  kParamQueryType = kParamBase + 0x0C,
  kParamQueryCondition = kParamBase + 0x0D,
  kParamSimpleDeviceDateQuery = kParamBase + 0x0E,
  kParamNumberRangeOrder = kParamBase + 0x0F,
  kParamSimpleDeviceOneInvoice = kParamBase + 0x10,
  kParamDateRangeOrder = kParamBase + 0x11,
  kParamUnknownInvoiceType = kParamBase + 0x12,
  kParamSimpleDeviceOnly = kParamBase + 0x13,
  kParamVoidCount = kParamBase + 0x14,
  kParamInvoiceCode = kParamBase + 0x15,
  kParamInvoiceNumber = kParamBase + 0x16,
  kParamOriginalVoided = kParamBase + 0x17,
  kParamOriginalBlank = kParamBase + 0x18,
  kParamOriginalState = kParamBase + 0x19,
  kParamOriginalNotOnDevice = kParamBase + 0x1A,
  kParamPastIssueDeadline = kParamBase + 0x1B,
  kParamBeforeStartTime = kParamBase + 0x1C,
  kParamTypeCannotVoid = kParamBase + 0x1D,
  kParamOilSpecialNoVoid = kParamBase + 0x1E,
  kParamOilVoidState = kParamBase + 0x1F,
  kParamOilStockOperation = kParamBase + 0x20,
  kParamDownloading = kParamBase + 0x21,
  kParamReturning = kParamBase + 0x22,
  kParamIssuing = kParamBase + 0x23,
  kParamNotOilEnterprise = kParamBase + 0x24,
  kParamOilPeriod = kParamBase + 0x25,
  kParamStockShort = kParamBase + 0x26,
  kParamBeforeReportDate = kParamBase + 0x28,
  kParamSectionsFull = kParamBase + 0x29,
  kParamOperationType = kParamBase + 0x2A,  // czlx
  kParamSourceData = kParamBase + 0x2B,
  kParamFilePath = kParamBase + 0x2C,
  kParamFileFailed = kParamBase + 0x2D,
};
static_assert(kParamFileFailed == kParamBase + kParamMessageCount - 1, "the last code has the last text");

// The text of a request-validation code; an empty text outside the table.
const char* ParamMessage(int64_t code);

}  // namespace zv
