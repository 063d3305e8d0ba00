#include "handlers/zv_sksbsjxr.h"

#include "device/device_api.h"
#include "framework/field_rules.h"
#include "handlers/zv_sksbsjdq.h"
#include "util/crt.h"

namespace zv {

ZV_Sksbsjxr::ZV_Sksbsjxr() { SetSuccess(); }

// The data type comes before the data in the request, though the data is the older member.
int64_t ZV_Sksbsjxr::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"sksbbh", &sksbbh}, {"sksbkl", &sksbkl}, {"sjlx", &sjlx}, {"sj", &sj}});
  SjlxValue = CrtAtoi(sjlx.c_str());
  return 0;
}

int64_t ZV_Sksbsjxr::Validate() { return ValidateDeviceAndPin(sksbbh, sksbkl); }

int64_t ZV_Sksbsjxr::Execute() {
  if (OpenAndCheckPin(sksbkl.c_str(), false) != 0 || CompareDeviceNumber(sksbbh) != 0) return ErrorCode;
  if (SjlxValue == 1) sj = CommonDataCommand(sksbbh) + sj;
  std::string text = sj;  // the library takes a writable text
  const int result = DeviceLibrary().WriteCommonData(&text[0]);
  if (result != 0) {
    Device.SetDeviceError(result, kOpWriteCommon);
    return CopyDeviceError();
  }
  DeviceLibrary().CloseApp();
  return 0;
}

}  // namespace zv
