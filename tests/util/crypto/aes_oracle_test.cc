// AES-128 against OpenSSL as an outside oracle: ECB decryption with PKCS#7 removed, and CBC
// encryption with PKCS#7 added, over random keys and lengths.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <vector>

#include "util/crypto/aes.h"

namespace zv {
namespace {

using Bytes = std::vector<unsigned char>;

// Checks AesEcbDecrypt and AesCbcEncrypt by running the same key and data through OpenSSL and
// comparing bytes. OpensslCrypt makes the ciphertext that the ECB test decrypts, the ciphertext
// that the first CBC test expects, and the plaintext that the second one inspects. The generators
// have fixed seeds, so a failing length fails again with the same bytes.
Bytes RandomBytes(std::mt19937& rng, size_t n) {
  Bytes out(n);
  for (auto& b : out) b = static_cast<unsigned char>(rng());
  return out;
}

Bytes OpensslCrypt(const EVP_CIPHER* cipher, bool encrypt, const Bytes& key, const unsigned char* iv,
                   const Bytes& in, bool pad) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  // Padding adds at most one 16-byte block, so 32 spare bytes hold what both calls write; the
  // resize below cuts the rest off.
  Bytes out(in.size() + 32);
  int n = 0, tail = 0;
  EVP_CipherInit_ex(ctx, cipher, nullptr, key.data(), iv, encrypt ? 1 : 0);
  EVP_CIPHER_CTX_set_padding(ctx, pad ? 1 : 0);
  EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
  EVP_CipherFinal_ex(ctx, out.data() + n, &tail);
  EVP_CIPHER_CTX_free(ctx);
  out.resize(static_cast<size_t>(n + tail));
  return out;
}

TEST(AesOracle, EcbDecryptAgreesWithOpensslAndStripsPkcs7) {
  std::mt19937 rng(7);
  for (size_t length : {0u, 1u, 15u, 16u, 17u, 100u, 4095u}) {
    SCOPED_TRACE(length);
    const Bytes key = RandomBytes(rng, 16), plain = RandomBytes(rng, length);
    const Bytes cipher = OpensslCrypt(EVP_aes_128_ecb(), true, key, nullptr, plain, true);
    Bytes out(cipher.size());
    const int n = AesEcbDecrypt(key.data(), cipher.data(), static_cast<int>(cipher.size()), out.data());
    ASSERT_EQ(n, static_cast<int>(length));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + n), plain);
  }
}

TEST(AesOracle, CbcEncryptAgreesWithOpenssl) {
  std::mt19937 rng(11);
  for (size_t length : {0u, 1u, 15u, 16u, 31u, 32u, 1000u}) {
    SCOPED_TRACE(length);
    const Bytes key = RandomBytes(rng, 16), iv = RandomBytes(rng, 16), plain = RandomBytes(rng, length);
    Bytes out(length + 16);
    const int n = AesCbcEncrypt(key.data(), iv.data(), plain.data(), static_cast<int>(length), out.data());
    // Padding adds 1 to 16 bytes: 15 gives 15 + 16 - 15 = 16, and 16 gives 16 + 16 - 0 = 32.
    ASSERT_EQ(n, static_cast<int>(length + 16 - length % 16));
    out.resize(static_cast<size_t>(n));
    EXPECT_EQ(out, OpensslCrypt(EVP_aes_128_cbc(), true, key, iv.data(), plain, true));
  }
}

TEST(AesOracle, CbcPadsAWholeBlockWhenTheLengthIsAMultiple) {
  const Bytes key(16, 1), iv(16, 2), plain(16, 'a');
  Bytes out(32);
  ASSERT_EQ(AesCbcEncrypt(key.data(), iv.data(), plain.data(), 16, out.data()), 32);
  // With padding left on, OpenSSL would strip the sixteen 0x10 bytes and the last block could not
  // be compared.
  const Bytes back = OpensslCrypt(EVP_aes_128_cbc(), false, key, iv.data(), out, false);
  Bytes want = plain;
  want.insert(want.end(), 16, 0x10);
  EXPECT_EQ(back, want);
}

}  // namespace
}  // namespace zv
