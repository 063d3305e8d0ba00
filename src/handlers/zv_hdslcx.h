// HDSLCX: the tax rates approved for one invoice type (management data item 19).
#pragma once
#include <vector>

#include "device/device_records.h"
#include "framework/zv_function.h"

namespace zv {

class ZV_Hdslcx : public ZV_Function {
 public:
  ZV_Hdslcx();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override;
  int64_t Execute() override;
  void BuildOutput(ResponseWriter& out) override;

  std::string nsrsbh, sksbbh, sksbkl, fplxdm;
  std::vector<TaxRateItem> rates;
};

}  // namespace zv
