/*
 * Decrypts padded ECB messages and encrypts padded CBC data under 16-byte keys, keeping the length
 * and padding rules here and leaving the block work to aes_fast. CAes is a separate byte-wise
 * cipher that the two framing functions do not call. Its key, Nb, Nk and Nr must be set and
 * KeyExpansion run before EncryptBlock or DecryptBlock, which read roundKey. Both work in the
 * shared state member, so one object handles one block at a time.
 */
#include "util/aes.h"

#include <cstring>

#include "util/aes_fast.h"

namespace zv {

namespace {

constexpr int kBlock = 16;

uint8_t Xtime(uint8_t b) { return static_cast<uint8_t>((b << 1) ^ ((b & 0x80) ? 0x1b : 0)); }

// Multiplies in the AES field by XORing the doublings of a that the bits of b select. For a = 0x57
// and b = 0x13 these are 0x57, 0xae and 0x07, giving 0xfe.
uint8_t Multiply(uint8_t a, uint8_t b) {
  uint8_t product = 0;
  while (b) {
    if (b & 1) product ^= a;
    a = Xtime(a);
    b >>= 1;
  }
  return product;
}

}  // namespace

// ---- the FIPS-197 steps: plain, byte by byte, the form the fast paths are checked against

void CAes::KeyExpansion() {
  uint8_t* w = roundKey;
  std::memcpy(w, key, 4 * Nk);
  uint8_t rcon = 0x01;
  // With Nb = 4, Nk = 4 and Nr = 10 this fills words 4 to 43, 176 bytes in all; Nk = 8 and Nr = 14
  // use all 240 bytes of roundKey.
  for (int i = Nk; i < Nb * (Nr + 1); ++i) {
    uint32_t temp = (uint32_t{w[4 * (i - 1)]} << 24) | (uint32_t{w[4 * (i - 1) + 1]} << 16) |
                    (uint32_t{w[4 * (i - 1) + 2]} << 8) | w[4 * (i - 1) + 3];
    if (i % Nk == 0) {
      temp = SubWord((temp << 8) | (temp >> 24)) ^ (uint32_t{rcon} << 24);
      rcon = Xtime(rcon);
    } else if (Nk > 6 && i % Nk == 4) {
      temp = SubWord(temp);
    }
    for (int b = 0; b < 4; ++b) {
      w[4 * i + b] = static_cast<uint8_t>(w[4 * (i - Nk) + b] ^ (temp >> (24 - 8 * b)));
    }
  }
}

uint32_t CAes::SubWord(uint32_t word) {
  const uint8_t* s = aes_tables::kSbox;
  return (uint32_t{s[word >> 24]} << 24) | (uint32_t{s[(word >> 16) & 0xff]} << 16) |
         (uint32_t{s[(word >> 8) & 0xff]} << 8) | s[word & 0xff];
}

namespace {

// Round key bytes are in input order (column after column); the state is row-major.
void AddRoundKey(unsigned char state[16], const unsigned char* roundKey) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) state[r * 4 + c] ^= roundKey[c * 4 + r];
}

void LoadState(unsigned char state[16], const unsigned char in[16]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) state[r * 4 + c] = in[r + 4 * c];
}

void StoreState(const unsigned char state[16], unsigned char out[16]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[r + 4 * c] = state[r * 4 + c];
}

}  // namespace

void CAes::EncryptBlock(const unsigned char in[16], unsigned char out[16]) {
  LoadState(state, in);
  AddRoundKey(state, roundKey);
  for (int round = 1; round < Nr; ++round) {
    SubBytes();
    ShiftRows();
    MixColumns();
    AddRoundKey(state, roundKey + round * Nb * 4);
  }
  // The last round has no MixColumns, so it stands outside the loop.
  SubBytes();
  ShiftRows();
  AddRoundKey(state, roundKey + Nr * Nb * 4);
  StoreState(state, out);
}

void CAes::DecryptBlock(const unsigned char in[16], unsigned char out[16]) {
  LoadState(state, in);
  AddRoundKey(state, roundKey + Nr * Nb * 4);
  for (int round = Nr - 1; round > 0; --round) {
    InvShiftRows();
    InvSubBytes();
    // The key goes in before InvMixColumns, so the encryption schedule serves unchanged; the fast
    // decryption swaps these two steps and needs transformed keys.
    AddRoundKey(state, roundKey + round * Nb * 4);
    InvMixColumns();
  }
  InvShiftRows();
  InvSubBytes();
  AddRoundKey(state, roundKey);
  StoreState(state, out);
}

void CAes::SubBytes() {
  for (unsigned char& b : state) b = aes_tables::kSbox[b];
}

void CAes::InvSubBytes() {
  for (unsigned char& b : state) b = aes_tables::kInvSbox[b];
}

void CAes::ShiftRows() {
  unsigned char row[4];
  for (int r = 1; r < 4; ++r) {
    // Row r turns left by r, so row 1 goes from a b c d to b c d a; the temporary row keeps unread
    // bytes from being overwritten.
    for (int c = 0; c < 4; ++c) row[c] = state[r * 4 + (c + r) % 4];
    std::memcpy(state + r * 4, row, 4);
  }
}

void CAes::InvShiftRows() {
  unsigned char row[4];
  for (int r = 1; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) row[(c + r) % 4] = state[r * 4 + c];
    std::memcpy(state + r * 4, row, 4);
  }
}

void CAes::MixColumns() {
  for (int c = 0; c < 4; ++c) {
    const uint8_t a0 = state[c], a1 = state[4 + c], a2 = state[8 + c], a3 = state[12 + c];
    state[c] = static_cast<uint8_t>(Multiply(a0, 2) ^ Multiply(a1, 3) ^ a2 ^ a3);
    state[4 + c] = static_cast<uint8_t>(a0 ^ Multiply(a1, 2) ^ Multiply(a2, 3) ^ a3);
    state[8 + c] = static_cast<uint8_t>(a0 ^ a1 ^ Multiply(a2, 2) ^ Multiply(a3, 3));
    state[12 + c] = static_cast<uint8_t>(Multiply(a0, 3) ^ a1 ^ a2 ^ Multiply(a3, 2));
  }
}

void CAes::InvMixColumns() {
  for (int c = 0; c < 4; ++c) {
    const uint8_t a0 = state[c], a1 = state[4 + c], a2 = state[8 + c], a3 = state[12 + c];
    state[c] = static_cast<uint8_t>(Multiply(a0, 14) ^ Multiply(a1, 11) ^ Multiply(a2, 13) ^ Multiply(a3, 9));
    state[4 + c] = static_cast<uint8_t>(Multiply(a0, 9) ^ Multiply(a1, 14) ^ Multiply(a2, 11) ^ Multiply(a3, 13));
    state[8 + c] = static_cast<uint8_t>(Multiply(a0, 13) ^ Multiply(a1, 9) ^ Multiply(a2, 14) ^ Multiply(a3, 11));
    state[12 + c] = static_cast<uint8_t>(Multiply(a0, 11) ^ Multiply(a1, 13) ^ Multiply(a2, 9) ^ Multiply(a3, 14));
  }
}

// ---- the library's framing, over the fast path

int AesEcbDecrypt(const unsigned char key[16], const unsigned char* in, int length, unsigned char* out) {
  // Nothing to decrypt has no last byte to check: no valid plaintext either.
  if (length <= 0) return -1;
  // Whole blocks are written before the length is judged: 20 bytes of input leave one decrypted
  // block in out and still return -1.
  aes_fast::DecryptEcb(key, in, static_cast<size_t>(length) / kBlock, out);
  if (length % kBlock != 0) return -1;
  // A last byte of 0 passes the check and removes nothing: callers rely on that for
  // requests whose plaintext was zero-padded by the sender.
  const unsigned padding = out[length - 1];
  // length is at least 16 here, so this limit also keeps the loop's index inside out.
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
  // EncryptCbc overwrites chain with the last ciphertext block; the copy leaves the caller's iv
  // unchanged.
  std::memcpy(chain, iv, kBlock);
  aes_fast::EncryptCbc(key, chain, in, whole, out);
  unsigned char last[kBlock];
  if (rest > 0) std::memcpy(last, in + whole * kBlock, static_cast<size_t>(rest));
  // A length of 20 leaves 4 bytes, followed by 12 bytes of 0x0c. A length of 16 still gets a full
  // block of 0x10, so out needs 32 bytes in both cases.
  std::memset(last + rest, kBlock - rest, static_cast<size_t>(kBlock - rest));
  // chain now holds the last block written, or the iv when there was none, which links the padded
  // block to what precedes it.
  aes_fast::EncryptCbc(key, chain, last, 1, out + whole * kBlock);
  return length + kBlock - rest;
}

}  // namespace zv
