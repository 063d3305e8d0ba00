// YCBGQQ, the first of the two requests of a remote change: opens the device with the PIN and
// answers the device's random text and its internal authentication of the remote party's
// random. On success it leaves the tax application open for YCBGXP.
#pragma once
#include "framework/zv_function.h"

namespace zv {

class ZV_Ycbgqq : public ZV_Function {
 public:
  ZV_Ycbgqq();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override;
  int64_t Execute() override;
  void BuildOutput(ResponseWriter& out) override;

  std::string nsrsbh, sksbbh, sksbkl;
  std::string serverRand;  // the remote party's random text
  std::string bglx;        // read in its place; the second request acts on it
  std::string clientRand;
  std::string clientAuthMw;
};

}  // namespace zv
