// DFSYZ: the dispersion factor, a random text of 16 bytes the device draws. The tax
// application stays open after success too: the caller goes on in the same session.
#pragma once
#include "framework/zv_function.h"

namespace zv {

class ZV_Dfsyz : public ZV_Function {
 public:
  ZV_Dfsyz();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override;
  int64_t Execute() override;
  void BuildOutput(ResponseWriter& out) override;

  std::string nsrsbh, sksbbh, sksbkl;
  std::string fsyz;
};

}  // namespace zv
