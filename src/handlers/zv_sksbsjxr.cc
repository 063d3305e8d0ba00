#include "handlers/zv_sksbsjxr.h"

#include "framework/field_rules.h"
#include "util/text/crt.h"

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
  if (!Device.WriteCommonData(sj)) return CopyDeviceError();
  Device.CloseApp();
  return 0;
}

}  // namespace zv
