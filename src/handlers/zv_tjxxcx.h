// TJXXCX: the device's invoice statistics of one invoice type, this month's or the last one's.
#pragma once
#include <vector>

#include "framework/zv_function.h"

namespace zv {

class ZV_Tjxxcx : public ZV_Function {
 public:
  ZV_Tjxxcx();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override;
  int64_t Execute() override;
  void BuildOutput(ResponseWriter& out) override;

  std::string nsrsbh, sksbbh, sksbkl, fplxdm;
  std::string cxlx;  // 0: the current period, 1: the one before
  int CxlxValue = 0;
  std::vector<InvoStatistics> Statistics;
};

}  // namespace zv
