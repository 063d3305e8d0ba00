// BGXXXP: writes the change information the tax authority issued (a ciphertext the handler
// passes on unread) into the device's management data.
#pragma once
#include "framework/zv_function.h"

namespace zv {

class ZV_Bgxxxp : public ZV_Function {
 public:
  ZV_Bgxxxp();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override;
  int64_t Execute() override;
  void BuildOutput(ResponseWriter&) override {}  // no fields of its own

  std::string nsrsbh, sksbbh, sksbkl, fplxdm;
  std::string bgxxmw;  // ciphertext, handed to the device unchanged
};

}  // namespace zv
