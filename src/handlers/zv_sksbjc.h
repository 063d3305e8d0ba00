#pragma once
#include "framework/zv_function.h"

namespace zv {

// SKSBJC: answers success with an empty device number and touches no device.
class ZV_Sksbjc : public ZV_Function {
 public:
  ZV_Sksbjc();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override { return 0; }
  int64_t Execute() override { return 0; }
  void BuildOutput(ResponseWriter& out) override;

  std::string sksbbh;  // never assigned
  std::string sksblx;  // accepted, not used
};

}  // namespace zv
