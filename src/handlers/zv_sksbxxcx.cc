#include "handlers/zv_sksbxxcx.h"

#include "framework/field_rules.h"
#include "framework/param_messages.h"
#include "framework/response_writer.h"
#include "util/text/convert.h"

namespace zv {

ZV_Sksbxxcx::ZV_Sksbxxcx() { SetSuccess(); }

int64_t ZV_Sksbxxcx::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"sksbkl", &sksbkl}});
  return 0;
}

// Unlike the shared rule, an empty PIN is valid: it asks for the device number only.
int64_t ZV_Sksbxxcx::Validate() { return sksbkl.size() > 8 ? SetParamError(kParamPinLength) : 0; }

int64_t ZV_Sksbxxcx::Execute() {
  OpenOnly = sksbkl.empty();
  OpenAndCheckPin(sksbkl.c_str(), OpenOnly);
  if (OpenOnly) {
    // Whatever the open gave, the answer is success with the device number, if any.
    Device.DeviceErrorCode = 0;
    SetSuccess();
    Device.CloseApp();
    return 0;
  }
  if (Device.DeviceErrorCode != 0) return CopyDeviceError();
  if (ReadQualification() != 0) return ErrorCode;
  Device.QueryInvoTypes();
  if (Device.DeviceErrorCode != 0) return CopyDeviceError();
  Device.CloseApp();
  return 0;
}

// The part-1 reading of management data item 2: a length byte at characters 6-7, then the text.
int64_t ZV_Sksbxxcx::ReadQualification() {
  std::string text;
  if (!Device.ReadManageData(2, &text)) return CopyDeviceError();
  // The length byte is read as its two characters stand: trimming first would turn "1 " into 1.
  const int length = static_cast<int>(HexToUInt64(text.size() > 6 ? text.c_str() + 6 : "", 2));
  QualificationText = MidTrimmed(text.c_str(), 8, 2 * length);
  return 0;
}

void ZV_Sksbxxcx::BuildOutput(ResponseWriter& out) {
  if (ErrorCode == 0 && OpenOnly) {
    out.Add("sksbbh", Device.sksbbh);
  } else if (ErrorCode == 0) {
    // The qualification values stand in the text as they are; one that begins past its end is empty.
    auto part = [this](size_t start, size_t count) {
      return start < QualificationText.size() ? QualificationText.substr(start, count) : std::string();
    };
    out.Add("sksbbh", Device.sksbbh);
    out.Add("nsrsbh", Device.nsrsbh);
    out.Add("nsrmc", Device.nsrmc);
    out.Add("swjgdm", Device.swjgdm);
    out.Add("swjgmc", Device.swjgmc);
    out.Add("fplxdm", Device.InvoTypeList);
    out.Add("dqsz", Device.ClockDate + Device.ClockTime);
    out.Add("djsj", Device.djsj);
    out.Add("bbh", Device.bbh);
    out.Add("kpjh", Device.kpjh);
    out.Add("qylx", Device.qylx);
    out.Add("djxh", Device.djxh);
    out.Add("kpbz", Device.kpbz);
    out.Add("tdqy", part(0, 2));
    out.Add("ncpqy", part(2, 2));
    out.Add("dxqy", part(4, 2));
    out.Add("xgmkjzpbs", part(6, 2));
    out.Add("esjdcbz", part(8, 2));
    out.Add("cpybs", part(10, 2));
    out.Add("cpybsyxq", part(12, 16));
    out.Add("cpybmdbs", part(28, 2));
    out.Add("cpybmdbsyxq", part(30, 16));
    out.Add("xtqy", part(46, 2));
    out.Add("hydm", "");
    out.Add("hymc", "");
  }
}

}  // namespace zv
