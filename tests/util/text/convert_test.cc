// Record-text conversions: named cases for each rule, worked check codes computed apart from
// this code, and a truncation sweep that runs every reader over every prefix of a record held
// in a buffer of exactly its size, so that a read past the text shows up under ASan.
#include "util/text/convert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv {
namespace {

const char kSpaces[] = " \t\n\v\f\r";

struct TrimCase {
  const char* name;
  std::string text;
  std::string left;
  std::string right;
  std::string both;
};

TEST(Trim, RemovesOnlyCrtWhiteSpace) {
  const std::string nul(1, '\0');
  const TrimCase cases[] = {
      {"empty", "", "", "", ""},
      {"only white space", kSpaces, "", "", ""},
      {"both ends", std::string(kSpaces) + "a b" + kSpaces, "a b \t\n\v\f\r", " \t\n\v\f\ra b",
       "a b"},
      {"GBK bytes stay", "\xa1\xa1 x \xa1\xa1", "\xa1\xa1 x \xa1\xa1", "\xa1\xa1 x \xa1\xa1",
       "\xa1\xa1 x \xa1\xa1"},
      {"NUL is no white space", " " + nul + " ", nul + " ", " " + nul, nul},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string left = c.text, right = c.text, both = c.text;
    TrimLeft(left);
    TrimRight(right);
    Trim(both);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.right);
    EXPECT_EQ(both, c.both);
  }
}

struct MidCase {
  const char* name;
  const char* text;
  int start;
  int count;
  const char* want;
};

TEST(MidTrimmed, CutsWithinTheText) {
  const MidCase cases[] = {
      {"count beyond the end", "ABC  ", 0, 10, "ABC"},
      {"start at the end", "ABC", 3, 2, ""},
      {"start past the end", "ABC", 4, 1, ""},
      {"null", nullptr, 0, 3, ""},
      {"empty", "", 0, 3, ""},
      {"negative start", "ABC", -1, 2, ""},
      {"negative count takes the rest", "ABC D \t", 1, -1, "BC D"},
      {"middle", "12345678", 2, 3, "345"},
      {"leading space stays", "A  B", 1, 3, "  B"},
      {"zero count", "ABC", 1, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MidTrimmed(c.text, c.start, c.count), c.want);
  }
}

TEST(InvoiceCodeDigits, TwelveAndTenConvertOnlyTheirOwnForm) {
  EXPECT_EQ(Number12To10("001234567890"), "1234567890");
  EXPECT_EQ(Number12To10("101234567890"), "101234567890");
  EXPECT_EQ(Number12To10("010234567890"), "010234567890");
  EXPECT_EQ(Number12To10("0012345678901"), "0012345678901");
  EXPECT_EQ(Number12To10(""), "");
  EXPECT_EQ(Number10To12("1234567890"), "001234567890");
  EXPECT_EQ(Number10To12("123456789"), "123456789");
  EXPECT_EQ(Number10To12("001234567890"), "001234567890");
}

struct UInt64Case {
  const char* name;
  const char* hex;
  int count;
  uint64_t want;
};

TEST(HexToUInt64, ReadsBigEndianWithinTheText) {
  const UInt64Case cases[] = {
      {"count beyond the text", "ff", 8, 255},
      {"count shorter than the text", "ffff", 2, 255},
      {"upper and lower case", "aBcD", 4, 0xabcd},
      {"18 digits keep the last 16", "123456789abcdef012", 18, 0x3456789abcdef012ULL},
      {"all ones", "ffffffffffffffff", 16, UINT64_MAX},
      {"odd count", "fff", 3, 0xfff},
      {"zero count", "ff", 0, 0},
      {"negative count", "ff", -4, 0},
      {"empty", "", 4, 0},
      {"null", nullptr, 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HexToUInt64(c.hex, c.count), c.want);
  }
}

TEST(BytesToUInt64, ReadsCeilHalfCountBytesBigEndian) {
  const unsigned char bytes[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
  EXPECT_EQ(BytesToUInt64(bytes, 16), 0x0123456789abcdefULL);
  EXPECT_EQ(BytesToUInt64(bytes, 3), 0x0123u);  // ceil(3 / 2) bytes
  EXPECT_EQ(BytesToUInt64(bytes, 0), 0u);
  EXPECT_EQ(BytesToUInt64(nullptr, 16), 0u);
}

TEST(HexToDecText, WritesUnsignedDecimal) {
  EXPECT_EQ(HexToDecText("", 4), "0");
  EXPECT_EQ(HexToDecText(nullptr, 4), "0");
  EXPECT_EQ(HexToDecText("000004d2", 8), "1234");
  EXPECT_EQ(HexToDecText("000004d2", 6), "4");
  EXPECT_EQ(HexToDecText("ffffffffffffffff", 16), "18446744073709551615");
}

struct TextCase {
  const char* name;
  const char* hex;
  int count;
  std::string want;
};

TEST(HexToText, DecodesUpToTheFirstZeroByteAndTrims) {
  const TextCase cases[] = {
      {"GBK name with spaces before the zero byte", "b2e2cad42020000000", 18, "测试"},
      {"bytes after the zero byte are ignored", "410042434445", 12, "A"},
      {"leading spaces removed", "2020204142", 10, "AB"},
      {"leading tab kept, trailing white space removed", "0941090d0a20", 12, "\tA"},
      {"count cut to the text", "414243", 100, "ABC"},
      {"odd count drops the lone digit", "41424", 5, "AB"},
      {"count shorter than the text", "41424344", 4, "AB"},
      {"zero count", "4142", 0, ""},
      {"negative count", "4142", -2, ""},
      {"first byte zero", "00414243", 8, ""},
      {"only spaces", "20202020", 8, ""},
      {"null", nullptr, 8, ""},
      {"upper-case digits", "4A4B", 4, "JK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HexToText(c.hex, c.count), c.want);
  }
}

struct AmountCase {
  const char* name;
  const char* hex;
  int decimals;
  int count;
  const char* want;
};

TEST(HexToAmount, PlacesTheImpliedDecimals) {
  const AmountCase cases[] = {
      {"fen", "0000000004d2", 2, 12, "12.34"},
      {"below one", "000000000005", 2, 12, "0.05"},
      {"zero", "000000000000", 2, 12, "0.00"},
      {"count 0 takes the whole text", "0000000186a0", 5, 0, "1.00000"},
      {"count cuts the text", "0000000004d2ffff", 2, 12, "12.34"},
      {"count beyond the text", "04d2", 2, 12, "12.34"},
      {"largest value", "ffffffffffffffff", 2, 16, "184467440737095516.15"},
      {"empty text", "", 2, 0, "0.00"},
      {"null text", nullptr, 5, 12, "0.00000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HexToAmount(c.hex, c.decimals, c.count), c.want);
  }
}

TEST(HexPairsToDec3, WritesThreeDigitsPerPair) {
  EXPECT_EQ(HexPairsToDec3("1a04"), "026004");
  EXPECT_EQ(HexPairsToDec3("ff00"), "255000");
  EXPECT_EQ(HexPairsToDec3("1a4"), "026004");  // a lone last digit is read alone
  EXPECT_EQ(HexPairsToDec3("f"), "015");
  EXPECT_EQ(HexPairsToDec3(""), "");
  EXPECT_EQ(HexPairsToDec3(nullptr), "");
}

TEST(HexToBytes, DecodesEvenTextsOnly) {
  int count = -1;
  std::string bytes = "old";
  HexToBytes("00a1FF", &count, &bytes);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(bytes, std::string("\x00\xa1\xff", 3));

  HexToBytes("abc", &count, &bytes);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(bytes, "");

  bytes = "old";
  HexToBytes("", &count, &bytes);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(bytes, "");
  HexToBytes(nullptr, &count, &bytes);
  EXPECT_EQ(count, 0);
}

TEST(BytesToHex, WritesUpperCase) {
  const unsigned char bytes[] = {0x00, 0x1f, 0xa0, 0xff};
  EXPECT_EQ(BytesToHex(bytes, sizeof bytes), "001FA0FF");
  EXPECT_EQ(BytesToHex(bytes, 0), "");
  EXPECT_EQ(BytesToHex(nullptr, 4), "");
}

struct DecHexCase {
  const char* name;
  const char* decimal;
  int width;
  const char* want;
};

TEST(DecToHexText, PadsButNeverCuts) {
  const DecHexCase cases[] = {
      {"padded", "255", 4, "00ff"},
      {"wider than the width", "65536", 2, "10000"},
      {"zero width", "26", 0, "1a"},
      {"empty text", "", 4, "0000"},
      {"null text", nullptr, 3, "000"},
      {"atoi64 rules", " +12abc", 4, "000c"},
      {"negative as two's complement", "-1", 4, "ffffffffffffffff"},
      {"saturates", "99999999999999999999", 12, "7fffffffffffffff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecToHexText(c.decimal, c.width), c.want);
  }
}

struct AmountHexCase {
  const char* name;
  const char* amount;
  int decimals;
  int width;
  const char* want;
};

TEST(AmountToHex, CutsTheFractionWithoutRounding) {
  const AmountHexCase cases[] = {
      {"integer between spaces", " 7 ", 2, 12, "0000000002bc"},
      {"extra fraction cut", "1.239", 2, 12, "00000000007b"},
      {"short fraction filled", "12.3", 2, 12, "0000000004ce"},
      {"sign dropped, fraction cut", "-0.015", 2, 12, "000000000001"},
      {"empty", "", 2, 12, "000000000000"},
      {"only white space", " \t", 2, 12, "000000000000"},
      {"bare point", "1.", 2, 12, "000000000064"},
      {"bare fraction", ".5", 2, 12, "000000000032"},
      {"quantity with 5 decimals", "5", 5, 16, "000000000007a120"},
      {"quantity fraction", "1.000015", 5, 16, "00000000000186a1"},
      {"twelve decimals", "1", 12, 16, "000000e8d4a51000"},
      {"decimals above twelve take twelve", "1", 15, 16, "000000e8d4a51000"},
      {"negative decimals take none", "12.9", -1, 4, "000c"},
      {"only one sign dropped", "--5", 2, 4, "fffffffffffffe0c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AmountToHex(c.amount, c.decimals, c.width), c.want);
  }
}

TEST(TextToHex, WritesExactlyTheWidth) {
  EXPECT_EQ(TextToHex("", 6), "202020");
  EXPECT_EQ(TextToHex("AB", 5), "");
  EXPECT_EQ(TextToHex("AB", -2), "");
  EXPECT_EQ(TextToHex("AB", 0), "");
  EXPECT_EQ(TextToHex("测", 8), "b2e22020");
  EXPECT_EQ(TextToHex("123456789012", 20), "31323334353637383930");
  EXPECT_EQ(TextToHex(std::string("A\0B", 3), 8), "41004220");
  EXPECT_EQ(TextToHexPadded("AB", 3), "414220");
  EXPECT_EQ(TextToHexPadded("AB", -1), "");
  EXPECT_EQ(TextToHexPadded("测试", 20).size(), 40u);
}

TEST(TextToHexWithLength, PrefixesTheByteLength) {
  EXPECT_EQ(TextToHexWithLength("0123456789"), "0A30313233343536373839");
  EXPECT_EQ(TextToHexWithLength(""), "00");
  EXPECT_EQ(TextToHexWithLength("测试"), "04b2e2cad4");
  const std::string longest(255, 'x');
  EXPECT_EQ(TextToHexWithLength(longest), "FF" + TextToHex(longest, 510));
}

// One length byte cannot announce more than 255 bytes: a longer text is cut to fit, and a
// double-byte character is never split, so the record stays readable.
TEST(TextToHexWithLength, CutsALongTextAtACharacterBoundary) {
  EXPECT_EQ(TextToHexWithLength(std::string(300, 'x')), "FF" + TextToHex(std::string(255, 'x'), 510));
  std::string chinese;
  for (int i = 0; i < 200; ++i) chinese += "测";
  EXPECT_EQ(TextToHexWithLength(chinese), "FE" + TextToHex(chinese.substr(0, 254), 508));
  const std::string mixed = "x" + chinese;
  EXPECT_EQ(TextToHexWithLength(mixed), "FF" + TextToHex(mixed.substr(0, 255), 510));
}

struct DigitsCase {
  const char* name;
  const char* text;
  int length;
  bool want;
};

TEST(IsDigits, ChecksExactLengthAfterOneMinus) {
  const DigitsCase cases[] = {
      {"digits", "0123", 4, true},
      {"too long", "01234", 4, false},
      {"too short", "012", 4, false},
      {"minus", "-012", 3, true},
      {"minus counts as no digit", "-012", 4, false},
      {"two minus", "--12", 3, false},
      {"letter", "01a3", 4, false},
      {"space", "012 ", 4, false},
      {"empty with zero length", "", 0, true},
      {"bare minus with zero length", "-", 0, true},
      {"null with zero length", nullptr, 0, true},
      {"null with a length", nullptr, 3, false},
      {"negative length", "12", -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsDigits(c.text, c.length), c.want);
  }
}

struct ZeroCase {
  const char* name;
  std::string text;
  bool want;
  const char* after;
};

TEST(IsZeroText, TrimsAndDropsTheSignOfAZero) {
  const ZeroCase cases[] = {
      {"double minus zero between spaces", " --0.0 ", true, "-0.0"},
      {"negative zero", "-0.00", true, "0.00"},
      {"negative number", "-5", false, "-5"},
      {"trimmed even when not zero", " \t0.10\n", false, "0.10"},
      {"empty", "", true, ""},
      {"only white space", "  ", true, ""},
      {"bare point", ".", true, "."},
      {"minus after the zero", "0-", true, "0-"},
      {"GBK bytes", "\xa1\xa1", false, "\xa1\xa1"},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsZeroText(c.text), c.want);
    EXPECT_EQ(c.text, c.after);
  }
}

struct DecimalsCase {
  const char* name;
  const char* number;
  int decimals;
  const char* want;
};

TEST(FormatDecimals, FillsCutsAndRounds) {
  const DecimalsCase cases[] = {
      {"empty", "", 2, "0.00"},
      {"two spaces", "  ", 2, "0.00"},
      {"integer", "12", 2, "12.00"},
      {"short fraction", "1.5", 2, "1.50"},
      {"bare fraction", ".5", 2, "0.50"},
      {"longer fraction kept for 2", "0.015", 2, "0.015"},
      {"longer fraction kept for 3", "1.23456", 3, "1.23456"},
      {"exact fraction", "1.25", 2, "1.25"},
      {"0 decimals cut", "3.9", 0, "3"},
      {"0 decimals integer", "12", 0, "12"},
      {"0 decimals bare fraction", ".9", 0, "0"},
      {"negative decimals", "1.5", -1, ""},
      {"8 decimals round up", "1.234567895", 8, "1.23456790"},
      {"8 decimals round down", "1.234567894", 8, "1.23456789"},
      {"8 decimals carry into the integer", "2.999999999", 8, "3.00000000"},
      {"8 decimals carry past the first digit", "9.999999995", 8, "10.00000000"},
      {"8 decimals negative carry", "-9.999999995", 8, "-10.00000000"},
      {"8 decimals cut to 9 then round", "1.2345678951234", 8, "1.23456790"},
      {"8 decimals only the ninth digit counts", "1.2345678949", 8, "1.23456789"},
      {"8 decimals filled", "-0.5", 8, "-0.50000000"},
      {"white space round a number stays", " 1.5", 2, " 1.50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatDecimals(c.number, c.decimals), c.want);
  }
}

struct RoundCase {
  const char* name;
  const char* decimal;
  const char* want;
};

TEST(RoundLastDigit, DropsOneDigitAndCarries) {
  const RoundCase cases[] = {
      {"empty", "", ""},
      {"down", "1.234", "1.23"},
      {"up", "1.235", "1.24"},
      {"carry over the point", "1.995", "2.00"},
      {"carry past the first digit", "9.995", "10.00"},
      {"negative carry past the first digit", "-9.995", "-10.00"},
      {"carry leaves the point last", "1.5", "2."},
      {"integer carry", "129", "13"},
      {"single digit up", "7", "1"},
      {"single digit down", "3", ""},
      {"a byte not above 4 drops", "1.2 ", "1.2"},
      {"carry stops at a leading space", " 99", " 10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RoundLastDigit(c.decimal), c.want);
  }
}

struct CheckCase {
  const char* name;
  std::string code;
  const char* want;
};

// The expected codes were worked out apart from this code: the mapping of non-digits by their
// low four bits, the cuts and the folding done by hand for the short ones.
TEST(MakeCheckCode, FoldsTheTaxControlCode) {
  const CheckCase cases[] = {
      {"empty", "", ""},
      {"15 characters", "123456789012345", ""},
      {"16 characters leave nothing", "1234567890123456", "00000000000000000000"},
      {"odd digit count", "12345678901234567", "00000000000000000000"},
      {"two bytes, zero filled", "99" "0102" "ZZZZZZZZZZZZZZ", "00072620543991349248"},
      {"letters map by their low bits", "00" "123456789abcdef0" "XXXXXXXXXXXXXX",
       "01311768467302729056"},
      {"15 bytes are not folded", "00" "0102030405060708090a0b0c0d0e0f" "YYYYYYYYYYYYYY",
       "00072623859790382856"},
      {"two groups folded", "00" "0000000000000001" "0000000000000002" "WWWWWWWWWWWWWW",
       "00000000000000000003"},
      {"incomplete last group takes no part",
       "00" "0102030405060708090a0b0c0d0e0f1011121314151617" "YYYYYYYYYYYYYY",
       "00577306306826928408"},
      {"112-character tax control code",
       "+4*123-1612//272/1371*17149/439536-3216>/+<<-975729>+<923/5+4>/12++-><228>219<9*-0<-53>"
       "16947**>25<*84/8/-*742547",
       "12329722553710942994"},
      {"300 characters fold every complete group",
       "70>58904/-+41<****3>*1626<53+13043-026*48-->33><>>9243+8>506-40928-5-7+767*76>-008>86-<"
       "--2737>6+6>0>-23*6>5/+2*<*255404<4>-440034/6608697+8/41-</440<50454>31+>3176813<02<+68<"
       ">786<4/3*<+27/26934-484<73*>575/*+/6-+2-0+<<0*+923732881584/8*4>+2815/2802827283<0+/841"
       "73581569969<58-081006>7<3/>*967+64*-140",
       "01555818793994466290"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MakeCheckCode(c.code), c.want);
  }
}

// A record cut anywhere, held in a buffer of exactly its size: no reader may look past it.
TEST(HexReaders, TruncatedRecordsAreNeverOverread) {
  const std::string record = "b2e2cad42020000000ff0004d2zz\xa1\xa1-1.5 0x7G";
  for (size_t n = 0; n <= record.size(); ++n) {
    std::vector<char> exact(record.begin(), record.begin() + static_cast<long>(n));
    exact.push_back('\0');
    const char* text = exact.data();
    HexToUInt64(text, 64);
    HexToDecText(text, 64);
    HexToText(text, 64);
    HexToAmount(text, 2, 0);
    HexToAmount(text, 5, 64);
    HexPairsToDec3(text);
    int count = 0;
    std::string decoded;
    HexToBytes(text, &count, &decoded);
    MidTrimmed(text, 3, 64);
    DecToHexText(text, 12);
    AmountToHex(text, 2, 12);
    IsDigits(text, 64);
    std::string mutable_text(text);
    IsZeroText(mutable_text);
    FormatDecimals(text, 8);
    RoundLastDigit(text);
    MakeCheckCode(text);
  }
}

}  // namespace
}  // namespace zv
