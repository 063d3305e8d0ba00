#include "handlers/zv_zsklxg.h"

#include "framework/field_rules.h"

namespace zv {

ZV_Zsklxg::ZV_Zsklxg() { SetSuccess(); }

int64_t ZV_Zsklxg::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"zssbmc", &zssbmc}, {"yzskl", &yzskl}, {"xzskl", &xzskl}});
  return 0;
}

// The key judges both PINs.
int64_t ZV_Zsklxg::Execute() {
  // The outcome is taken from DeviceErrorCode, not from a return value; zssbmc plays no part.
  Device.ChangeCertPin(yzskl, xzskl);
  return Device.DeviceErrorCode != 0 ? CopyDeviceError() : 0;
}

}  // namespace zv
