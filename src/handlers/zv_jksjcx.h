// JKSJCX: the monitoring data of one invoice type (periods, limits, offline limits), the
// device's last declaration and the platform type and number.
#pragma once
#include "device/device_records.h"
#include "framework/zv_function.h"

namespace zv {

class ZV_Jksjcx : public ZV_Function {
 public:
  ZV_Jksjcx();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override;
  int64_t Execute() override;
  void BuildOutput(ResponseWriter& out) override;

  std::string sksbkl, nsrsbh, sksbbh, fplxdm;
  MonitorInfo monitor;
  std::string ptlx, ptxh;
};

}  // namespace zv
