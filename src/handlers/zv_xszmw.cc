#include "handlers/zv_xszmw.h"

#include "framework/field_rules.h"

namespace zv {

ZV_Xszmw::ZV_Xszmw() { SetSuccess(); }

int64_t ZV_Xszmw::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"szmw", &szmw}});
  return 0;
}

// The device takes the ciphertext without an open session or a PIN; it alone judges the text,
// an empty one included.
int64_t ZV_Xszmw::Execute() {
  if (!Device.SetClock(szmw)) return CopyDeviceError();
  Device.CloseApp();
  return 0;
}

}  // namespace zv
