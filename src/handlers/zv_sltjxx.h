// SLTJXX: the invoices of one type issued in one month, totalled per tax rate.
#pragma once
#include <vector>

#include "codecs/mx_function.h"
#include "framework/zv_function.h"

namespace zv {

// The date range of a month YYYYMM for the device's date query: "YYYYMM01YYYYMMdd".
std::string MonthDateRange(const std::string& month);

class ZV_Sltjxx : public ZV_Function {
 public:
  ZV_Sltjxx();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override;
  int64_t Execute() override;
  void BuildOutput(ResponseWriter& out) override;

  std::string nsrsbh, sksbbh, sksbkl, fplxdm;
  std::string tjyf;  // the month, YYYYMM
  std::vector<TaxRateTotal> TaxRateTotals;

 private:
  int64_t TotalRecords(const std::string& text);
};

}  // namespace zv
