#include "handlers/zv_tjxxcx.h"

#include "framework/field_rules.h"
#include "framework/param_messages.h"
#include "framework/response_writer.h"
#include "util/text/crt.h"

namespace zv {

ZV_Tjxxcx::ZV_Tjxxcx() { SetSuccess(); }

int64_t ZV_Tjxxcx::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"nsrsbh", &nsrsbh}, {"sksbbh", &sksbbh}, {"sksbkl", &sksbkl},
                        {"fplxdm", &fplxdm}, {"cxlx", &cxlx}});
  CxlxValue = CrtAtoi(cxlx.c_str());
  return 0;
}

int64_t ZV_Tjxxcx::Validate() {
  if (ValidateCommonFields(nsrsbh, sksbbh, sksbkl, fplxdm) != 0) return ErrorCode;
  if (CxlxValue != 0 && CxlxValue != 1) return SetParamError(kParamQueryType);
  return 0;
}

int64_t ZV_Tjxxcx::Execute() {
  if (OpenAndCheckPin(sksbkl.c_str(), false) != 0 || CompareDeviceNumber(sksbbh) != 0 ||
      CompareTaxNumber(nsrsbh) != 0 || SelectInvoiceType(fplxdm) != 0)
    return ErrorCode;
  if (!Device.QueryInvoStatistics(&Statistics, CxlxValue == 0)) return CopyDeviceError();
  Device.CloseApp();
  return 0;
}

namespace {
void AddPeriod(XmlDocument& doc, const InvoStatistics& s) {
  // The order of this table is the order of the elements in a group. It points into s, so it must
  // not outlive the call.
  const std::pair<const char*, const std::string*> fields[] = {
      {"qsrq", &s.qsrq},         {"jzrq", &s.jzrq},         {"qckcfs", &s.qckcfs},
      {"lgfpfs", &s.lgfpfs},     {"thfpfs", &s.thfpfs},     {"zsfpfs", &s.zsfpfs},
      {"zffpfs", &s.zffpfs},     {"fsfpfs", &s.fsfpfs},     {"fffpfs", &s.fffpfs},
      {"kffpfs", &s.kffpfs},     {"qmkcfs", &s.qmkcfs},     {"zsfpljje", &s.zsfpljje},
      {"zsfpljse", &s.zsfpljse}, {"zffpljje", &s.zffpljje}, {"zffpljse", &s.zffpljse},
      {"fsfpljje", &s.fsfpljje}, {"fsfpljse", &s.fsfpljse}, {"fffpljje", &s.fffpljje},
      {"fffpljse", &s.fffpljse},
  };
  for (const auto& field : fields) doc.AddElement(field.first, field.second->c_str());
}
}  // namespace

void ZV_Tjxxcx::BuildOutput(ResponseWriter& out) {
  if (ErrorCode == 0) {
    out.Add("fplxdm", fplxdm);
    XmlDocument& doc = out.Document();
    doc.AddElement("tjxx");
    doc.SetAttributeAt(doc.CurrentElement(), "count", std::to_string(Statistics.size()).c_str());
    doc.EnterElement();
    int xh = 0;
    for (const InvoStatistics& period : Statistics) {
      doc.AddElement("group");
      doc.SetAttributeAt(doc.CurrentElement(), "xh", std::to_string(++xh).c_str());
      doc.EnterElement();
      AddPeriod(doc, period);
      doc.LeaveElement();
    }
    doc.LeaveElement();
  }
}

}  // namespace zv
