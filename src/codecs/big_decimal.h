// Exact decimal numbers for refined-oil quantities: converted tonnes and litre totals are summed
// digit by digit so that the totals the device checks never pick up binary rounding.
#pragma once
#include <string>

namespace zv {

class CBigDecimal {
 public:
  static constexpr int kCapacity = 200;      // digits the array holds
  static constexpr int kMaxTextDigits = 100;  // digits a parsed value may have, so any product fits
  static constexpr int kParseScale = 10;      // fraction digits a parsed value carries at least

  // Digits[0] is the last fraction digit; the value is the digit string / 10^Scale.
  int Digits[kCapacity] = {};
  int Length = 0;
  int Negative = 0;
  int Scale = 0;

  // Reads "[-]digits[.digits]". The fraction is padded to 10 digits; a longer fraction keeps
  // all its digits (Scale = their count). Refuses (false, object zero) anything else: other
  // bytes, no digit at all, or more than kMaxTextDigits digits.
  bool Parse(const std::string& text);
  // out = this x other; false (out zero) when the product would not fit the array.
  bool Multiply(CBigDecimal& out, const CBigDecimal& other) const;
  // out = this + other, at the larger of the two scales; false (out zero) when it would not fit.
  bool Add(CBigDecimal& out, const CBigDecimal& other) const;
  // 1 when a > b, 0 when equal, -1 when a < b, by value (leading zeros and scales do not count;
  // a negative zero equals zero).
  static int Compare(const CBigDecimal& a, const CBigDecimal& b);
  // The value rounded half up to at most 5 decimals, without trailing zeros ("2082", "0.12346").
  void ToString(std::string& out) const;

 private:
  void Clear();
  int DigitAtExponent(int exponent) const;  // digit of 10^exponent, 0 outside the digits
  bool IsZero() const;
  static int CompareMagnitude(const CBigDecimal& a, const CBigDecimal& b);
};

}  // namespace zv
