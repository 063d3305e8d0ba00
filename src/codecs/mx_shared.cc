// Free helpers of the codecs: the tonnes-to-litres conversion of refined oil and the
// extraction code of electronic invoices.
#include <cstddef>
#include <string>

#include "codecs/big_decimal.h"
#include "codecs/mx_function.h"
#include "codecs/mx_messages.h"
#include "platform/platform.h"

namespace zv {
namespace {

// Litres per tonne of the oil the goods code names (its ninth character, and for the
// ninth character 2 its eleventh); null when the code names none.
const char* OilFactor(const std::string& goodsCode) {
  if (goodsCode.size() < 9) return nullptr;
  switch (goodsCode[8]) {
    case '1': return "1388";
    case '2':
      if (goodsCode.size() < 11) return nullptr;
      if (goodsCode[10] == '1') return "1246";
      if (goodsCode[10] == '2') return "1176";
      return nullptr;
    case '3': return "1176";
    case '4': return "1015";
    case '5': return "1385";
    case '6': return "1282";
    case '7': return "1126";
    default: return nullptr;
  }
}

constexpr size_t kCodeLength = 8;
// 252 = 28 x 9: bytes from 252 up are drawn again so that the nine values stay equally likely.
constexpr unsigned kUnbiasedLimit = 252;
constexpr int kMaxRandomDraws = 16;

}  // namespace

int64_t ConvertOilQuantity(const std::string& goodsCode, const std::string& quantity,
                           std::string& out) {
  out = "0";
  const char* factorText = OilFactor(goodsCode);
  if (!factorText) return 0;
  CBigDecimal amount, factor, litres;
  if (!amount.Parse(quantity)) return kMxOilQuantity;
  factor.Parse(factorText);
  if (!amount.Multiply(litres, factor)) return kMxOilQuantity;
  litres.ToString(out);
  return 0;
}

bool MakeRandomCode(std::string& out) {
  out.clear();
  std::string code;
  unsigned char pool[32];
  size_t used = sizeof pool;
  int draws = 0;
  while (code.size() < kCodeLength) {
    if (used == sizeof pool) {
      if (draws++ == kMaxRandomDraws || !platform::RandomBytes(pool, sizeof pool)) return false;
      used = 0;
    }
    unsigned value = pool[used++];
    if (value >= kUnbiasedLimit) continue;
    char base = code.size() % 2 == 0 ? 'A' : '0';
    code.push_back(static_cast<char>(base + value % 9));
  }
  out = code;
  return true;
}

}  // namespace zv
