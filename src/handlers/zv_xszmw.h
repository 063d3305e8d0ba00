// XSZMW: a clock ciphertext prepared outside the library, handed to the device unchanged.
#pragma once
#include "framework/zv_function.h"

namespace zv {

class ZV_Xszmw : public ZV_Function {
 public:
  ZV_Xszmw();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override { return 0; }
  int64_t Execute() override;
  void BuildOutput(ResponseWriter&) override {}  // no fields of its own

  std::string szmw;
};

}  // namespace zv
