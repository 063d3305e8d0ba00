// ZSXXCX: one item of the signing certificate, read without a PIN; the tax application is
// never opened.
#pragma once
#include "framework/zv_function.h"

namespace zv {

class ZV_Zsxxcx : public ZV_Function {
 public:
  ZV_Zsxxcx();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override;
  int64_t Execute() override;
  void BuildOutput(ResponseWriter& out) override;

  std::string zssbmc;  // read in its place, not used
  std::string zskl;    // read in its place, not used: the certificate needs no PIN
  std::string czlx;    // the item, 0-7
  int CzlxValue = 0;
  std::string zsxx;
};

}  // namespace zv
