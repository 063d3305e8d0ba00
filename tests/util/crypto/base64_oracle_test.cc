// Base64 against OpenSSL as an outside oracle, over random bytes of lengths around the groups.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>

#include "util/crypto/base64.h"

namespace zv {
namespace {

TEST(Base64Oracle, AgreesWithOpensslOverRandomBytes) {
  std::mt19937 rng(4648);
  for (size_t length : {1u, 2u, 3u, 4u, 5u, 47u, 48u, 1000u, 4097u}) {
    SCOPED_TRACE(length);
    std::string bytes(length, '\0');
    for (auto& c : bytes) c = static_cast<char>(rng());
    std::string want(4 * ((length + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&want[0]),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(length));
    want.resize(static_cast<size_t>(n));
    const std::string text = Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), length);
    EXPECT_EQ(text, want);
    int32_t count = 0;
    EXPECT_EQ(Base64Decode(text.data(), static_cast<int>(text.size()), &count), bytes);
    std::string oracle(text.size(), '\0');
    const int m = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&oracle[0]),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    // The oracle keeps the padding bytes as zeros; the first bytes agree.
    EXPECT_EQ(oracle.substr(0, bytes.size()), bytes);
    EXPECT_GE(m, static_cast<int>(bytes.size()));
  }
}

}  // namespace
}  // namespace zv
