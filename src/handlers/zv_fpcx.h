// FPCX: invoices of one type read from the device by number range, by date range or as not
// yet uploaded; answered as the device's raw text or decoded into one group per invoice.
#pragma once
#include <string>

#include "framework/zv_function.h"
#include "util/xml/xml_document.h"

namespace zv {

class ZV_Fpcx : public ZV_Function {
 public:
  ZV_Fpcx();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override;
  int64_t Execute() override;
  void BuildOutput(ResponseWriter& out) override;

  std::string nsrsbh, sksbkl, sksbbh, fplxdm;
  std::string cxfs;  // 0 number range, 1 date range, 2 not uploaded
  std::string cxtj;  // the condition, its form set by cxfs
  int CxfsValue = 0;
  std::string cxlx;  // 1 asks for the device's raw text
  int CxlxValue = 0;
  int RecordCount = 0;
  int ResultLength = 0;
  std::string ResultText;  // the raw text (fpmx)
  XmlFragmentBlocks GroupTexts;  // the groups of fpxx

 private:
  int64_t BuildCondition(int* mode, std::string* condition);
  int64_t NumberRangeCondition(std::string* condition);
  int64_t FetchResult(int mode, const std::string& condition, std::string* text);
  int64_t DecodeRecords(const std::string& text);
};

}  // namespace zv
