// ZSKLYZ: the signing certificate's PIN verified on the signing key; the tax application is
// never opened.
#pragma once
#include "framework/zv_function.h"

namespace zv {

class ZV_Zsklyz : public ZV_Function {
 public:
  ZV_Zsklyz();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override { return 0; }
  int64_t Execute() override;
  void BuildOutput(ResponseWriter&) override {}  // no fields of its own

  std::string zssbmc;  // read in its place, not used
  std::string zskl;
};

}  // namespace zv
