/*
 * Checks CBigDecimal through its public fields and its text form. Parsed and Text turn strings
 * into values and back, so the tables of cases can be written as plain decimals, while DigitString
 * shows the raw digits where padding and leading zeros matter. Parsing comes first because the
 * later tests build their operands with it. The tests of refused input and of overflow also pin
 * the state left behind: a Length of 0.
 */
#include "codecs/big_decimal.h"

#include <gtest/gtest.h>

#include <string>

namespace zv {
namespace {

CBigDecimal Parsed(const std::string& text) {
  CBigDecimal value;
  // A non-fatal check, since a gtest ASSERT cannot be used in a function that returns a value;
  // after a failed parse the caller goes on with the refused value.
  EXPECT_TRUE(value.Parse(text)) << text;
  return value;
}

std::string Text(const CBigDecimal& value) {
  std::string out;
  value.ToString(out);
  return out;
}

std::string DigitString(const CBigDecimal& value) {
  std::string digits;
  // Digits holds the least significant digit first, so it is read from the top down to give the
  // usual order.
  for (int i = value.Length; i-- > 0;) digits.push_back(static_cast<char>('0' + value.Digits[i]));
  return digits;
}

TEST(BigDecimalParse, PadsTheFractionToTenDigitsAndKeepsLeadingZeros) {
  CBigDecimal value = Parsed("12.5");
  EXPECT_EQ(DigitString(value), "125000000000");
  EXPECT_EQ(value.Length, 12);
  EXPECT_EQ(value.Scale, 10);
  EXPECT_EQ(value.Negative, 0);

  value = Parsed("-0.001");
  EXPECT_EQ(DigitString(value), "00010000000");
  EXPECT_EQ(value.Negative, 1);

  // Two digits before the point plus ten of padding: the leading zero counts towards Length.
  EXPECT_EQ(Parsed("05").Length, 12);
}

TEST(BigDecimalParse, KeepsTheExactScaleOfLongFractions) {
  CBigDecimal value = Parsed("1.234567891234");
  EXPECT_EQ(value.Scale, 12);
  EXPECT_EQ(DigitString(value), "1234567891234");
  EXPECT_EQ(Text(value), "1.23457");
  // Eleven fraction digits are a value above zero, not a tenfold one.
  EXPECT_EQ(CBigDecimal::Compare(Parsed("0.00000000001"), Parsed("0")), 1);
  // The operands have scales 11 and 10, so their digits must be aligned before they are compared.
  EXPECT_EQ(CBigDecimal::Compare(Parsed("0.00000000001"), Parsed("0.0000000001")), -1);
}

TEST(BigDecimalParse, RefusesTextsThatAreNotDecimalNumbers) {
  const struct {
    const char* name;
    // A std::string rather than a char pointer, so that the zero byte case keeps its length of 3
    // and reaches Parse whole.
    std::string text;
  } kCases[] = {
      {"empty", ""},
      {"sign only", "-"},
      {"point only", "."},
      {"letter", "1a"},
      {"two points", "1.2.3"},
      {"leading space", " 1"},
      {"plus sign", "+1"},
      {"exponent", "1e5"},
      {"two signs", "--1"},
      {"inner sign", "1-2"},
      {"GBK bytes", "\xb6\xd6"},
      {"zero byte", std::string("1\0" "2", 3)},
      {"91 digits before the point", std::string(91, '9')},
      {"101 digits", "0." + std::string(100, '1')},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CBigDecimal value;
    // A stale digit, so that the check below proves a refused text clears the digits and not just
    // Length.
    value.Digits[0] = 7;
    EXPECT_FALSE(value.Parse(c.text));
    EXPECT_EQ(value.Length, 0);
    EXPECT_EQ(value.Digits[0], 0);
  }
  CBigDecimal widest;
  // Padding counts against the limit: 90 digits and ten fraction zeros make exactly 100, so 91
  // digits are refused above.
  EXPECT_TRUE(widest.Parse(std::string(90, '9')));
  EXPECT_EQ(widest.Length, CBigDecimal::kMaxTextDigits);
}

TEST(BigDecimalText, RoundsHalfUpToFiveDecimals) {
  const struct {
    const char* text;
    const char* want;
  } kCases[] = {
      {"1.5", "1.5"},         {"2", "2"},        {"0.1234567", "0.12346"},
      {"9.999996", "10"},     {"-3.2000001", "-3.2"}, {"0.999995", "1"},
      {"0.000004", "0"},      {"0.000005", "0.00001"}, {"-0.000004", "0"},
      {".5", "0.5"},          {"05", "05"},      {"99999.999995", "100000"},
      {"0", "0"},             {"-12.340", "-12.34"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Text(Parsed(c.text)), c.want);
  }
  EXPECT_EQ(Text(CBigDecimal()), "0");
}

TEST(BigDecimalArithmetic, AddsAndMultipliesAsTheQuantitiesNeed) {
  const struct {
    const char* a;
    char op;
    const char* b;
    const char* want;
  } kCases[] = {
      {"1.5", '+', "-1.5", "0"},    {"-1.5", '+', "1", "-0.5"},   {"0.4", '+', "0.7", "1.1"},
      {"05", '+', "-9", "-4"},      {"-9", '+', "05", "-4"},      {"-05", '+', "9", "4"},
      {"0005", '+', "-0009", "-4"}, {"999.9", '+', "0.1", "1000"}, {"-2", '+', "-3.25", "-5.25"},
      {"1.00000000001", '+', "2", "3"},
      {"1.5", '*', "1388", "2082"}, {"0.00001", '*', "0.00002", "0"}, {"-2", '*', "3", "-6"},
      {"-2", '*', "-3", "6"},       {"0", '*', "-3", "0"},       {"2", '*', "1388", "2776"},
      {"0.123456789012", '*', "10", "1.23457"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.a) + c.op + c.b);
    CBigDecimal a = Parsed(c.a), b = Parsed(c.b), out;
    // With opposite signs the larger value, not the longer digit string, decides the sign: 05 + -9
    // is -4 although 05 has more digits.
    ASSERT_TRUE(c.op == '+' ? a.Add(out, b) : a.Multiply(out, b));
    EXPECT_EQ(Text(out), c.want);
    EXPECT_EQ(Text(a), Text(Parsed(c.a)));  // operands unchanged
  }
}

TEST(BigDecimalArithmetic, SumsAtTheLargerScaleExactly) {
  CBigDecimal sum;
  ASSERT_TRUE(Parsed("1.00000000001").Add(sum, Parsed("2")));
  EXPECT_EQ(sum.Scale, 11);
  EXPECT_EQ(CBigDecimal::Compare(sum, Parsed("3.00000000001")), 0);
  EXPECT_EQ(sum.Negative, 0);

  // sum still holds the earlier result of scale 11, so this also shows that Add replaces the old
  // contents of its output.
  ASSERT_TRUE(Parsed("-1.5").Add(sum, Parsed("1.5")));
  // Equal magnitudes cancel to a zero without a sign.
  EXPECT_EQ(sum.Negative, 0);
  EXPECT_EQ(sum.Length, 11);  // one digit before the point stays
}

TEST(BigDecimalArithmetic, ProductsKeepEveryDigitAndTheSumOfScales) {
  CBigDecimal product;
  ASSERT_TRUE(Parsed(std::string(90, '9')).Multiply(product, Parsed(std::string(90, '9'))));
  EXPECT_EQ(product.Scale, 20);
  EXPECT_EQ(product.Length, 200);
  // (10^90 - 1)^2 = 10^180 - 2*10^90 + 1, which is 89 nines, an 8, 89 zeros and a 1. These 180
  // digits and the 20 of the scale fill the Length of 200.
  std::string want = std::string(89, '9') + "8" + std::string(89, '0') + "1";
  EXPECT_EQ(Text(product), want);
}

TEST(BigDecimalArithmetic, RefusesResultsBeyondItsDigits) {
  CBigDecimal wide, out;
  ASSERT_TRUE(Parsed(std::string(90, '9')).Multiply(wide, Parsed(std::string(90, '9'))));
  // The 200 digits of wide start with a 9, so doubling needs one more.
  EXPECT_FALSE(wide.Multiply(out, Parsed("2")));
  EXPECT_EQ(out.Length, 0);
  // A carry out of the last digit of a full array.
  EXPECT_FALSE(wide.Add(out, wide));
  EXPECT_EQ(out.Length, 0);
  // Aligning the scales would push the product's digits past the array.
  EXPECT_FALSE(wide.Add(out, Parsed("0." + std::string(30, '1'))));
  EXPECT_EQ(out.Length, 0);
}

TEST(BigDecimalCompare, ComparesValuesNotDigitCounts) {
  const struct {
    const char* a;
    const char* b;
    int want;
  } kCases[] = {
      {"2", "-5", 1},    {"-2", "-5", 1},     {"3", "3", 0},     {"05", "9", -1},
      {"-05", "-9", 1},  {"0.5", "00.50", 0}, {"-0", "0", 0},    {"1.5", "1.49999999999", 1},
      {"-1", "0", -1},   {"10", "9.9999999999", 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(CBigDecimal::Compare(Parsed(c.a), Parsed(c.b)), c.want);
    // Swapping the operands must flip the sign of the result, and equal values such as 0.5 and
    // 00.50 must give 0 both ways.
    EXPECT_EQ(CBigDecimal::Compare(Parsed(c.b), Parsed(c.a)), -c.want);
  }
}

}  // namespace
}  // namespace zv
