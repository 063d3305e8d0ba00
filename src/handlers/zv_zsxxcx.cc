#include "handlers/zv_zsxxcx.h"

#include "framework/field_rules.h"
#include "framework/param_messages.h"
#include "framework/response_writer.h"
#include "util/text/crt.h"

namespace zv {

ZV_Zsxxcx::ZV_Zsxxcx() { SetSuccess(); }

int64_t ZV_Zsxxcx::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"zssbmc", &zssbmc}, {"zskl", &zskl}, {"czlx", &czlx}});
  CzlxValue = CrtAtoi(czlx.c_str());
  return 0;
}

int64_t ZV_Zsxxcx::Validate() {
  return CzlxValue < 0 || CzlxValue > 7 ? SetParamError(kParamOperationType) : 0;
}

int64_t ZV_Zsxxcx::Execute() {
  Device.GetCertItem(CzlxValue, &zsxx);
  // Success is judged by the recorded device error, not by whether zsxx is empty.
  return Device.DeviceErrorCode != 0 ? CopyDeviceError() : 0;
}

void ZV_Zsxxcx::BuildOutput(ResponseWriter& out) {
  if (ErrorCode == 0) out.Add("zsxx", zsxx);
}

}  // namespace zv
