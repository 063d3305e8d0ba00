// Base64 with the request framing: the one-line encoder, the fixed-group decoder and the
// line-tolerant decoder, with RFC 4648 vectors. base64_oracle_test.cc compares them with OpenSSL.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "util/crypto/base64.h"

namespace zv {
namespace {

std::string Encode(const std::string& bytes) {
  return Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string Decode(const std::string& text, int32_t* count) {
  return Base64Decode(text.data(), static_cast<int>(text.size()), count);
}

std::string DecodeLines(const std::string& text, int32_t* count) {
  return Base64DecodeLines(text.data(), static_cast<int>(text.size()), count);
}

const struct {
  const char* plain;
  const char* text;
} kRfc4648[] = {
    {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
};

TEST(Base64Test, Rfc4648VectorsBothWays) {
  for (const auto& v : kRfc4648) {
    SCOPED_TRACE(v.text);
    EXPECT_EQ(Encode(v.plain), v.text);
    int32_t count = 0, lineCount = 0;
    EXPECT_EQ(Decode(v.text, &count), v.plain);
    EXPECT_EQ(count, static_cast<int32_t>(std::string(v.plain).size()));
    EXPECT_EQ(DecodeLines(v.text, &lineCount), v.plain);
    EXPECT_EQ(lineCount, count);
  }
}

TEST(Base64Test, CountGrowsFromWhatTheCallerSet) {
  int32_t count = 10;
  EXPECT_EQ(Decode("Zm9v", &count), "foo");
  EXPECT_EQ(count, 13);
}

TEST(Base64Test, EncoderWritesOneLineHoweverLong) {
  const std::string text = Encode(std::string(3000, 'x'));
  EXPECT_EQ(text.size(), 4000u);
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
}

TEST(Base64Test, DecoderFraming) {
  const struct {
    const char* name;
    std::string text;
    std::string want;
  } cases[] = {
      {"two bytes without the final '='", "Zm8", "fo"},
      {"a group of two characters", "Zg", "f"},
      // The second character lies beyond the text: six bits of 'Z' and zeros.
      {"a lone character", "Z", std::string(1, '\x64')},
      {"characters outside the alphabet count as 0", "Z!==", std::string(1, '\x64')},
      {"NUL is read, not a terminator", std::string("AA\0A", 4), std::string(3, '\0')},
      // '=' ends the first group unconsumed; the second group starts at it and reads it as 0.
      {"'=' in the middle is not skipped", "Zg==Zg==", std::string("f\0\x06`", 4)},
      // The line break is data: each later group starts one character early.
      {"a line break shifts the following groups", "Zm9v\nZm9v", std::string("foo\x01\x99\xbd\xbc", 7)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t count = 0;
    EXPECT_EQ(Decode(c.text, &count), c.want);
    EXPECT_EQ(count, static_cast<int32_t>(c.want.size()));
  }
}

TEST(Base64Test, LineDecoderSkipsBreaksBetweenGroupsOnly) {
  const struct {
    const char* name;
    std::string text;
    std::string want;
  } cases[] = {
      {"CR LF between groups", "Zm9v\r\nYmFy", "foobar"},
      {"LF between groups", "Zm9v\nYmFy\n", "foobar"},
      {"a break before the first group", "\r\nZm9v", "foo"},
      {"a break inside a group is a 0", "Zm\r\nv", std::string("f`\0\xbc", 4)},
      {"long lines as a key library writes them", "Zm9vYmFy\r\nZm9vYmFy\r\nZg==", "foobarfoobarf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t count = 0;
    EXPECT_EQ(DecodeLines(c.text, &count), c.want);
    EXPECT_EQ(count, static_cast<int32_t>(c.want.size()));
  }
}

TEST(Base64Test, NothingToDecode) {
  int32_t count = 0;
  EXPECT_EQ(Base64Decode("Zm9v", 0, &count), "");
  EXPECT_EQ(Base64Decode("Zm9v", -4, &count), "");
  EXPECT_EQ(Base64DecodeLines("Zm9v", -1, &count), "");
  EXPECT_EQ(count, 0);
}

// Arbitrary bytes of every length: no read beyond the text (ASan), and never more than the bound.
TEST(Base64Test, ArbitraryTextStaysInBounds) {
  std::mt19937 rng(99);
  const char kMix[] = "AZaz09+/=\r\n\0\x7b\xff";
  for (int length = 1; length <= 40; ++length) {
    for (int round = 0; round < 50; ++round) {
      std::string text(static_cast<size_t>(length), '\0');
      for (auto& c : text) c = kMix[rng() % (sizeof kMix - 1)];
      const std::string heap = text;  // exact-size copy, so ASan sees an over-read
      std::unique_ptr<char[]> exact(new char[heap.size()]);
      std::copy(heap.begin(), heap.end(), exact.get());
      int32_t count = 0, lineCount = 0;
      const std::string plain = Base64Decode(exact.get(), length, &count);
      const std::string lines = Base64DecodeLines(exact.get(), length, &lineCount);
      ASSERT_LE(plain.size(), static_cast<size_t>((length + 3) / 4 * 3));
      ASSERT_LE(lines.size(), static_cast<size_t>((length + 3) / 4 * 3));
      ASSERT_EQ(count, static_cast<int32_t>(plain.size()));
      ASSERT_EQ(lineCount, static_cast<int32_t>(lines.size()));
    }
  }
}

}  // namespace
}  // namespace zv
