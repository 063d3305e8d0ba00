// CPYKCGX: hands a refined-oil stock update (a ciphertext the handler passes on unread) to the
// device. The request carries no taxpayer number, so only the device number is compared.
#pragma once
#include "framework/zv_function.h"

namespace zv {

class ZV_Cpykcgx : public ZV_Function {
 public:
  ZV_Cpykcgx();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override;
  int64_t Execute() override;
  void BuildOutput(ResponseWriter&) override {}  // no fields of its own

  std::string sksbbh, sksbkl;
  std::string cpykcmw;  // ciphertext, handed to the device unchanged
};

}  // namespace zv
