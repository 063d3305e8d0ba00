#include "handlers/zv_hdbmxxcx.h"

#include <cstdio>
#include <cstring>

#include "device/record_text.h"
#include "framework/field_rules.h"
#include "framework/param_messages.h"
#include "framework/response_writer.h"
#include "util/text/crt.h"

namespace zv {

namespace {

constexpr unsigned kTagCodes = 0x01;
constexpr unsigned kTagData = 0x02;
constexpr unsigned kAllCodes = 0xFF;

std::string TwoDigits(unsigned number) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u", number);
  return text;
}

}  // namespace

ZV_Hdbmxxcx::ZV_Hdbmxxcx() { SetSuccess(); }

int64_t ZV_Hdbmxxcx::ParseInput(XmlDocument& doc) {
  ReadInputFields(doc, {{"nsrsbh", &nsrsbh}, {"sksbbh", &sksbbh}, {"sksbkl", &sksbkl}, {"czlx", &czlx}});
  CzlxValue = CrtAtoi(czlx.c_str());
  return 0;
}

int64_t ZV_Hdbmxxcx::Validate() {
  if (const int64_t code = CheckNsrsbh(nsrsbh)) return SetParamError(code);
  if (const int64_t code = CheckSksbbh(sksbbh)) return SetParamError(code);
  if (const int64_t code = CheckSksbkl(sksbkl)) return SetParamError(code);
  if (CzlxValue != 0 && CzlxValue != 1) return SetParamError(kParamOperationType);
  return 0;
}

// Both czlx values run the same steps; czlx only chooses what the response holds.
int64_t ZV_Hdbmxxcx::Execute() {
  if (OpenAndCheckPin(sksbkl.c_str(), false) != 0 || CompareDeviceNumber(sksbbh) != 0 ||
      CompareTaxNumber(nsrsbh) != 0)
    return ErrorCode;
  if (!Device.ReadApprovedCodes(&ApprovalText, 2)) return CopyDeviceError();
  if (ApprovalText.empty())
    groups.push_back({"", "00", {}});
  else
    ParseApprovalText(ApprovalText);
  Device.CloseApp();
  return 0;
}

// The device stores code numbers counted from 1; a number with no code in the table (0, or one
// past the 21 codes) keeps its place with an empty code rather than reading beyond the table.
std::string ZV_Hdbmxxcx::OilCodeOf(unsigned number) const {
  if (number == 0 || number > static_cast<unsigned>(kOilCodeRows)) return std::string();
  const char* code = OilCodes[number - 1];
  return std::string(code, strnlen(code, sizeof OilCodes[0]));
}

// Each tag-01 block gives a group of its own entries: a block never carries the entries of the
// block before it. A count or length that runs past the text ends the parse with what was read.
void ZV_Hdbmxxcx::ParseApprovalText(const std::string& source) {
  const std::string text(source.c_str(), strnlen(source.c_str(), source.size()));
  const RecordText record(text);
  size_t at = 0;
  // Two hex characters as one byte, read only while both lie within the text.
  const auto next = [&record, &at](unsigned* value) {
    if (record.size() - at < 2) return false;
    *value = static_cast<unsigned>(record.Num(at, 2));
    at += 2;
    return true;
  };
  unsigned tag = 0;
  while (next(&tag)) {
    if (tag == kTagCodes) {
      ApprovedCodeGroup group{"01", "", {}};
      unsigned count = 0;
      const bool complete = next(&count);
      if (count == kAllCodes) {
        group.hdbz = "02";
        for (unsigned i = 0; i < static_cast<unsigned>(kOilCodeCount); ++i)
          group.entries.emplace_back(TwoDigits(i + 1), OilCodeOf(i + 1));
      } else {
        group.hdbz = count == 0 ? "01" : "03";
        unsigned number = 0;
        for (unsigned i = 0; i < count && next(&number); ++i)
          group.entries.emplace_back(TwoDigits(number), OilCodeOf(number));
      }
      if (complete) groups.push_back(group);
    } else if (tag == kTagData) {
      unsigned length = 0;
      if (next(&length)) {
        sqslhdsj = record.Raw(at, 2 * static_cast<size_t>(length));  // cut by the text's end
        at += sqslhdsj.size();
      }
    }
    // Any other tag stands alone: the next tag follows at once.
  }
}

void ZV_Hdbmxxcx::WriteGroups(XmlDocument& doc) const {
  doc.AddElement("hdbmxx");
  doc.EnterElement();
  for (const ApprovedCodeGroup& group : groups) {
    doc.AddElement("lb", group.lb.c_str());
    doc.AddElement("hdbz", group.hdbz.c_str());
    doc.AddElement("hdbmdzbsxx");
    doc.SetAttributeAt(doc.CurrentElement(), "count", std::to_string(group.entries.size()).c_str());
    doc.EnterElement();
    int xh = 0;
    for (const TextPair& entry : group.entries) {
      doc.AddElement("group");
      doc.SetAttributeAt(doc.CurrentElement(), "xh", std::to_string(++xh).c_str());
      doc.EnterElement();
      doc.AddElement("bmdzbs", entry.first.c_str());
      doc.AddElement("dyspbm", entry.second.c_str());
      doc.LeaveElement();
    }
    doc.LeaveElement();
  }
  doc.LeaveElement();
}

void ZV_Hdbmxxcx::BuildOutput(ResponseWriter& out) {
  if (ErrorCode == 0 && CzlxValue == 0) WriteGroups(out.Document());
  if (ErrorCode == 0 && CzlxValue == 1) out.Add("sqslhdsj", sqslhdsj);
}

}  // namespace zv
