// KLBG: the device PIN changed from the old one, which opens the device, to a new one.
#pragma once
#include "framework/zv_function.h"

namespace zv {

class ZV_Klbg : public ZV_Function {
 public:
  ZV_Klbg();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override;
  int64_t Execute() override;
  void BuildOutput(ResponseWriter&) override {}  // no fields of its own

  std::string nsrsbh, sksbbh;
  std::string ykl;  // the PIN the device has now
  std::string xkl;  // the PIN it takes
};

}  // namespace zv
