#include "handlers/zv_gpxxcx.h"

#include "framework/field_rules.h"
#include "framework/response_writer.h"

namespace zv {

ZV_Gpxxcx::ZV_Gpxxcx() { SetSuccess(); }

int64_t ZV_Gpxxcx::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"nsrsbh", &nsrsbh}, {"sksbbh", &sksbbh}, {"sksbkl", &sksbkl},
                        {"fplxdm", &fplxdm}});
  return 0;
}

int64_t ZV_Gpxxcx::Validate() { return ValidateCommonFields(nsrsbh, sksbbh, sksbkl, fplxdm); }

// The selection comes first: its code and number digit counts cut the section text.
int64_t ZV_Gpxxcx::Execute() {
  if (OpenAndCheckPin(sksbkl.c_str(), false) != 0 || CompareDeviceNumber(sksbbh) != 0 ||
      CompareTaxNumber(nsrsbh) != 0 || SelectInvoiceType(fplxdm) != 0)
    return ErrorCode;
  if (!Device.QueryInvoSection(&sections)) return CopyDeviceError();
  Device.CloseApp();
  return 0;
}

void ZV_Gpxxcx::BuildOutput(ResponseWriter& out) {
  if (ErrorCode == 0) {
    out.Add("fplxdm", fplxdm);
    out.Add("fplgbw", sections.fplgbw);
    out.Add("dqfpdm", sections.dqfpdm);
    out.Add("dqfphm", sections.dqfphm);
    out.Add("zsyfs", sections.zsyfs);
    XmlDocument& doc = out.Document();
    doc.AddElement("fpdxx");
    doc.SetAttributeAt(doc.CurrentElement(), "count", std::to_string(sections.sections.size()).c_str());
    doc.EnterElement();
    int xh = 0;
    for (const InvoSection& section : sections.sections) {
      doc.AddElement("group");
      doc.SetAttributeAt(doc.CurrentElement(), "xh", std::to_string(++xh).c_str());
      doc.EnterElement();
      const std::string* texts[] = {&section.fpdm, &section.qshm, &section.zzhm, &section.dqdfphm,
                                    &section.fpfs, &section.syfs, &section.lgrq, &section.lgry};
      const char* names[] = {"fpdm", "qshm", "zzhm", "dqdfphm", "fpfs", "syfs", "lgrq", "lgry"};
      for (int i = 0; i < 8; ++i) doc.AddElement(names[i], texts[i]->c_str());
      doc.LeaveElement();
    }
    doc.LeaveElement();
  }
}

}  // namespace zv
