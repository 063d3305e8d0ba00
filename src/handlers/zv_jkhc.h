// JKHC: sends the monitoring data the tax authority returned (a ciphertext the handler passes
// on unread) back to the device. The ciphertext names its own invoice type, so none is selected.
#pragma once
#include "framework/zv_function.h"

namespace zv {

class ZV_Jkhc : public ZV_Function {
 public:
  ZV_Jkhc();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override;
  int64_t Execute() override;
  void BuildOutput(ResponseWriter&) override {}  // no fields of its own

  std::string nsrsbh, sksbbh, sksbkl;
  std::string fplxdm;  // validated, not used further
  std::string fpjkmw;  // ciphertext, handed to the device unchanged
};

}  // namespace zv
