// GPXXCX: the purchased invoice sections of one invoice type, with the current invoice code
// and number and the count of invoices left.
#pragma once
#include "device/device_records.h"
#include "framework/zv_function.h"

namespace zv {

class ZV_Gpxxcx : public ZV_Function {
 public:
  ZV_Gpxxcx();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override;
  int64_t Execute() override;
  void BuildOutput(ResponseWriter& out) override;

  std::string nsrsbh, sksbbh, sksbkl, fplxdm;
  InvoSectionInfo sections;
};

}  // namespace zv
