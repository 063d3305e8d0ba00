// A record of two texts: {spbm, sl} of the refined-oil stock, {bmdzbs, dyspbm} of an approved
// code, {spbm, litres} of the refined-oil totals.
#pragma once
#include <string>
#include <utility>

namespace zv {

struct TextPair {
  TextPair() = default;
  TextPair(std::string a, std::string b) : first(std::move(a)), second(std::move(b)) {}
  std::string first;
  std::string second;
};

}  // namespace zv
