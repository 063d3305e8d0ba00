#include "handlers/zv_ysclbcx.h"

#include "framework/field_rules.h"
#include "framework/param_messages.h"
#include "framework/response_writer.h"
#include "util/text/crt.h"

namespace zv {

ZV_Ysclbcx::ZV_Ysclbcx() { SetSuccess(); }

int64_t ZV_Ysclbcx::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"nsrsbh", &nsrsbh}, {"sksbbh", &sksbbh}, {"sksbkl", &sksbkl},
                        {"fplxdm", &fplxdm}, {"czlx", &czlx}});
  CzlxValue = CrtAtoi(czlx.c_str());
  return 0;
}

int64_t ZV_Ysclbcx::Validate() {
  if (ValidateCommonFields(nsrsbh, sksbbh, sksbkl, fplxdm) != 0) return ErrorCode;
  if (CzlxValue < 0 || CzlxValue > 2) return SetParamError(kParamOperationType);
  return 0;
}

int64_t ZV_Ysclbcx::Execute() {
  if (OpenAndCheckPin(sksbkl.c_str(), false) != 0 || CompareDeviceNumber(sksbbh) != 0 ||
      CompareTaxNumber(nsrsbh) != 0 || SelectInvoiceType(fplxdm) != 0)
    return ErrorCode;
  // The device names its list modes by the characters '0' to '2'.
  if (!Device.QueryUploadedList('0' + CzlxValue, &UploadedList)) return CopyDeviceError();
  Device.CloseApp();
  return 0;
}

void ZV_Ysclbcx::BuildOutput(ResponseWriter& out) {
  if (ErrorCode == 0) {
    out.Add("fpsl", UploadedList.fpsl);
    XmlDocument& doc = out.Document();
    doc.AddElement("lbxx");
    // Counted from the list read, which may hold fewer items than the device announced.
    doc.SetAttributeAt(doc.CurrentElement(), "count", std::to_string(UploadedList.items.size()).c_str());
    doc.EnterElement();
    int xh = 0;
    for (const UploadedInvoItem& item : UploadedList.items) {
      doc.AddElement("group");
      doc.SetAttributeAt(doc.CurrentElement(), "xh", std::to_string(++xh).c_str());
      doc.EnterElement();
      doc.AddElement("fpdm", item.fpdm.c_str());
      doc.AddElement("fphm", item.fphm.c_str());
      doc.AddElement("kprq", item.kprq.c_str());
      doc.LeaveElement();
    }
    doc.LeaveElement();
  }
}

}  // namespace zv
