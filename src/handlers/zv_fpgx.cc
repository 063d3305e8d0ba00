#include "handlers/zv_fpgx.h"

#include "framework/field_rules.h"
#include "framework/param_messages.h"
#include "util/text/crt.h"

namespace zv {

ZV_Fpgx::ZV_Fpgx() { SetSuccess(); }

int64_t ZV_Fpgx::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"nsrsbh", &nsrsbh}, {"sksbbh", &sksbbh}, {"sksbkl", &sksbkl},
                        {"fplxdm", &fplxdm}, {"czlx", &czlx}, {"scqrbw", &scqrbw}});
  CzlxValue = CrtAtoi(czlx.c_str());
  return 0;
}

int64_t ZV_Fpgx::Validate() {
  if (ValidateCommonFields(nsrsbh, sksbbh, sksbkl, fplxdm) != 0) return ErrorCode;
  if (CzlxValue != 0 && CzlxValue != 1) return SetParamError(kParamOperationType);
  return 0;
}

int64_t ZV_Fpgx::Execute() {
  if (OpenAndCheckPin(sksbkl.c_str(), false) != 0 || CompareDeviceNumber(sksbbh) != 0 ||
      CompareTaxNumber(nsrsbh) != 0 || SelectInvoiceType(fplxdm) != 0)
    return ErrorCode;
  // czlx 0 confirms the batch (flag 1); czlx 1 withdraws it (flag 0).
  if (!Device.UpdateUploadInfo(CzlxValue == 0 ? 1 : 0, scqrbw)) return CopyDeviceError();
  Device.CloseApp();
  return 0;
}

}  // namespace zv
