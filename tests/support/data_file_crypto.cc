#include "support/data_file_crypto.h"

#if defined(_WIN32)
#include "support/aes_reference.h"
#include "util/crypto/sm3.h"
#else
#include <openssl/evp.h>

#include <memory>
#endif

namespace zvtest {

#if defined(_WIN32)
std::string Sm3(const std::string& bytes) {
  unsigned char digest[32];
  zv::Sm3Hash(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), digest, nullptr);
  return std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

std::string AesCbcDecrypt(const std::string& key, const std::string& iv, const std::string& cipher) {
  if (key.size() != 16 || iv.size() != 16 || cipher.empty() || cipher.size() % 16 != 0) return "";
  CAes aes;
  aes.ExpandKey128(reinterpret_cast<const unsigned char*>(key.data()));
  std::string plain(cipher.size(), '\0');
  const unsigned char* chain = reinterpret_cast<const unsigned char*>(iv.data());
  for (size_t at = 0; at < cipher.size(); at += 16) {
    const unsigned char* block = reinterpret_cast<const unsigned char*>(cipher.data()) + at;
    unsigned char* out = reinterpret_cast<unsigned char*>(&plain[at]);
    aes.DecryptBlock(block, out);
    for (int i = 0; i < 16; ++i) out[i] ^= chain[i];
    chain = block;
  }
  const size_t padding = static_cast<unsigned char>(plain.back());
  if (padding == 0 || padding > 16) return "";
  for (size_t i = plain.size() - padding; i < plain.size(); ++i) {
    if (static_cast<unsigned char>(plain[i]) != padding) return "";
  }
  plain.resize(plain.size() - padding);
  return plain;
}
#else
std::string Sm3(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sm3(), nullptr);
  return std::string(reinterpret_cast<char*>(digest), length);
}

std::string AesCbcDecrypt(const std::string& key, const std::string& iv, const std::string& cipher) {
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  std::string plain(cipher.size() + 16, '\0');
  int n = 0, tail = 0;
  EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                     reinterpret_cast<const unsigned char*>(iv.data()));
  EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(&plain[0]), &n,
                    reinterpret_cast<const unsigned char*>(cipher.data()), static_cast<int>(cipher.size()));
  if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(&plain[n]), &tail) != 1) return "";
  plain.resize(static_cast<size_t>(n + tail));
  return plain;
}
#endif

}  // namespace zvtest
