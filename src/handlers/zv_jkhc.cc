#include "handlers/zv_jkhc.h"

#include "framework/field_rules.h"

namespace zv {

ZV_Jkhc::ZV_Jkhc() { SetSuccess(); }

int64_t ZV_Jkhc::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"nsrsbh", &nsrsbh}, {"sksbbh", &sksbbh}, {"sksbkl", &sksbkl},
                        {"fplxdm", &fplxdm}, {"fpjkmw", &fpjkmw}});
  return 0;
}

int64_t ZV_Jkhc::Validate() { return ValidateCommonFields(nsrsbh, sksbbh, sksbkl, fplxdm); }

int64_t ZV_Jkhc::Execute() {
  if (OpenAndCheckPin(sksbkl.c_str(), false) != 0 || CompareDeviceNumber(sksbbh) != 0 ||
      CompareTaxNumber(nsrsbh) != 0)
    return ErrorCode;
  if (!Device.SendManageData(fpjkmw)) return CopyDeviceError();
  Device.CloseApp();
  return 0;
}

}  // namespace zv
