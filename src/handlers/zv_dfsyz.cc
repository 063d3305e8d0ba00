#include "handlers/zv_dfsyz.h"

#include "framework/field_rules.h"
#include "framework/response_writer.h"

namespace zv {

ZV_Dfsyz::ZV_Dfsyz() { SetSuccess(); }

int64_t ZV_Dfsyz::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"nsrsbh", &nsrsbh}, {"sksbbh", &sksbbh}, {"sksbkl", &sksbkl}});
  return 0;
}

// The PIN has no length rule here: the device itself judges it at the open.
int64_t ZV_Dfsyz::Validate() { return ValidateTaxNoAndDevice(nsrsbh, sksbbh); }

int64_t ZV_Dfsyz::Execute() {
  if (OpenAndCheckPin(sksbkl.c_str(), false) != 0 || CompareDeviceNumber(sksbbh) != 0 ||
      CompareTaxNumber(nsrsbh) != 0)
    return ErrorCode;
  if (!Device.ReadDispersionFactor(&fsyz)) return CopyDeviceError();
  return 0;  // no CloseApp: the session the factor belongs to goes on
}

void ZV_Dfsyz::BuildOutput(ResponseWriter& out) {
  if (ErrorCode == 0) out.Add("fsyz", fsyz);
}

}  // namespace zv
