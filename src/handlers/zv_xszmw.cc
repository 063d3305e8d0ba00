#include "handlers/zv_xszmw.h"

#include "device/device_api.h"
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
  std::string cipher = szmw;  // the library takes a writable text
  const int result = DeviceLibrary().SetClock(2, &cipher[0]);
  if (result != 0) {
    Device.SetDeviceError(result, kOpSetClock);
    return CopyDeviceError();
  }
  DeviceLibrary().CloseApp();
  return 0;
}

}  // namespace zv
