#include "framework/zv_function.h"

#include <cstring>

#include "codecs/mx_function.h"
#include "framework/field_rules.h"
#include "framework/param_messages.h"
#include "framework/response_writer.h"

namespace zv {

namespace {
// The refined-oil commodity codes; the approved-codes operation addresses them by row.
constexpr const char* kOilCodes[ZV_Function::kOilCodeCount] = {
    "1070101010100000000", "1070101010200000000", "1070101010300000000", "1070101010500000000",
    "1070101020100000000", "1070101020200000000", "1070101030100000000", "1070101030200000000",
    "1070101040100000000", "1070101040200000000", "1070101050100000000", "1070101050200000000",
    "1070101060100000000", "1070101070100000000", "1070101070200000000", "1070101010400000000",
    "1070101030400000000", "1070101040300000000", "1070101050300000000", "1070101070300000000",
    "1070101030300000000",
};
}  // namespace

ZV_Function::ZV_Function() {
  // Only 21 of the 30 rows get a code; the zero fill makes the other nine empty texts. A code of
  // 19 digits and its NUL fits the 30-byte row.
  std::memset(OilCodes, 0, sizeof OilCodes);
  for (int i = 0; i < kOilCodeCount; ++i) std::strcpy(OilCodes[i], kOilCodes[i]);
}

ZV_Function::~ZV_Function() = default;

int64_t ZV_Function::OpenAndCheckPin(const char* pin, bool openOnly) {
  Device.OpenApp();
  if (Device.DeviceErrorCode != 0) return CopyDeviceError();
  if (openOnly) return 0;
  Device.ReadClock();
  if (Device.DeviceErrorCode != 0) return CopyDeviceError();
  Device.CheckPin(pin);
  if (Device.DeviceErrorCode != 0) return CopyDeviceError();
  Device.ReadTaxpayerInfo();
  if (Device.DeviceErrorCode != 0) return CopyDeviceError();
  return 0;
}

char* ZV_Function::BuildResponseOnHeap() {
  ResponseWriter out(Entry, ErrorCode, ErrorMsg);
  BuildOutput(out);
  return out.TextOnHeap();
}

int64_t ZV_Function::CompareDeviceNumber(const std::string& sksbbh) {
  return sksbbh == Device.sksbbh ? 0 : SetParamError(kParamDeviceNumberMismatch);
}

int64_t ZV_Function::CompareTaxNumber(const std::string& nsrsbh) {
  return nsrsbh == Device.nsrsbh ? 0 : SetParamError(kParamTaxNumberMismatch);
}

int64_t ZV_Function::SelectInvoiceType(const std::string& fplxdm) {
  Device.SelectInvoType(fplxdm);
  return Device.DeviceErrorCode != 0 ? CopyDeviceError() : 0;
}

int64_t ZV_Function::CheckCodeAndNumber(const std::string& fpdm, const std::string& fphm) {
  // The widths belong to the selected type, so SelectInvoiceType must have succeeded first.
  const int64_t code = CheckInvoiceNumber(fpdm, fphm, Device.CodeDigits, Device.NumberDigits);
  return code != 0 ? SetParamError(code) : 0;
}

size_t ZV_Function::BatchTrailerWidth() const {
  return 2 * static_cast<size_t>(Device.CodeDigits + Device.NumberDigits) + 16;
}

void ZV_Function::SetSuccess() {
  ErrorCode = 0;
  ErrorMsg = ParamMessage(kParamSuccess);
}

int64_t ZV_Function::CopyDeviceError() {
  ErrorCode = Device.DeviceErrorCode;
  ErrorMsg = Device.DeviceErrorMsg;
  return ErrorCode;
}

int64_t ZV_Function::CopyCodecError(const ZV_MxFunction& codec) {
  ErrorCode = codec.ErrorCode;
  ErrorMsg = codec.ErrorMsg;
  return ErrorCode;
}

int64_t ZV_Function::SetParamError(int64_t code) {
  ErrorCode = code;
  ErrorMsg = ParamMessage(code);
  return code;
}

namespace {
// The first non-zero code of the rules, or 0.
int64_t FirstFailure(std::initializer_list<int64_t> codes) {
  for (int64_t code : codes)
    if (code != 0) return code;
  return 0;
}
}  // namespace

int64_t ZV_Function::ValidateCommonFields(const std::string& nsrsbh, const std::string& sksbbh,
                                          const std::string& sksbkl, const std::string& fplxdm) {
  // All four rules run before the choice, and list order decides: if both sksbbh and fplxdm are
  // bad, the code for sksbbh is reported.
  const int64_t code = FirstFailure({CheckNsrsbh(nsrsbh), CheckSksbbh(sksbbh), CheckSksbkl(sksbkl),
                                     CheckFplxdm(fplxdm)});
  return code ? SetParamError(code) : 0;
}

int64_t ZV_Function::ValidateDeviceAndPin(const std::string& sksbbh, const std::string& sksbkl) {
  // Serves requests that carry no taxpayer number or invoice type.
  const int64_t code = FirstFailure({CheckSksbbh(sksbbh), CheckSksbkl(sksbkl)});
  return code ? SetParamError(code) : 0;
}

int64_t ZV_Function::ValidateTaxNoAndDevice(const std::string& nsrsbh, const std::string& sksbbh) {
  // Leaves out the PIN rule, so a PIN of any length reaches the device.
  const int64_t code = FirstFailure({CheckNsrsbh(nsrsbh), CheckSksbbh(sksbbh)});
  return code ? SetParamError(code) : 0;
}

}  // namespace zv
