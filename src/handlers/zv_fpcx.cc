#include "handlers/zv_fpcx.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "codecs/mx_registry.h"
#include "framework/field_rules.h"
#include "framework/param_messages.h"
#include "framework/response_writer.h"
#include "util/text/convert.h"
#include "util/text/crt.h"

namespace zv {

namespace {
constexpr int kModeNumbers = 0;
constexpr int kModeDates = 1;
constexpr int kModeNotUploaded = 0x21;

bool AllDigits(const std::string& text) {
  return IsDigits(text.c_str(), static_cast<int>(text.size())) && (text.empty() || text[0] != '-');
}

std::string Hex8(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}
}  // namespace

ZV_Fpcx::ZV_Fpcx() { SetSuccess(); }

int64_t ZV_Fpcx::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"nsrsbh", &nsrsbh}, {"sksbbh", &sksbbh}, {"sksbkl", &sksbkl},
                        {"fplxdm", &fplxdm}, {"cxfs", &cxfs}, {"cxtj", &cxtj}, {"cxlx", &cxlx}});
  CxfsValue = CrtAtoi(cxfs.c_str());
  CxlxValue = CrtAtoi(cxlx.c_str());
  return 0;
}

int64_t ZV_Fpcx::Validate() {
  if (ValidateCommonFields(nsrsbh, sksbbh, sksbkl, fplxdm) != 0) return ErrorCode;
  if (CxfsValue < 0 || CxfsValue > 2) return SetParamError(kParamQueryMethod);
  if (CxfsValue == 1 && cxtj.size() != 16) return SetParamError(kParamQueryCondition);
  // The raw text is offered only for the number-range query.
  if (CxlxValue == 1 && CxfsValue != 0) return SetParamError(kParamQueryType);
  return 0;
}

// fpdm (12, or 10 widened to 12), first and last number (8 each): fpdm + first + count.
int64_t ZV_Fpcx::NumberRangeCondition(std::string* condition) {
  if (cxtj.size() != 28 && cxtj.size() != 26) return SetParamError(kParamQueryCondition);
  const size_t codeLength = cxtj.size() - 16;
  const std::string fpdm = Number10To12(cxtj.substr(0, codeLength));
  const std::string first = cxtj.substr(codeLength, 8);
  const std::string last = cxtj.substr(codeLength + 8, 8);
  // Digits only: anything else would reach the device's condition as it stands.
  if (!AllDigits(cxtj)) return SetParamError(kParamQueryCondition);
  if (first > last) return SetParamError(kParamNumberRangeOrder);
  const unsigned count = static_cast<unsigned>(CrtAtoi(last.c_str()) - CrtAtoi(first.c_str()) + 1);
  *condition = fpdm + first + Hex8(count);
  return 0;
}

int64_t ZV_Fpcx::BuildCondition(int* mode, std::string* condition) {
  if (CxfsValue == 0) {
    *mode = kModeNumbers;
    return NumberRangeCondition(condition);
  }
  if (CxfsValue == 1) {
    if (cxtj.substr(0, 8) > cxtj.substr(8)) return SetParamError(kParamDateRangeOrder);
    *mode = kModeDates;
    *condition = cxtj;
    return 0;
  }
  unsigned count = 0;
  if (cxtj == "0") {
    if (!Device.QueryUnuploadedCount(&count)) return CopyDeviceError();
  } else {
    count = static_cast<unsigned>(CrtAtoi(cxtj.c_str()));
  }
  *mode = kModeNotUploaded;
  *condition = Hex8(count);
  return 0;
}

// The device's answer copied out once; its own copy goes back to it on every path.
int64_t ZV_Fpcx::FetchResult(int mode, const std::string& condition, std::string* text) {
  if (!Device.QueryInvoText(mode, condition, &ResultLength)) return CopyDeviceError();
  Device.FetchQueryResult(text);
  return 0;
}

// One codec serves every record, renewed before each to what a fresh codec holds: a codec
// merely reset keeps the texts of the record before in the fields a shorter record (blank
// paper) does not carry, and they would show in its group. The next record starts where the
// codec stopped reading; each group is written straight after the one before.
int64_t ZV_Fpcx::DecodeRecords(const std::string& text) {
  std::unique_ptr<ZV_MxFunction> codec;
  for (size_t at = 0; at < text.size();) {
    if (codec == nullptr || !codec->RenewForRecord()) codec.reset(CreateMxFunction(fplxdm.c_str()));
    if (!codec) return SetParamError(kParamUnknownInvoiceType);
    codec->CodeDigits = Device.CodeDigits;
    codec->NumberDigits = Device.NumberDigits;
    if (codec->ParseDeviceInvoice(text.c_str() + at) != 0) return CopyCodecError(*codec);
    codec->Xh = RecordCount + 1;
    if (codec->BuildGroupXml(GroupTexts.Block()) != 0) return CopyCodecError(*codec);
    ++RecordCount;  // its group is in the list
    if (codec->RecordLength <= 0) break;  // a codec that read nothing would never move on
    at += static_cast<size_t>(codec->RecordLength);
  }
  return 0;
}

int64_t ZV_Fpcx::Execute() {
  if (OpenAndCheckPin(sksbkl.c_str(), false) != 0 || CompareDeviceNumber(sksbbh) != 0 ||
      CompareTaxNumber(nsrsbh) != 0 || SelectInvoiceType(fplxdm) != 0)
    return ErrorCode;
  int mode = 0;
  std::string condition, text;
  if (BuildCondition(&mode, &condition) != 0 || FetchResult(mode, condition, &text) != 0) return ErrorCode;
  if (CxlxValue == 1) {
    ResultText = std::move(text);
    Device.CloseApp();
    return 0;
  }
  RecordCount = 0;
  if (CxfsValue == 2) {
    // The not-uploaded answer ends in its batch trailer, which belongs to no record. It is the
    // trailer FPSC answers as wsclsh, as wide as the selected type's digit counts make it: 56
    // characters for 12-digit codes and 8-digit numbers, never a fixed 56 that would cut into
    // the last record of a type with shorter ones.
    const size_t trailer = BatchTrailerWidth();
    if (text.size() < trailer) {
      Device.SetOperationError(kOpQueryText);
      return CopyDeviceError();
    }
    text.resize(text.size() - trailer);
  }
  if (DecodeRecords(text) != 0) return ErrorCode;
  Device.CloseApp();
  return 0;
}

void ZV_Fpcx::BuildOutput(ResponseWriter& out) {
  out.Add("fplxdm", fplxdm);
  if (CxlxValue == 1) out.Add("fpmx", ResultText);
  out.AddOutcome();
  // Unlike other responses, the list follows returnmsg.
  if (ErrorCode == 0 && CxlxValue != 1) {
    XmlDocument& doc = out.Document();
    doc.AddElement("fpxx");
    doc.SetAttributeAt(doc.CurrentElement(), "count", std::to_string(RecordCount).c_str());
    doc.EnterElement();
    // The groups stay in their blocks; the document writes them from there.
    doc.AddXmlFragmentInPlace(GroupTexts);
    doc.LeaveElement();
  }
}

}  // namespace zv
