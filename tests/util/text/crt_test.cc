// The number semantics the callers' C run-time gives, checked against named cases and, where
// the host's C library in the "C" locale agrees by definition, against that library.
#include "util/text/crt.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace zv {
namespace {

// A number past the range must come back as the nearest of these limits and not wrapped:
// 2147483648 reads as 2147483647, where a wrapped 32-bit result would be -2147483648.
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

struct AtoiCase {
  const char* name;
  const char* text;
  int32_t want;
};

// Reading skips leading white space, takes at most one sign and stops at the first byte that is no
// digit. The rows one past a limit catch a wrong comparison at the last digit; the rows far beyond
// it catch an accumulator that overflows on the way.
TEST(CrtAtoi, ReadsLikeAtoiAndSaturates) {
  // The literal "\xa1\xa1" "5" is written in two parts because a hex escape takes in every hex
  // digit that follows it; joined, the 5 would belong to the escape.
  const AtoiCase cases[] = {
      {"null", nullptr, 0},
      {"empty", "", 0},
      {"not a number", "abc", 0},
      {"every white space byte", " \t\n\v\f\r42", 42},
      {"stops at the first non-digit", "12a34", 12},
      {"plus sign", "+7", 7},
      {"minus sign", "-7", -7},
      {"two signs", "+-7", 0},
      {"sign then space", "- 7", 0},
      {"hex prefix is no number", "0x10", 0},
      {"GBK byte is no white space", "\xa1\xa1" "5", 0},
      {"leading zeros", "-0000123", -123},
      {"maximum", "2147483647", kInt32Max},
      {"one past maximum", "2147483648", kInt32Max},
      {"minimum", "-2147483648", kInt32Min},
      {"one past minimum", "-2147483649", kInt32Min},
      {"far beyond, positive", "99999999999999999999999999", kInt32Max},
      {"far beyond, negative", "-99999999999999999999999999", kInt32Min},
  };
  for (const auto& c : cases) {
    // The trace names the row in a failure message, and EXPECT lets the remaining rows run after
    // one has failed.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CrtAtoi(c.text), c.want);
  }
}

struct Atoi64Case {
  const char* name;
  const char* text;
  int64_t want;
};

// The row beyond 32 bits holds 2^32, whose low 32 bits are all zero, so a result cut to 32 bits
// would show up as 0.
TEST(CrtAtoi64, ReadsLikeAtoi64AndSaturates) {
  const Atoi64Case cases[] = {
      {"null", nullptr, 0},
      {"empty", "", 0},
      {"white space only", " \t ", 0},
      {"beyond 32 bits", " 4294967296 ", 4294967296LL},
      {"stops at a point", "-12.99", -12},
      {"two signs", "--1", 0},
      {"maximum", "9223372036854775807", kInt64Max},
      {"one past maximum", "9223372036854775808", kInt64Max},
      {"minimum", "-9223372036854775808", kInt64Min},
      {"one past minimum", "-9223372036854775809", kInt64Min},
      {"far beyond", "123456789012345678901234567890", kInt64Max},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CrtAtoi64(c.text), c.want);
  }
}

// The value alone can't tell "nothing read" from "a zero read": "g1" and "0x" both give 0, but the
// first consumes no character and the second consumes its "0". That is why `used` is checked too.
struct Strtol16Case {
  const char* name;
  const char* text;
  int32_t want;
  size_t used;  // characters consumed, as the end pointer tells
};

// The count starts at the beginning of the text, not at the first digit: in " \t-0x10" it takes in
// two white space characters, the sign, the prefix and two digits, 7 in all. On overflow the
// remaining digits are still consumed, so the row far beyond the range has 19.
TEST(CrtStrtol16, ReadsLikeStrtolWithA32BitLong) {
  const Strtol16Case cases[] = {
      {"empty", "", 0, 0},
      {"white space only", "  ", 0, 0},
      {"not a number", "g1", 0, 0},
      {"lower case", "1a", 26, 2},
      {"upper case", "FF", 255, 2},
      {"prefix", "0x1A", 26, 4},
      {"upper prefix", "0X1a", 26, 4},
      {"space, sign and prefix", " \t-0x10", -16, 7},
      {"stops at the first non-hex digit", "12 34", 0x12, 2},
      {"prefix without digits reads the zero", "0x", 0, 1},
      {"prefix before a non-hex digit", "0xg", 0, 1},
      {"sign without digits", "-", 0, 0},
      {"maximum", "7fffffff", kInt32Max, 8},
      {"one past maximum", "80000000", kInt32Max, 8},
      {"all ones", "ffffffff", kInt32Max, 8},
      {"minimum", "-80000000", kInt32Min, 9},
      {"one past minimum", "-80000001", kInt32Min, 9},
      {"far beyond", "123456789abcdef0123", kInt32Max, 19},
      {"leading zeros do not overflow", "000000000000000000001", 1, 21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set anew for each row, so that a call which leaves the pointer alone can't pass with the end
    // of the row before.
    const char* end = nullptr;
    EXPECT_EQ(CrtStrtol16(c.text, &end), c.want);
    EXPECT_EQ(static_cast<size_t>(end - c.text), c.used);
    // The end pointer may be left out; the value must not depend on it.
    EXPECT_EQ(CrtStrtol16(c.text), c.want);
  }
  // Starting from a pointer that is not null proves that the call itself writes null for a null
  // text.
  const char* end = "unchanged";
  EXPECT_EQ(CrtStrtol16(nullptr, &end), 0);
  EXPECT_EQ(end, nullptr);
}

// glibc's strtol with its 64-bit long, clamped to 32 bits, is what a 32-bit strtol returns.
TEST(CrtStrtol16, AgreesWithTheHostStrtol) {
  const char* texts[] = {"0", "-0", "+7f", "  abcdef", "7FFFFFFF", "80000000", "-7fffffff",
                         "-80000000", "-80000001", "0x0", "0x7fffffff", "-0X80000000",
                         "0xfffffffff", "1234567", "00x1", "\v0x2q", "+-1", "x1"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    char* host_end = nullptr;
    const long long host = std::strtoll(text, &host_end, 16);
    // Clamping after the 64-bit read gives the 32-bit result: "0xfffffffff" is 68719476735 for the
    // host and becomes 2147483647. The end pointer needs no such correction, since both functions
    // consume all the digits.
    const long long clamped = std::min<long long>(std::max<long long>(host, kInt32Min), kInt32Max);
    const char* end = nullptr;
    EXPECT_EQ(CrtStrtol16(text, &end), clamped);
    EXPECT_EQ(end, host_end);
  }
}

// A NaN compares unequal even to itself, so two NaNs are taken as the same whatever their sign and
// payload. A test that cares about the sign of a NaN has to check it separately.
bool SameDouble(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;  // also tells 0.0 from -0.0
}

struct AtofCase {
  const char* name;
  const char* text;
  double want;
};

// A hex float scales by a power of two: "0x1.8p1" is 1.5 * 2 = 3. An incomplete exponent or prefix
// is left unread, so "1e+" gives 1 and "0x" gives the 0 in front of the x. Underflow keeps the
// sign and gives -0.0 for a negative number.
TEST(CrtAtof, ReadsLikeAtofInTheCLocale) {
  const double inf = std::numeric_limits<double>::infinity();
  // 400 digits exceed the range of a double, about 1.8e308, without any exponent. The table keeps
  // a pointer into this string, so it must outlive the table.
  const std::string many_nines(400, '9');
  const AtofCase cases[] = {
      {"null", nullptr, 0.0},
      {"empty", "", 0.0},
      {"not a number", "x1", 0.0},
      {"plain", "1.5", 1.5},
      {"space, sign, exponent, tail", " \t-2.25e2xyz", -225.0},
      {"plus and a bare fraction", "+.5", 0.5},
      {"point without digits", ".e1", 0.0},
      {"exponent without digits", "1e", 1.0},
      {"exponent sign without digits", "1e+", 1.0},
      {"comma is no decimal point", "1,5", 1.0},
      {"two signs", "+-1", 0.0},
      {"two minus signs", "--1", 0.0},
      {"GBK byte is no white space", "\xa1\xa1" "1", 0.0},
      {"correctly rounded", "0.1", 0.1},
      {"hex float", "0x1p4", 16.0},
      {"hex float with fraction", "0x1.8p1", 3.0},
      {"negative hex fraction only", "-0x.8p1", -1.0},
      {"hex prefix without digits", "0x", 0.0},
      {"hex prefix before a non-hex digit", "0xg", 0.0},
      {"infinity", "inf", inf},
      {"infinity, long and mixed case", "-InFiNiTy", -inf},
      {"overflow", "1e400", inf},
      {"negative overflow", "-1e400", -inf},
      {"overflow by many digits", many_nines.c_str(), inf},
      {"underflow", "1e-400", 0.0},
      {"negative underflow", "-1e-400", -0.0},
      {"underflow by leading zeros", "0.000000000000000000001e-320", 0.0},
      {"hex overflow", "0x1p2000", inf},
      {"hex underflow", "-0x1p-2000", -0.0},
      {"absurd exponent", "1e99999999999999999999999", inf},
      {"absurd negative exponent", "1e-99999999999999999999999", 0.0},
      {"subnormal", "4e-320", 4e-320},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // EXPECT_TRUE reports nothing but the truth value, so the number read is added to the message.
    EXPECT_TRUE(SameDouble(CrtAtof(c.text), c.want)) << CrtAtof(c.text);
  }
  // These checks stand outside the table because SameDouble ignores the sign of a NaN, which the
  // last one needs.
  EXPECT_TRUE(std::isnan(CrtAtof("nan")));
  EXPECT_TRUE(std::isnan(CrtAtof(" NaN(123)tail")));
  EXPECT_TRUE(std::signbit(CrtAtof("-nan")));
}

// glibc's strtod in the "C" locale (the test program never sets another one here) reads the
// same subject sequence with correct rounding.
TEST(CrtAtof, AgreesWithTheHostStrtod) {
  // Several texts sit on rounding borders. 9007199254740993 is 2^53 + 1, halfway between two
  // doubles, and goes to the even one, 9007199254740992. 1.7976931348623159e308 lies just far
  // enough above the largest double to become infinity, and 2.4703282292062327e-324 just under
  // half the smallest subnormal, so it becomes 0.
  const char* texts[] = {"0", "-0", "3.14159", "2.2250738585072011e-308", "4.9e-324",
                         "2.4703282292062327e-324", "1.7976931348623157e308", "1.7976931348623159e308",
                         "123456789012345678901234567890", "0.30000000000000004", "9007199254740993",
                         "  +1234.5678e-3", "0x1.fffffffffffffp1023", "0X1P-1074", "0x.1", "1e-5x",
                         "-0.0e5", "1.", "00012", "1e0400", ".000001e6", "infinit", "nan("};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(SameDouble(CrtAtof(text), std::strtod(text, nullptr)))
        << CrtAtof(text) << " vs " << std::strtod(text, nullptr);
  }
}

struct FormatGCase {
  const char* name;
  double value;
  const char* want;
};

// %g turns to exponent form when the decimal exponent, taken after rounding to six digits, is
// below -4 or at least 6. So 0.0001 stays as it is, 0.00001 becomes 1e-05, and 999999.5 rounds to
// 1000000 first and is then written as 1e+06.
TEST(CrtFormatG, WritesLikePrintfG) {
  const FormatGCase cases[] = {
      {"zero", 0.0, "0"},
      {"negative zero", -0.0, "-0"},
      {"integer", 12.0, "12"},
      {"fraction", 0.125, "0.125"},
      {"six significant digits", 1234567.0, "1.23457e+06"},
      {"small", 0.0001, "0.0001"},
      {"smaller", 0.00001, "1e-05"},
      {"rounds up into an exponent", 999999.5, "1e+06"},
      {"large", 1e100, "1e+100"},
      {"infinity", std::numeric_limits<double>::infinity(), "inf"},
      {"negative infinity", -std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CrtFormatG(c.value), c.want);
  }
  EXPECT_EQ(CrtFormatG(std::nan("")), "nan");
}

TEST(CrtFormatG, AgreesWithTheHostPrintf) {
  const double values[] = {1.0 / 3, -2.0 / 3, 0.1, 1.5e-300, 4.9e-324, 123456.0, 123456.5,
                           1.7976931348623157e308, 0.000123456789, 98765.4321, 1e15, 5e-5,
                           0.30000000000000004, 100.0, 1e6, 1e-4};
  for (double value : values) {
    // Six significant digits, a sign, a point and an exponent need far fewer than 64 bytes, so
    // snprintf doesn't cut the text.
    char host[64];
    std::snprintf(host, sizeof host, "%g", value);
    SCOPED_TRACE(host);
    EXPECT_EQ(CrtFormatG(value), host);
  }
}

// A host locale with a decimal comma must not change a number text: the calling program may
// have set one before it loads the library.
class CommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name is copied into a string because a later setlocale call may overwrite the storage
    // the returned pointer refers to.
    saved_ = std::setlocale(LC_ALL, nullptr);
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8"}) {
      // That a locale can be set doesn't prove that it has a decimal comma, so strtod is asked as
      // well. The early return leaves the locale active for the test body.
      if (std::setlocale(LC_ALL, name) != nullptr && std::strtod("1,5", nullptr) == 1.5) return;
    }
    // A candidate may have been set and then found without a comma; the process goes back to its
    // old locale before the test is skipped.
    std::setlocale(LC_ALL, saved_.c_str());
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  // The locale belongs to the whole process. Left in place, it would change what the host's strtod
  // and snprintf return in tests that run later.
  void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

 private:
  std::string saved_;
};

// With the comma locale active, a plain strtod would read "1,5" as 1.5 and stop at the point in
// "1.5"; the expected values are exactly the other way round.
TEST_F(CommaLocale, AtofAndFormatGKeepThePoint) {
  EXPECT_EQ(CrtAtof("1.5"), 1.5);
  EXPECT_EQ(CrtAtof("1,5"), 1.0);
  EXPECT_EQ(CrtAtof("-0x1.8p1"), -3.0);
  EXPECT_EQ(CrtFormatG(1.5), "1.5");
  EXPECT_EQ(CrtFormatG(1234567.0), "1.23457e+06");
  EXPECT_EQ(CrtAtoi64("1.234"), 1);
}

// Advances the generator of the calling thread by n steps, so the order of Draw and CrtRand calls
// matters to the tests.
std::vector<int> Draw(int n) {
  std::vector<int> values;
  for (int i = 0; i < n; ++i) values.push_back(CrtRand());
  return values;
}

// The draws are those of the well-known Microsoft generator: state = state * 214013 + 2531011
// modulo 2^32, with bits 16 to 30 as the result. Seed 1 gives 2745024, and 2745024 / 65536 is 41;
// seed 0 gives 2531011 and so 38.
TEST(CrtRand, MicrosoftSequence) {
  CrtSrand(1);
  EXPECT_EQ(Draw(5), (std::vector<int>{41, 18467, 6334, 26500, 19169}));
  CrtSrand(0);
  EXPECT_EQ(CrtRand(), 38);
  CrtSrand(0xFFFFFFFFu);  // the state wraps modulo 2^32
  // With the state taken as -1 modulo 2^32 the next one is 2531011 - 214013 = 2316998, which
  // shifted right by 16 bits is 35.
  EXPECT_EQ(CrtRand(), 35);
  CrtSrand(12345);
  for (int value : Draw(1000)) {
    // A draw has 15 bits, hence 0 to 32767. ASSERT ends the test at the first draw out of range
    // instead of reporting up to a thousand.
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 32767);
  }
}

TEST(CrtRand, EveryThreadStartsAtOneAndKeepsItsOwnState) {
  CrtSrand(777);
  const std::vector<int> seeded = Draw(3);
  std::vector<int> fresh;
  std::vector<int> reseeded;
  std::thread other([&] {
    // Drawn before any seeding in this thread: it must give the sequence of seed 1, although the
    // starting thread has already seeded with 777.
    fresh = Draw(5);
    CrtSrand(777);
    reseeded = Draw(3);
  });
  // The vectors are written by the other thread and may be read only after the join.
  other.join();
  EXPECT_EQ(fresh, (std::vector<int>{41, 18467, 6334, 26500, 19169}));
  EXPECT_EQ(reseeded, seeded);
  // Another thread seeding and drawing leaves this thread's sequence where it was.
  CrtSrand(777);
  EXPECT_EQ(CrtRand(), seeded[0]);
  // The other thread seeds and draws between this thread's first and second draw; a shared state
  // would change the two draws compared below.
  std::thread([] {
    CrtSrand(5);
    Draw(10);
  }).join();
  EXPECT_EQ(Draw(2), (std::vector<int>{seeded[1], seeded[2]}));
}

}  // namespace
}  // namespace zv
