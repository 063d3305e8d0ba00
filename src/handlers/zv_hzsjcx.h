// HZSJCX: the device's invoice summary text of one invoice type and its declaration period.
#pragma once
#include "device/device_records.h"
#include "framework/zv_function.h"

namespace zv {

class ZV_Hzsjcx : public ZV_Function {
 public:
  ZV_Hzsjcx();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override;
  int64_t Execute() override;
  void BuildOutput(ResponseWriter& out) override;

  std::string nsrsbh, sksbbh, sksbkl, fplxdm;
  std::string fphz;  // the summary text
  PeriodInfo period;
};

}  // namespace zv
