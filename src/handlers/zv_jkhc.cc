#include "handlers/zv_jkhc.h"

#include "device/device_api.h"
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
  std::string data = fpjkmw;  // the library takes a writable text
  // The third argument is an empty text the call does not read; it gets the I/O buffer so that
  // a device writing an answer into it writes into room made for one.
  Device.IoBuffer[0] = '\0';
  const int result = DeviceLibrary().SendManageData(2, &data[0], Device.IoBuffer);
  if (result != 0) {
    Device.SetDeviceError(result, kOpSendManage);
    return CopyDeviceError();
  }
  DeviceLibrary().CloseApp();
  return 0;
}

}  // namespace zv
