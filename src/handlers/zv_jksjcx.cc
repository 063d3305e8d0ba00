#include "handlers/zv_jksjcx.h"

#include "framework/field_rules.h"
#include "framework/response_writer.h"

namespace zv {

ZV_Jksjcx::ZV_Jksjcx() { SetSuccess(); }

int64_t ZV_Jksjcx::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"nsrsbh", &nsrsbh}, {"sksbbh", &sksbbh}, {"sksbkl", &sksbkl},
                        {"fplxdm", &fplxdm}});
  return 0;
}

// The shared rules, with the PIN tested first.
int64_t ZV_Jksjcx::Validate() {
  // The first rule broken decides the answer: with both a bad PIN and a bad tax number, the PIN's
  // code is returned.
  if (const int64_t code = CheckSksbkl(sksbkl)) return SetParamError(code);
  if (const int64_t code = CheckSksbbh(sksbbh)) return SetParamError(code);
  if (const int64_t code = CheckNsrsbh(nsrsbh)) return SetParamError(code);
  if (const int64_t code = CheckFplxdm(fplxdm)) return SetParamError(code);
  return 0;
}

int64_t ZV_Jksjcx::Execute() {
  if (OpenAndCheckPin(sksbkl.c_str(), false) != 0 || CompareDeviceNumber(sksbbh) != 0 ||
      CompareTaxNumber(nsrsbh) != 0 || SelectInvoiceType(fplxdm) != 0)
    return ErrorCode;
  if (!Device.ReadMonitorInfo(&monitor)) return CopyDeviceError();
  if (!Device.ReadLastDeclareDates()) return CopyDeviceError();
  monitor.zxbsrq = Device.LastDeclare[0];
  monitor.zxbssj = Device.LastDeclare[1];
  monitor.zxhssj = Device.LastDeclare[2];
  if (!Device.ReadPlatformInfo(&ptlx, &ptxh)) return CopyDeviceError();
  Device.CloseApp();
  return 0;
}

void ZV_Jksjcx::BuildOutput(ResponseWriter& out) {
  if (ErrorCode == 0) {
    const MonitorInfo& m = monitor;
    const std::pair<const char*, const std::string*> fields[] = {
        {"fplxdm", &fplxdm},         {"kpqysj", &m.kpqysj},       {"kpjzsj", &m.kpjzsj},
        {"bsqsrq", &m.bsqsrq},       {"bszzrq", &m.bszzrq},       {"dzkpxe", &m.dzkpxe},
        {"zsljxe", &m.zsljxe},       {"fsljxe", &m.fsljxe},       {"fpljzsxz", &m.fpljzsxz},
        {"zsfpljzsxz", &m.zsfpljzsxz}, {"fsfpljzsxz", &m.fsfpljzsxz}, {"scjzrq", &m.scjzrq},
        {"lxkpsc", &m.lxkpsc},       {"lxkpzs", &m.lxkpzs},       {"lxzsljje", &m.lxzsljje},
        {"lxfsljje", &m.lxfsljje},   {"zxbsrq", &m.zxbsrq},       {"zxbssj", &m.zxbssj},
        {"zxhssj", &m.zxhssj},       {"ptlx", &ptlx},             {"ptxh", &ptxh},
    };
    for (const auto& field : fields) out.Add(field.first, *field.second);
  }
}

}  // namespace zv
