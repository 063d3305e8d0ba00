// CPYKCCX: the refined-oil stock kept on the device (management data item 3): its serial number
// and one quantity per commodity code.
#pragma once
#include <vector>

#include "framework/zv_function.h"
#include "util/text/text_pair.h"

namespace zv {

class ZV_Cpykccx : public ZV_Function {
 public:
  ZV_Cpykccx();
  int64_t ParseInput(XmlDocument& doc) override;
  int64_t Validate() override;
  int64_t Execute() override;
  void BuildOutput(ResponseWriter& out) override;

  std::string sksbbh, sksbkl;
  std::vector<TextPair> stock;  // {spbm, sl}
  std::string lsh;
};

}  // namespace zv
