// SKSBXXCX: the device's identity, the taxpayer registration, the clock, the invoice types and
// the qualification values. With an empty PIN only the application is opened and the device
// number answered, and the request never fails.
#pragma once
#include "framework/zv_function.h"

namespace zv {

class ZV_Sksbxxcx : public ZV_Function {
 public:
  ZV_Sksbxxcx();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override;
  int64_t Execute() override;
  void BuildOutput(ResponseWriter& out) override;

  std::string sksbkl;
  bool OpenOnly = false;
  std::string QualificationText;  // first length-prefixed part of management data item 2

 private:
  int64_t ReadQualification();
};

}  // namespace zv
