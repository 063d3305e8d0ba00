#include "handlers/zv_fpqmyq.h"

#include <memory>
#include <vector>

#include "codecs/mx_function.h"
#include "codecs/mx_registry.h"
#include "framework/field_rules.h"
#include "framework/param_messages.h"
#include "framework/response_writer.h"
#include "util/text/convert.h"
#include "util/text/crt.h"
#include "util/log/log.h"

namespace zv {

namespace {
constexpr int kQueryByNumber = 0;       // from a code and a first number, so many invoices
constexpr char kOneInvoice[] = "00000001";  // the count 1 as "%08x"
}  // namespace

ZV_Fpqmyq::ZV_Fpqmyq() { SetSuccess(); }

int64_t ZV_Fpqmyq::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"nsrsbh", &nsrsbh}, {"sksbbh", &sksbbh}, {"sksbkl", &sksbkl},
                        {"certpwd", &certpwd}, {"fplxdm", &fplxdm}, {"fpdm", &fpdm},
                        {"fphm", &fphm}, {"czlx", &czlx}});
  fpdm = Number10To12(fpdm);
  CzlxValue = CrtAtoi(czlx.c_str());
  return 0;
}

int64_t ZV_Fpqmyq::Validate() { return ValidateCommonFields(nsrsbh, sksbbh, sksbkl, fplxdm); }

int64_t ZV_Fpqmyq::Execute() {
  if (OpenAndCheckPin(sksbkl.c_str(), false) != 0 || CompareDeviceNumber(sksbbh) != 0 ||
      CompareTaxNumber(nsrsbh) != 0 || SelectInvoiceType(fplxdm) != 0)
    return ErrorCode;
  // The query text names the invoice by fixed-width digit fields of the selected type.
  if (CheckCodeAndNumber(fpdm, fphm) != 0) return ErrorCode;
  std::string record;
  if (ReadInvoiceRecord(&record) != 0) return ErrorCode;
  const std::unique_ptr<ZV_MxFunction> codec(CreateMxFunction(fplxdm.c_str()));
  if (!codec) return SetParamError(kParamUnknownInvoiceType);
  codec->CodeDigits = Device.CodeDigits;
  codec->NumberDigits = Device.NumberDigits;
  if (codec->ParseDeviceInvoice(record.c_str()) != 0) return CopyCodecError(*codec);
  if (SignOrVerify(*codec) != 0) return ErrorCode;
  Device.CloseApp();
  return 0;
}

// The device's record of the invoice, copied out of the device library's result, which is
// given back at once.
int64_t ZV_Fpqmyq::ReadInvoiceRecord(std::string* record) {
  int length = 0;
  // A 12-character code and an 8-character number give a 28-character query text, its last 8
  // asking for one invoice.
  if (!Device.QueryInvoText(kQueryByNumber, fpdm + fphm + kOneInvoice, &length))
    return CopyDeviceError();
  // The extra zeroed byte leaves room for the end of the text and keeps the buffer non-empty: a
  // length of 100 gives 101 bytes, a length of 0 or less gives one.
  std::vector<char> buffer(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
  Device.FetchQueryResult(buffer.data(), buffer.size());
  record->assign(buffer.data());
  return 0;
}

int64_t ZV_Fpqmyq::CopyCodecError(const ZV_MxFunction& codec) {
  ErrorCode = codec.ErrorCode;
  ErrorMsg = codec.ErrorMsg;
  return ErrorCode;
}

int64_t ZV_Fpqmyq::SignOrVerify(ZV_MxFunction& codec) {
  std::string text;
  if (codec.BuildSignData(text) != 0) return CopyCodecError(codec);
  LogScrambled("签名数据:", text.c_str());
  if (CzlxValue == 0) {
    if (!Device.SignByCert(certpwd, text)) return CopyDeviceError();
    qmz = Device.Signature;
    // The device takes code, number, date and signature as one joined text, so the new signature
    // must exist before this call.
    if (!Device.SignInvo(codec.GetFpdm() + codec.GetFphm() + codec.GetKprq() + qmz))
      return CopyDeviceError();
    return 0;
  }
  // Filled before the check, but a failed verification sets ErrorCode and BuildOutput then leaves
  // qmz out.
  qmz = codec.GetQmz();
  if (!Device.VerifyByCert(text, qmz)) return CopyDeviceError();
  return 0;
}

void ZV_Fpqmyq::BuildOutput(ResponseWriter& out) {
  if (ErrorCode == 0) out.Add("qmz", qmz);
}

}  // namespace zv
