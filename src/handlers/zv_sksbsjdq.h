// SKSBSJDQ: the device's common data for a read command; sjlx 1 addresses the device's own
// slot through a command built from the device number.
#pragma once
#include "framework/zv_function.h"

namespace zv {

class ZV_Sksbsjdq : public ZV_Function {
 public:
  ZV_Sksbsjdq();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override;
  int64_t Execute() override;
  void BuildOutput(ResponseWriter& out) override;

  std::string sksbbh, sksbkl;
  std::string sj;  // the device's answer
  std::string sjlx;
  int SjlxValue = 0;
};

}  // namespace zv
