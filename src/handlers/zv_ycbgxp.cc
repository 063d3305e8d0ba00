#include "handlers/zv_ycbgxp.h"

#include "framework/field_rules.h"
#include "util/text/crt.h"
#include "util/xml/xml_document.h"

namespace zv {

namespace {
constexpr int kSecureCommandChange = 3;  // bglx whose groups carry secure commands
}  // namespace

ZV_Ycbgxp::ZV_Ycbgxp() { SetSuccess(); }

int64_t ZV_Ycbgxp::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"nsrsbh", &nsrsbh}, {"sksbbh", &sksbbh}, {"bglx", &bglx},
                        {"daxxmw", &daxxmw}, {"gxmymw", &gxmymw}});
  BglxValue = CrtAtoi(bglx.c_str());
  // Without pzhdxx there is nothing to enter: the list stays empty.
  if (!doc.FindNextElement("pzhdxx") || !doc.EnterElement()) return 0;
  while (doc.FindNextElement("group")) {
    InvoTypeChange change;
    doc.EnterElement();
    for (const InputField& field : {InputField{"fplxdm", &change.fplxdm}, InputField{"fpmbmw", &change.fpmbmw},
                                    InputField{"fphdxxmw", &change.fphdxxmw}})
      if (doc.FindNextElement(field.name)) *field.value = doc.GetElementText();
    doc.LeaveElement();
    TypeChanges.push_back(std::move(change));
  }
  return 0;
}

int64_t ZV_Ycbgxp::ApplyTypeChange(const InvoTypeChange& change, const std::string& deviceTypes) {
  if (BglxValue == kSecureCommandChange) {
    if (change.fpmbmw.empty()) return 0;
    if (!Device.ExeSafeCmd(change.fpmbmw)) return CopyDeviceError();
    if (SelectInvoiceType(change.fplxdm) != 0) return ErrorCode;
    return Device.ExeSafeCmd(change.fphdxxmw) ? 0 : CopyDeviceError();
  }
  // A type the device does not keep is passed over; the list is searched as one plain text.
  if (deviceTypes.find(change.fplxdm) == std::string::npos) return 0;
  if (SelectInvoiceType(change.fplxdm) != 0) return ErrorCode;
  return Device.WriteManageData(change.fphdxxmw) ? 0 : CopyDeviceError();
}

// The key update runs before the management data, though the request gives them the other way.
int64_t ZV_Ycbgxp::Execute() {
  if (!gxmymw.empty() && !Device.UpdateKey(gxmymw)) return CopyDeviceError();
  if (!daxxmw.empty() && !Device.WriteManageData(daxxmw)) return CopyDeviceError();
  if (!TypeChanges.empty()) {
    if (!Device.QueryInvoTypes()) return CopyDeviceError();
    const std::string deviceTypes = Device.InvoTypeList;
    for (const InvoTypeChange& change : TypeChanges)
      if (ApplyTypeChange(change, deviceTypes) != 0) return ErrorCode;
  }
  Device.CloseApp();
  return 0;
}

}  // namespace zv
