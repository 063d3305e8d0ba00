#include "handlers/zv_gpxxxp.h"

#include "framework/field_rules.h"

namespace zv {

ZV_Gpxxxp::ZV_Gpxxxp() { SetSuccess(); }

int64_t ZV_Gpxxxp::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"nsrsbh", &nsrsbh}, {"sksbbh", &sksbbh}, {"sksbkl", &sksbkl},
                        {"fplxdm", &fplxdm}, {"gpxxmw", &gpxxmw}});
  return 0;
}

int64_t ZV_Gpxxxp::Validate() { return ValidateCommonFields(nsrsbh, sksbbh, sksbkl, fplxdm); }

int64_t ZV_Gpxxxp::Execute() {
  if (OpenAndCheckPin(sksbkl.c_str(), false) != 0 || CompareDeviceNumber(sksbbh) != 0 ||
      CompareTaxNumber(nsrsbh) != 0 || SelectInvoiceType(fplxdm) != 0)
    return ErrorCode;
  if (!Device.WriteInvoSection(gpxxmw)) return CopyDeviceError();
  Device.CloseApp();
  return 0;
}

}  // namespace zv
