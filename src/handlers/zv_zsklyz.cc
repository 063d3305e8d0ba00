#include "handlers/zv_zsklyz.h"

#include "framework/field_rules.h"

namespace zv {

ZV_Zsklyz::ZV_Zsklyz() { SetSuccess(); }

int64_t ZV_Zsklyz::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"zssbmc", &zssbmc}, {"zskl", &zskl}});
  return 0;
}

// The outcome is the recorded device error, which the key access sets on every failure.
int64_t ZV_Zsklyz::Execute() {
  Device.VerifyCertPin(zskl);
  return Device.DeviceErrorCode != 0 ? CopyDeviceError() : 0;
}

}  // namespace zv
