// GPXXXP: writes a purchased invoice stock (a ciphertext the handler passes on unread) into the
// invoice sections of the selected invoice type.
#pragma once
#include "framework/zv_function.h"

namespace zv {

class ZV_Gpxxxp : public ZV_Function {
 public:
  ZV_Gpxxxp();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override;
  int64_t Execute() override;
  void BuildOutput(ResponseWriter&) override {}  // no fields of its own

  std::string nsrsbh, sksbbh, sksbkl, fplxdm;
  std::string gpxxmw;  // ciphertext, handed to the device unchanged
};

}  // namespace zv
