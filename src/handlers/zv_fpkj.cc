#include "handlers/zv_fpkj.h"

#include <cstdio>

#include "codecs/mx_registry.h"
#include "framework/field_rules.h"
#include "framework/param_messages.h"
#include "framework/response_writer.h"
#include "util/text/convert.h"
#include "util/text/crt.h"
#include "util/log/log.h"
#include "util/xml/xml_document.h"

namespace zv {

namespace {
// Roll and used-car invoices: the device puts a filler byte in front of their tax control code.
bool HasFillerBeforeSkm(const std::string& fplxdm) { return fplxdm == "025" || fplxdm == "006"; }
bool HasCheckCode(const std::string& fplxdm) { return fplxdm == "007" || fplxdm == "026"; }

// The device takes the record with its byte length in front and four zero bytes behind.
std::string FrameRecord(const std::string& record) {
  char length[16];
  std::snprintf(length, sizeof length, "%08x", static_cast<unsigned>(record.size() / 2));
  return length + record + "00000000";
}
}  // namespace

ZV_Fpkj::ZV_Fpkj() { SetSuccess(); }

ZV_Fpkj::~ZV_Fpkj() = default;

int64_t ZV_Fpkj::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"sksbbh", &sksbbh}, {"sksbkl", &sksbkl}, {"certpwd", &certpwd},
                        {"qmfs", &qmfs}, {"fplxdm", &fplxdm}});
  QmfsValue = CrtAtoi(qmfs.c_str());
  Codec.reset(CreateMxFunction(fplxdm.c_str()));
  if (!Codec) return SetParamError(kParamUnknownInvoiceType);
  // The codec searches on from fplxdm: the invoice's fields follow it in the request.
  if (Codec->ParseInputXml(doc) != 0) return CopyCodecError();
  xhdwsbh = Codec->GetXhdwsbh();
  doc.LeaveElement();
  return 0;
}

int64_t ZV_Fpkj::Validate() { return 0; }

int64_t ZV_Fpkj::Execute() {
  if (ErrorCode != 0) return ErrorCode;  // no codec, or the invoice could not be read
  if (OpenAndCheckPin(sksbkl.c_str(), false) != 0) return ErrorCode;
  if (QmfsValue != 1 && !Device.VerifyCertPin(certpwd)) return CopyDeviceError();
  // The seller named in the invoice must be the taxpayer of this device.
  if (CompareDeviceNumber(sksbbh) != 0 || CompareTaxNumber(xhdwsbh) != 0) return ErrorCode;
  if (PrepareInvoice() != 0 || CheckInvoiceNumbers() != 0 || IssueOnDevice() != 0) return ErrorCode;
  // With qmfs 1 the invoice stays unsigned and its qmz empty.
  if (QmfsValue != 1 && SignIssued() != 0) return ErrorCode;
  Device.CloseApp();
  return 0;
}

// The device's data into the invoice, dated by the device clock read at open; the type
// selected before the codec's own checks, the digit counts copied before the record is built.
int64_t ZV_Fpkj::PrepareInvoice() {
  Codec->SetKpjh(Device.kpjh);
  Codec->SetKprqKpsj(Device.ClockDate, Device.ClockTime);
  Codec->SetSwjg(Device.swjgmc, Device.swjgdm);
  if (SelectInvoiceType(fplxdm) != 0) return ErrorCode;
  if (Codec->CheckInvoice() != 0) return CopyCodecError();
  Codec->SetSksbbh(Device.sksbbh);
  Codec->CodeDigits = Device.CodeDigits;
  Codec->NumberDigits = Device.NumberDigits;
  return 0;
}

int64_t ZV_Fpkj::CopyCodecError() {
  ErrorCode = Codec->ErrorCode;
  ErrorMsg = Codec->ErrorMsg;
  return ErrorCode;
}

// The code and number (and, for a red invoice, those of the original) become fixed-width
// fields of the record, which the device reads by position.
int64_t ZV_Fpkj::CheckInvoiceNumbers() {
  if (CheckCodeAndNumber(Codec->fpdm, Codec->fphm) != 0) return ErrorCode;
  return Codec->KplxValue == 1 ? CheckCodeAndNumber(Codec->yfpdm, Codec->yfphm) : 0;
}

int64_t ZV_Fpkj::IssueOnDevice() {
  std::string record;
  if (Codec->BuildDeviceInvoice(record) != 0) return CopyCodecError();
  std::string answer;
  const unsigned char negative = Codec->KplxValue == 1 ? 1 : 0;
  if (!Device.MakeoutInvo(negative, FrameRecord(record), &answer)) return CopyDeviceError();
  return TakeTaxControlCode(answer);
}

// The answer is the tax control code, then the code, number, date and time of the invoice.
// An answer too short to hold them has no tax control code: the issuing call failed.
int64_t ZV_Fpkj::TakeTaxControlCode(const std::string& answer) {
  const int64_t trailer = int64_t{Device.CodeDigits} + Device.NumberDigits + 14;
  const int64_t filler = HasFillerBeforeSkm(fplxdm) ? 2 : 0;
  const int64_t length = static_cast<int64_t>(answer.size()) - trailer;
  if (Device.CodeDigits < 0 || Device.NumberDigits < 0 || length < filler) {
    Device.SetOperationError(kOpMakeout);
    return CopyDeviceError();
  }
  const std::string skm = answer.substr(static_cast<size_t>(filler), static_cast<size_t>(length - filler));
  Codec->SetSkm(skm);
  if (HasCheckCode(fplxdm)) jym = MakeCheckCode(skm);
  return 0;
}

int64_t ZV_Fpkj::SignIssued() {
  std::string text;
  if (Codec->BuildSignData(text) != 0) return CopyCodecError();
  LogScrambled("签名数据:", text.c_str());
  if (!Device.SignByCert(certpwd, text)) return CopyDeviceError();
  if (!Device.SignInvo(Codec->GetFpdm() + Codec->GetFphm() + Codec->GetKprq() + Device.Signature))
    return CopyDeviceError();
  Codec->SetQmz(Device.Signature);
  return 0;
}

void ZV_Fpkj::BuildOutput(ResponseWriter& out) {
  if (ErrorCode == 0 && Codec) {
    out.Add("fplxdm", fplxdm);
    out.Add("fpdm", Number12To10(Codec->GetFpdm()));
    out.Add("fphm", Codec->GetFphm());
    out.Add("kprq", Codec->GetKprq());
    out.Add("skm", Codec->GetSkm());
    if (!jym.empty()) out.Add("jym", jym);
    out.Add("qmz", Codec->GetQmz());
  }
}

}  // namespace zv
