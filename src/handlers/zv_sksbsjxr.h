// SKSBSJXR: the request's data written as the device's common data; sjlx 1 puts the command of
// the device's own slot in front of it.
#pragma once
#include "framework/zv_function.h"

namespace zv {

class ZV_Sksbsjxr : public ZV_Function {
 public:
  ZV_Sksbsjxr();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override;
  int64_t Execute() override;
  void BuildOutput(ResponseWriter&) override {}  // no fields of its own

  std::string sksbbh, sksbkl;
  std::string sj;  // the data; Execute puts the command in front of it
  std::string sjlx;
  int SjlxValue = 0;
};

}  // namespace zv
