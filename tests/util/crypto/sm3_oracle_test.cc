// SM3 against OpenSSL as an outside oracle, over random data of lengths around the padding.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>

#include "support/record_builder.h"
#include "util/crypto/sm3.h"

namespace zv {
namespace {

std::string OurDigest(const std::string& data) {
  unsigned char digest[32];
  Sm3Hash(reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()), digest, nullptr);
  return test::HexOf(std::string(reinterpret_cast<char*>(digest), 32));
}

std::string OpensslDigest(const std::string& data) {
  unsigned char digest[32];
  unsigned int n = 0;
  EVP_Digest(data.data(), data.size(), digest, &n, EVP_sm3(), nullptr);
  return test::HexOf(std::string(reinterpret_cast<char*>(digest), n));
}

// Lengths around the padding boundary (55/56 bytes leave or take a second padding block).
TEST(Sm3Oracle, AgreesWithOpensslOverLengthsAndRandomData) {
  std::mt19937 rng(32905);
  for (size_t length : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u, 4096u}) {
    SCOPED_TRACE(length);
    std::string data(length, '\0');
    for (auto& c : data) c = static_cast<char>(rng());
    EXPECT_EQ(OurDigest(data), OpensslDigest(data));
  }
}

}  // namespace
}  // namespace zv
