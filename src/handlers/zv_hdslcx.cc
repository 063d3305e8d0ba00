#include "handlers/zv_hdslcx.h"

#include "framework/field_rules.h"
#include "framework/response_writer.h"

namespace zv {

ZV_Hdslcx::ZV_Hdslcx() { SetSuccess(); }

int64_t ZV_Hdslcx::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"nsrsbh", &nsrsbh}, {"sksbbh", &sksbbh}, {"sksbkl", &sksbkl},
                        {"fplxdm", &fplxdm}});
  return 0;
}

int64_t ZV_Hdslcx::Validate() { return ValidateCommonFields(nsrsbh, sksbbh, sksbkl, fplxdm); }

int64_t ZV_Hdslcx::Execute() {
  if (OpenAndCheckPin(sksbkl.c_str(), false) != 0 || CompareDeviceNumber(sksbbh) != 0 ||
      CompareTaxNumber(nsrsbh) != 0 || SelectInvoiceType(fplxdm) != 0)
    return ErrorCode;
  if (!Device.ReadTaxRates(&rates)) return CopyDeviceError();
  Device.CloseApp();
  return 0;
}

void ZV_Hdslcx::BuildOutput(ResponseWriter& out) {
  if (ErrorCode == 0) {
    out.Add("fplxdm", fplxdm);
    XmlDocument& doc = out.Document();
    doc.AddElement("hdslxx");
    doc.SetAttributeAt(doc.CurrentElement(), "count", std::to_string(rates.size()).c_str());
    doc.EnterElement();
    int xh = 0;
    for (const TaxRateItem& rate : rates) {
      doc.AddElement("group");
      doc.SetAttributeAt(doc.CurrentElement(), "xh", std::to_string(++xh).c_str());
      doc.EnterElement();
      doc.AddElement("sl", rate.sl.c_str());
      doc.AddElement("hsbz", rate.hsbz.c_str());
      doc.AddElement("slmc", rate.slmc.c_str());
      doc.LeaveElement();
    }
    doc.LeaveElement();
  }
}

}  // namespace zv
