// HDBMXXCX: the refined-oil commodity codes the taxpayer is approved for (czlx 0), or the tag-02
// data of the approval text (czlx 1), both from part 2 of management data item 2.
#pragma once
#include <string>
#include <vector>

#include "framework/zv_function.h"
#include "util/text/text_pair.h"

namespace zv {

// One tag-01 block of the approval text.
struct ApprovedCodeGroup {
  std::string lb;    // "01"
  std::string hdbz;  // "01" none approved, "02" all approved, "03" the listed ones
  std::vector<TextPair> entries;  // {bmdzbs, dyspbm}
};

class ZV_Hdbmxxcx : public ZV_Function {
 public:
  ZV_Hdbmxxcx();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override;
  int64_t Execute() override;
  void BuildOutput(ResponseWriter& out) override;

  // Reads the tag blocks of an approval text into groups and sqslhdsj, never past its end.
  void ParseApprovalText(const std::string& text);

  std::string nsrsbh, sksbbh, sksbkl, czlx;
  int CzlxValue = 0;
  std::string ApprovalText;
  std::string sqslhdsj;
  std::vector<ApprovedCodeGroup> groups;

 private:
  std::string OilCodeOf(unsigned number) const;
  void WriteGroups(XmlDocument& doc) const;
};

}  // namespace zv
