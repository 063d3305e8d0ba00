#include "handlers/zv_sksbsjdq.h"

#include "framework/field_rules.h"
#include "framework/response_writer.h"
#include "util/text/crt.h"

namespace zv {

ZV_Sksbsjdq::ZV_Sksbsjdq() { SetSuccess(); }

int64_t ZV_Sksbsjdq::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"sksbbh", &sksbbh}, {"sksbkl", &sksbkl}, {"sjlx", &sjlx}});
  SjlxValue = CrtAtoi(sjlx.c_str());
  return 0;
}

int64_t ZV_Sksbsjdq::Validate() { return ValidateDeviceAndPin(sksbbh, sksbkl); }

// The request names no taxpayer, so only the device number is compared.
int64_t ZV_Sksbsjdq::Execute() {
  if (OpenAndCheckPin(sksbkl.c_str(), false) != 0 || CompareDeviceNumber(sksbbh) != 0) return ErrorCode;
  const std::string command = SjlxValue == 1 ? CommonDataCommand(sksbbh) : std::string();
  if (!Device.ReadCommonData(command, &sj)) return CopyDeviceError();
  Device.CloseApp();
  return 0;
}

void ZV_Sksbsjdq::BuildOutput(ResponseWriter& out) {
  if (ErrorCode == 0) out.Add("sj", sj);
}

}  // namespace zv
