#include "util/crypto/aes.h"

#include <cstring>

#include "util/crypto/aes_fast.h"

namespace zv {
namespace {

constexpr int kBlock = 16;

}  // namespace

int AesEcbDecrypt(const unsigned char key[16], const unsigned char* in, int length, unsigned char* out) {
  // Nothing to decrypt has no last byte to check: no valid plaintext either.
  if (length <= 0) return -1;
  aes_fast::DecryptEcb(key, in, static_cast<size_t>(length) / kBlock, out);
  if (length % kBlock != 0) return -1;
  // A last byte of 0 passes the check and removes nothing: callers rely on that for
  // requests whose plaintext was zero-padded by the sender.
  const unsigned padding = out[length - 1];
  if (padding > kBlock) return -2;
  for (unsigned i = 1; i <= padding; ++i) {
    if (out[length - i] != padding) return -2;
  }
  return length - static_cast<int>(padding);
}

int AesCbcEncrypt(const unsigned char key[16], const unsigned char iv[16], const unsigned char* in,
                  int length, unsigned char* out) {
  if (length < 0) length = 0;
  const size_t whole = static_cast<size_t>(length) / kBlock;
  const int rest = length % kBlock;
  unsigned char chain[kBlock];
  std::memcpy(chain, iv, kBlock);
  aes_fast::EncryptCbc(key, chain, in, whole, out);
  unsigned char last[kBlock];
  if (rest > 0) std::memcpy(last, in + whole * kBlock, static_cast<size_t>(rest));
  std::memset(last + rest, kBlock - rest, static_cast<size_t>(kBlock - rest));
  aes_fast::EncryptCbc(key, chain, last, 1, out + whole * kBlock);
  return length + kBlock - rest;
}

}  // namespace zv
