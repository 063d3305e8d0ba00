#include "handlers/zv_fpzf.h"

#include <vector>

#include "codecs/mx_registry.h"
#include "device/device_records.h"
#include "framework/field_rules.h"
#include "framework/param_messages.h"
#include "framework/response_writer.h"
#include "util/text/convert.h"
#include "util/text/crt.h"

namespace zv {

ZV_Fpzf::ZV_Fpzf() { SetSuccess(); }

int64_t ZV_Fpzf::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"nsrsbh", &nsrsbh}, {"sksbbh", &sksbbh}, {"sksbkl", &sksbkl},
                        {"fplxdm", &fplxdm}, {"zflx", &zflx}, {"fpdm", &fpdm}, {"fphm", &fphm},
                        {"hjje", &hjje}, {"zfr", &zfr}});
  ZflxValue = CrtAtoi(zflx.c_str());
  // Converted once here, so that the queries, the codec and the response use the same form.
  fpdm = Number10To12(fpdm);
  return 0;
}

// The device date, compared as text, must lie within the invoicing period.
int64_t ZV_Fpzf::CheckPeriod() {
  MonitorInfo monitor;
  if (!Device.ReadMonitorInfo(&monitor)) return CopyDeviceError();
  if (Device.ClockDate > monitor.kpjzsj) return SetParamError(kParamPastIssueDeadline);
  if (Device.ClockDate < monitor.kpqysj.substr(0, 8)) return SetParamError(kParamBeforeStartTime);
  return 0;
}

// The state the device keeps for the invoice decides whether it may be voided.
int64_t ZV_Fpzf::CheckOriginalInvoice() {
  int state = 0;
  if (!Device.QueryInvoStatus(fpdm, fphm, &state)) return CopyDeviceError();
  if (state == 0 || state == 1) return 0;
  if (state >= 2 && state <= 4) return SetParamError(kParamOriginalVoided);
  if (state == 16) return SetParamError(kParamOriginalBlank);
  if (state == 17 || state == 18) return SetParamError(kParamOriginalNotOnDevice);
  return SetParamError(kParamOriginalState);
}

// Reads the issued invoice into the codec and lets it check that it may be voided.
int64_t ZV_Fpzf::PrepareIssuedInvoice() {
  if (CheckOriginalInvoice() != 0) return ErrorCode;
  int length = 0;
  if (!Device.QueryInvoText(0, fpdm + fphm + "00000001", &length)) return CopyDeviceError();
  std::vector<char> record(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
  Device.FetchQueryResult(record.data(), record.size());
  if (Codec->ParseDeviceInvoice(record.data()) != 0) return CopyCodecError(*Codec);
  Codec->SetZfrqZfr(zfrq, zfr);
  // The declare dates must be read before the next two steps use them: entry 1 goes into the
  // codec, entry 0 into the void check.
  if (!Device.ReadLastDeclareDates()) return CopyDeviceError();
  Codec->SetLastDeclareTime(Device.LastDeclare[1]);
  if (Codec->CheckBlankout(hjje, Device.LastDeclare[0]) != 0) return CopyCodecError(*Codec);
  return 0;
}

int64_t ZV_Fpzf::Blankout() {
  std::string data;
  if (Codec->BuildBlankoutData(data) != 0) return CopyCodecError(*Codec);
  return Device.BlankoutInvo(data) ? 0 : CopyDeviceError();
}

int64_t ZV_Fpzf::Execute() {
  // The taxpayer number is compared before the device number here.
  if (OpenAndCheckPin(sksbkl.c_str(), false) != 0 || CompareTaxNumber(nsrsbh) != 0 ||
      CompareDeviceNumber(sksbbh) != 0 || SelectInvoiceType(fplxdm) != 0)
    return ErrorCode;
  if (CheckCodeAndNumber(fpdm, fphm) != 0 || CheckPeriod() != 0) return ErrorCode;
  Codec.reset(CreateMxFunction(fplxdm.c_str()));
  if (!Codec) return SetParamError(kParamUnknownInvoiceType);
  Codec->CodeDigits = Device.CodeDigits;
  Codec->NumberDigits = Device.NumberDigits;
  zfrq = Device.ClockDate;
  if (ZflxValue == 0) {
    Codec->SetSksbbh(Device.sksbbh);
    Codec->SetFpdmFphm(fpdm, fphm);
    Codec->IsBlankVoid = true;
    Codec->SetZfrqZfr(zfrq, zfr);
  } else if (PrepareIssuedInvoice() != 0) {
    return ErrorCode;
  }
  if (Blankout() != 0) return ErrorCode;
  Device.CloseApp();
  return 0;
}

void ZV_Fpzf::BuildOutput(ResponseWriter& out) {
  if (ErrorCode == 0) {
    out.Add("fplxdm", fplxdm);
    out.Add("fpdm", fpdm);
    out.Add("fphm", fphm);
    out.Add("zfrq", zfrq);
  }
}

}  // namespace zv
