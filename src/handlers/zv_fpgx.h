// FPGX: hands the confirmation of an upload back to the device.
#pragma once
#include "framework/zv_function.h"

namespace zv {

class ZV_Fpgx : public ZV_Function {
 public:
  ZV_Fpgx();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override;
  int64_t Execute() override;
  void BuildOutput(ResponseWriter&) override {}  // no fields of its own

  std::string nsrsbh, sksbbh, sksbkl, fplxdm, czlx;
  int CzlxValue = 0;
  std::string scqrbw;  // the upload confirmation, passed to the device as read
};

}  // namespace zv
