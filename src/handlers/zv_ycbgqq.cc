#include "handlers/zv_ycbgqq.h"

#include "framework/field_rules.h"
#include "framework/response_writer.h"

namespace zv {

ZV_Ycbgqq::ZV_Ycbgqq() { SetSuccess(); }

int64_t ZV_Ycbgqq::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"nsrsbh", &nsrsbh}, {"sksbbh", &sksbbh}, {"sksbkl", &sksbkl},
                        {"serverRand", &serverRand}, {"bglx", &bglx}});
  return 0;
}

int64_t ZV_Ycbgqq::Validate() {
  // The braced list runs all three checks before the loop starts; the first non-zero code in list
  // order is the one reported. serverRand and bglx are not checked here.
  for (int64_t code : {CheckNsrsbh(nsrsbh), CheckSksbbh(sksbbh), CheckSksbkl(sksbkl)})
    if (code != 0) return SetParamError(code);
  return 0;
}

// No ZV_CloseApp: YCBGXP continues in this session.
int64_t ZV_Ycbgqq::Execute() {
  if (OpenAndCheckPin(sksbkl.c_str(), false) != 0 || CompareDeviceNumber(sksbbh) != 0 ||
      CompareTaxNumber(nsrsbh) != 0)
    return ErrorCode;
  if (!Device.ReadDispersionFactor(&clientRand)) return CopyDeviceError();
  if (!Device.GenerateInsideAuth(serverRand, &clientAuthMw)) return CopyDeviceError();
  return 0;
}

void ZV_Ycbgqq::BuildOutput(ResponseWriter& out) {
  if (ErrorCode == 0) {
    out.Add("clientRand", clientRand);
    out.Add("clientAuthMw", clientAuthMw);
  }
}

}  // namespace zv
