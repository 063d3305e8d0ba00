#include "handlers/zv_cpykccx.h"

#include "framework/field_rules.h"
#include "framework/response_writer.h"

namespace zv {

ZV_Cpykccx::ZV_Cpykccx() { SetSuccess(); }

int64_t ZV_Cpykccx::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"sksbbh", &sksbbh}, {"sksbkl", &sksbkl}});
  return 0;
}

int64_t ZV_Cpykccx::Validate() { return ValidateDeviceAndPin(sksbbh, sksbkl); }

// The request has no taxpayer number: only the device number is compared, no type is selected.
int64_t ZV_Cpykccx::Execute() {
  if (OpenAndCheckPin(sksbkl.c_str(), false) != 0 || CompareDeviceNumber(sksbbh) != 0)
    return ErrorCode;
  if (!Device.ReadOilStock(&stock, &lsh)) return CopyDeviceError();
  Device.CloseApp();
  return 0;
}

void ZV_Cpykccx::BuildOutput(ResponseWriter& out) {
  if (ErrorCode == 0) {
    out.Add("lsh", lsh);
    XmlDocument& doc = out.Document();
    doc.AddElement("cpyxxs");
    doc.SetAttributeAt(doc.CurrentElement(), "count", std::to_string(stock.size()).c_str());
    doc.EnterElement();
    int xh = 0;
    for (const TextPair& entry : stock) {
      doc.AddElement("cpyxx");
      doc.SetAttributeAt(doc.CurrentElement(), "xh", std::to_string(++xh).c_str());
      doc.EnterElement();
      doc.AddElement("spbm", entry.first.c_str());
      doc.AddElement("sl", entry.second.c_str());
      doc.LeaveElement();
    }
    doc.LeaveElement();
  }
}

}  // namespace zv
