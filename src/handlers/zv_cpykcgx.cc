#include "handlers/zv_cpykcgx.h"

#include "framework/field_rules.h"

namespace zv {

ZV_Cpykcgx::ZV_Cpykcgx() { SetSuccess(); }

int64_t ZV_Cpykcgx::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"sksbbh", &sksbbh}, {"sksbkl", &sksbkl}, {"cpykcmw", &cpykcmw}});
  return 0;
}

int64_t ZV_Cpykcgx::Validate() { return ValidateDeviceAndPin(sksbbh, sksbkl); }

int64_t ZV_Cpykcgx::Execute() {
  if (OpenAndCheckPin(sksbkl.c_str(), false) != 0 || CompareDeviceNumber(sksbbh) != 0)
    return ErrorCode;
  if (!Device.UpdateStockInfo(cpykcmw)) return CopyDeviceError();
  Device.CloseApp();
  return 0;
}

}  // namespace zv
