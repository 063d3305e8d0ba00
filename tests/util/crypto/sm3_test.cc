// SM3: the GB/T 32905 examples and the streaming steps against the one-shot hash.
// sm3_oracle_test.cc compares the hash with OpenSSL.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "util/crypto/sm3.h"

namespace zv {
namespace {

// Checks Sm3Hash against the known digests of a short and a 64-byte message, then uses it as the
// measure for Sm3Init, Sm3Update and Sm3Final. Digests are compared as lower-case hex, so a
// mismatch prints readably.
std::string Hex(const unsigned char* bytes, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) out += {kDigits[bytes[i] >> 4], kDigits[bytes[i] & 15]};
  return out;
}

std::string OurDigest(const std::string& data) {
  unsigned char digest[32];
  Sm3Hash(reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()), digest, nullptr);
  return Hex(digest, 32);
}

TEST(Sm3Test, StandardExamples) {
  // 16 times 4 is 64 bytes, exactly one SM3 block, so the padding fills a second block of its own.
  std::string sixtyFour;
  for (int i = 0; i < 16; ++i) sixtyFour += "abcd";
  EXPECT_EQ(OurDigest("abc"), "66c7f0f462eeedd9d1f2d46bdc10e4e24167c4875cf2f7a2297da02b8f4ba8e0");
  EXPECT_EQ(OurDigest(sixtyFour), "debe9ff92275b8a138604889c18e5a4d6fdb70e5387e5765293dcba39c0c5732");
}

TEST(Sm3Test, DigestLengthIsStoredOnlyWhenAsked) {
  unsigned char digest[32];
  // Starts at 0, so that 32 can only come from the call.
  int length = 0;
  Sm3Hash(reinterpret_cast<const unsigned char*>("abc"), 3, digest, &length);
  EXPECT_EQ(length, 32);
  Sm3Hash(reinterpret_cast<const unsigned char*>("abc"), 3, digest, nullptr);  // must not crash
}

TEST(Sm3Test, ChunkedUpdatesGiveTheOneShotDigest) {
  std::mt19937 rng(5);
  std::string data(777, '\0');
  for (auto& c : data) c = static_cast<char>(rng());
  // Sizes just below, at and above the 64-byte block, and one spanning several: 200 splits the 777
  // bytes into 200, 200, 200 and 177.
  for (int chunk : {1, 7, 63, 64, 65, 200}) {
    SCOPED_TRACE(chunk);
    Sm3Context ctx;
    Sm3Init(&ctx);
    for (size_t at = 0; at < data.size(); at += static_cast<size_t>(chunk)) {
      const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(chunk), data.size() - at));
      Sm3Update(&ctx, reinterpret_cast<const unsigned char*>(data.data()) + at, n);
      Sm3Update(&ctx, reinterpret_cast<const unsigned char*>(data.data()), 0);   // adds nothing
      Sm3Update(&ctx, reinterpret_cast<const unsigned char*>(data.data()), -5);  // adds nothing
    }
    unsigned char digest[32];
    Sm3Final(&ctx, digest);
    EXPECT_EQ(Hex(digest, 32), OurDigest(data));
  }
}

TEST(Sm3Test, NegativeCountHashesNothing) {
  unsigned char digest[32];
  Sm3Hash(reinterpret_cast<const unsigned char*>("abc"), -1, digest, nullptr);
  // A negative count acts like length 0, not as a huge unsigned one: the digest is that of the
  // empty message.
  EXPECT_EQ(Hex(digest, 32), OurDigest(""));
}

}  // namespace
}  // namespace zv
