#include "handlers/zv_klbg.h"

#include "framework/field_rules.h"

namespace zv {

ZV_Klbg::ZV_Klbg() { SetSuccess(); }

int64_t ZV_Klbg::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"nsrsbh", &nsrsbh}, {"sksbbh", &sksbbh}, {"ykl", &ykl}, {"xkl", &xkl}});
  return 0;
}

// The new PIN follows the rule every request applies to its PIN: a device that took an empty
// or a longer one would be locked to every later request. The old PIN is the device's to judge.
int64_t ZV_Klbg::Validate() {
  if (ValidateTaxNoAndDevice(nsrsbh, sksbbh) != 0) return ErrorCode;
  const int64_t code = CheckSksbkl(xkl);
  return code ? SetParamError(code) : 0;
}

int64_t ZV_Klbg::Execute() {
  // The old PIN is checked by the open sequence, so a wrong one never reaches the change.
  if (OpenAndCheckPin(ykl.c_str(), false) != 0 || CompareDeviceNumber(sksbbh) != 0 ||
      CompareTaxNumber(nsrsbh) != 0)
    return ErrorCode;
  if (!Device.ModifyPin(ykl, xkl)) return CopyDeviceError();
  Device.CloseApp();
  return 0;
}

}  // namespace zv
