/*
 * Does decimal arithmetic on arrays of single digits, lowest place first, with a scale telling how
 * many of them are decimals. Parse fills an object from text, Multiply and Add carry digit by
 * digit, and ToString writes the result back, the one step that rounds. Results are built in a
 * local and copied to out last, so out may be one of the operands. The methods leave zeros above
 * Length, which Add relies on when its operands differ in length.
 */
#include "codecs/big_decimal.h"

#include <algorithm>

namespace zv {
namespace {

bool IsDigitByte(char c) { return c >= '0' && c <= '9'; }

// A copy of value with its digits moved up by shift places (Scale grows by shift); false when
// the digits would not fit, keeping one place free for a carry.
bool Rescaled(const CBigDecimal& value, int shift, CBigDecimal& out) {
  out = value;
  if (shift == 0) return true;
  // At most 199 digits pass, so Add can still store a final carry at index 199.
  if (value.Length + shift > CBigDecimal::kCapacity - 1) return false;
  // The copy left old digits in the low places, where the shift needs zeros.
  std::fill(out.Digits, out.Digits + CBigDecimal::kCapacity, 0);
  for (int i = 0; i < value.Length; ++i) out.Digits[i + shift] = value.Digits[i];
  out.Length = value.Length > 0 ? value.Length + shift : 0;
  out.Scale = value.Scale + shift;
  return true;
}

// Removes trailing zeros of the fraction, then a '.' left at the end.
void DropTrailingFractionZeros(std::string& text) {
  if (text.find('.') == std::string::npos) return;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
}

// Keeps at most 5 decimals, rounding half up; the carry may run through every digit.
void RoundToFiveDecimals(std::string& text) {
  size_t point = text.find('.');
  if (point == std::string::npos || text.size() - point - 1 <= 5) return;
  // In 0.123456 the point is at 1, so index 7 holds the sixth decimal, 6, and the kept 0.12345
  // becomes 0.12346.
  bool roundUp = text[point + 6] >= '5';
  text.resize(point + 6);
  if (!roundUp) return;
  for (size_t i = text.size(); i-- > 0;) {
    if (text[i] == '.') continue;
    if (text[i] != '9') {
      ++text[i];
      return;
    }
    text[i] = '0';
  }
  // Reached when all kept digits were 9: 9.999995 is cut to 9.99999, turns into 0.00000 and
  // becomes 10.00000.
  text.insert(text.begin(), '1');
}

}  // namespace

void CBigDecimal::Clear() { *this = CBigDecimal(); }

bool CBigDecimal::Parse(const std::string& text) {
  Clear();
  size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
  size_t point = std::string::npos;
  int digitCount = 0;
  for (size_t i = start; i < text.size(); ++i) {
    if (IsDigitByte(text[i])) {
      ++digitCount;
    } else if (text[i] == '.' && point == std::string::npos) {
      point = i;
    } else {
      return false;
    }
  }
  int fraction = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
  int scale = std::max(fraction, kParseScale);
  int length = digitCount + (scale - fraction);
  // Padding counts toward the limit, so a whole number may have at most 90 digits.
  if (digitCount == 0 || length > kMaxTextDigits) return false;

  int at = scale - fraction;  // the padding zeros sit below the text's last digit
  // For 1.5 at starts at 9, so Digits[9] becomes 5 and Digits[10] becomes 1.
  for (size_t i = text.size(); i-- > start;) {
    if (IsDigitByte(text[i])) Digits[at++] = text[i] - '0';
  }
  Length = length;
  Scale = scale;
  Negative = start;
  return true;
}

bool CBigDecimal::Multiply(CBigDecimal& out, const CBigDecimal& other) const {
  CBigDecimal product;
  // A product has at most as many digits as both factors together, so this also keeps i + j inside
  // the array.
  if (Length + other.Length > kCapacity) {
    out = product;
    return false;
  }
  for (int i = 0; i < Length; ++i) {
    for (int j = 0; j < other.Length; ++j) product.Digits[i + j] += Digits[i] * other.Digits[j];
  }
  // Cells hold unreduced sums until this pass: 12 x 15 leaves 10, 7, 1 from the lowest place,
  // which carrying turns into 0, 8, 1, that is 180.
  for (int k = 0; k + 1 < kCapacity; ++k) {
    product.Digits[k + 1] += product.Digits[k] / 10;
    product.Digits[k] %= 10;
  }
  product.Length = 1;
  for (int k = kCapacity - 1; k > 0; --k) {
    if (product.Digits[k] != 0) {
      product.Length = k + 1;
      break;
    }
  }
  product.Scale = Scale + other.Scale;
  product.Negative = Negative != other.Negative ? 1 : 0;
  out = product;
  return true;
}

bool CBigDecimal::Add(CBigDecimal& out, const CBigDecimal& other) const {
  int scale = std::max(Scale, other.Scale);
  CBigDecimal a, b, sum;
  if (!Rescaled(*this, scale - Scale, a) || !Rescaled(other, scale - other.Scale, b)) {
    out = sum;
    return false;
  }
  int width = std::max(a.Length, b.Length);
  if (a.Negative == b.Negative) {
    int carry = 0;
    for (int k = 0; k < width; ++k) {
      int digit = a.Digits[k] + b.Digits[k] + carry;
      sum.Digits[k] = digit % 10;
      carry = digit / 10;
    }
    if (carry) {
      // Only an operand that needed no shift can be this wide.
      if (width == kCapacity) {
        out = CBigDecimal();
        return false;
      }
      sum.Digits[width++] = carry;
    }
    sum.Length = width;
    sum.Negative = a.Negative;
  } else {
    // Subtracting the smaller magnitude from the larger leaves no borrow after the top digit.
    // Equal magnitudes give an unsigned zero.
    int order = CompareMagnitude(a, b);
    const CBigDecimal& larger = order >= 0 ? a : b;
    const CBigDecimal& smaller = order >= 0 ? b : a;
    int borrow = 0;
    for (int k = 0; k < width; ++k) {
      int digit = larger.Digits[k] - smaller.Digits[k] - borrow;
      borrow = digit < 0 ? 1 : 0;
      // 3 - 5 gives -2, stored as 8 with a borrow of 1.
      sum.Digits[k] = digit + 10 * borrow;
    }
    sum.Length = width;
    while (sum.Length > scale + 1 && sum.Digits[sum.Length - 1] == 0) --sum.Length;
    sum.Negative = (order != 0 && larger.Negative) ? 1 : 0;
  }
  sum.Scale = scale;
  out = sum;
  return true;
}

int CBigDecimal::DigitAtExponent(int exponent) const {
  int index = exponent + Scale;
  return (index >= 0 && index < Length) ? Digits[index] : 0;
}

bool CBigDecimal::IsZero() const {
  for (int i = 0; i < Length; ++i) {
    if (Digits[i] != 0) return false;
  }
  return true;
}

int CBigDecimal::CompareMagnitude(const CBigDecimal& a, const CBigDecimal& b) {
  // 12.5 at scale 10 has 12 digits, so its highest exponent is 1.
  int top = std::max(a.Length - a.Scale, b.Length - b.Scale) - 1;
  int bottom = -std::max(a.Scale, b.Scale);
  for (int e = top; e >= bottom; --e) {
    int da = a.DigitAtExponent(e), db = b.DigitAtExponent(e);
    if (da != db) return da > db ? 1 : -1;
  }
  return 0;
}

int CBigDecimal::Compare(const CBigDecimal& a, const CBigDecimal& b) {
  // Parse keeps the sign of "-0", so the flag counts only for a nonzero value.
  bool aNegative = a.Negative && !a.IsZero();
  bool bNegative = b.Negative && !b.IsZero();
  if (aNegative != bNegative) return aNegative ? -1 : 1;
  int order = CompareMagnitude(a, b);
  return aNegative ? -order : order;
}

void CBigDecimal::ToString(std::string& out) const {
  std::string text;
  for (int i = Length; i-- > 0;) text.push_back(static_cast<char>('0' + Digits[i]));
  if (Scale > 0) {
    // Ensures a digit before the point: a lone 5 at scale 2 becomes 005, then 0.05.
    if (static_cast<int>(text.size()) <= Scale) text.insert(0, Scale + 1 - text.size(), '0');
    text.insert(text.size() - Scale, 1, '.');
  }
  if (text.empty()) text = "0";
  DropTrailingFractionZeros(text);
  // The sign is added later, so negative values round by magnitude: -0.000005 gives -0.00001.
  RoundToFiveDecimals(text);
  DropTrailingFractionZeros(text);
  // A value that rounds to zero is written unsigned: "-0" is no quantity the device takes.
  bool zero = text.find_first_not_of("0.") == std::string::npos;
  out = (Negative && !zero) ? "-" + text : text;
}

}  // namespace zv
