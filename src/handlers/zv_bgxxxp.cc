#include "handlers/zv_bgxxxp.h"

#include "framework/field_rules.h"

namespace zv {

ZV_Bgxxxp::ZV_Bgxxxp() { SetSuccess(); }

int64_t ZV_Bgxxxp::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"nsrsbh", &nsrsbh}, {"sksbbh", &sksbbh}, {"sksbkl", &sksbkl},
                        {"fplxdm", &fplxdm}, {"bgxxmw", &bgxxmw}});
  return 0;
}

int64_t ZV_Bgxxxp::Validate() { return ValidateCommonFields(nsrsbh, sksbbh, sksbkl, fplxdm); }

int64_t ZV_Bgxxxp::Execute() {
  if (OpenAndCheckPin(sksbkl.c_str(), false) != 0 || CompareDeviceNumber(sksbbh) != 0 ||
      CompareTaxNumber(nsrsbh) != 0 || SelectInvoiceType(fplxdm) != 0)
    return ErrorCode;
  if (!Device.WriteManageData(bgxxmw)) return CopyDeviceError();
  Device.CloseApp();
  return 0;
}

}  // namespace zv
