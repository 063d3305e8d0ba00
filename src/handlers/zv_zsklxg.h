// ZSKLXG: the signing certificate's PIN changed. Works on the signing key alone; the tax
// application is never opened.
#pragma once
#include "framework/zv_function.h"

namespace zv {

class ZV_Zsklxg : public ZV_Function {
 public:
  ZV_Zsklxg();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override { return 0; }
  int64_t Execute() override;
  void BuildOutput(ResponseWriter&) override {}  // no fields of its own

  std::string zssbmc;  // the certificate device's name; callers send it, the key needs none
  std::string yzskl, xzskl;
};

}  // namespace zv
