#include "handlers/zv_hzsjcx.h"

#include "framework/field_rules.h"
#include "framework/response_writer.h"

namespace zv {

ZV_Hzsjcx::ZV_Hzsjcx() { SetSuccess(); }

int64_t ZV_Hzsjcx::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"nsrsbh", &nsrsbh}, {"sksbbh", &sksbbh}, {"sksbkl", &sksbkl},
                        {"fplxdm", &fplxdm}});
  return 0;
}

int64_t ZV_Hzsjcx::Validate() { return ValidateCommonFields(nsrsbh, sksbbh, sksbkl, fplxdm); }

int64_t ZV_Hzsjcx::Execute() {
  if (OpenAndCheckPin(sksbkl.c_str(), false) != 0 || CompareDeviceNumber(sksbbh) != 0 ||
      CompareTaxNumber(nsrsbh) != 0 || SelectInvoiceType(fplxdm) != 0)
    return ErrorCode;
  if (!Device.QuerySummary(&fphz)) return CopyDeviceError();
  if (!Device.ReadPeriodInfo(&period)) return CopyDeviceError();
  Device.CloseApp();
  return 0;
}

// The numbers answered are the request's own; by now they equal the device's.
void ZV_Hzsjcx::BuildOutput(ResponseWriter& out) {
  if (ErrorCode == 0) {
    out.Add("nsrsbh", nsrsbh);
    out.Add("sksbbh", sksbbh);
    out.Add("fplxdm", fplxdm);
    out.Add("sq", period.bsqsrq + period.bszzrq);
    out.Add("fphz", fphz);
  }
}

}  // namespace zv
