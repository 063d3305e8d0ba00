#include "support/aes_reference.h"

#include <cstring>

namespace zvtest {

namespace {

uint8_t Xtime(uint8_t b) { return static_cast<uint8_t>((b << 1) ^ ((b & 0x80) ? 0x1b : 0)); }

uint8_t Multiply(uint8_t a, uint8_t b) {
  uint8_t product = 0;
  while (b) {
    if (b & 1) product ^= a;
    a = Xtime(a);
    b >>= 1;
  }
  return product;
}

uint8_t RotateLeft(uint8_t b, int n) { return static_cast<uint8_t>((b << n) | (b >> (8 - n))); }

struct Sboxes {
  uint8_t forward[256];
  uint8_t inverse[256];
};

// FIPS-197 5.1.1: the multiplicative inverse in GF(2^8) (zero for zero), then the affine map.
Sboxes DeriveSboxes() {
  Sboxes t{};
  for (int x = 0; x < 256; ++x) {
    uint8_t inverse = 0;
    for (int y = 1; x != 0 && y < 256; ++y) {
      if (Multiply(static_cast<uint8_t>(x), static_cast<uint8_t>(y)) == 1) inverse = static_cast<uint8_t>(y);
    }
    const uint8_t s = static_cast<uint8_t>(inverse ^ RotateLeft(inverse, 1) ^ RotateLeft(inverse, 2) ^
                                           RotateLeft(inverse, 3) ^ RotateLeft(inverse, 4) ^ 0x63);
    t.forward[x] = s;
    t.inverse[s] = static_cast<uint8_t>(x);
  }
  return t;
}

const Sboxes& Tables() {
  static const Sboxes tables = DeriveSboxes();
  return tables;
}

}  // namespace

void CAes::ExpandKey128(const unsigned char key128[16]) {
  Nb = 4, Nk = 4, Nr = 10;
  std::memcpy(key, key128, 16);
  KeyExpansion();
}

void CAes::KeyExpansion() {
  uint8_t* w = roundKey;
  std::memcpy(w, key, 4 * Nk);
  uint8_t rcon = 0x01;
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
  const uint8_t* s = Tables().forward;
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
    AddRoundKey(state, roundKey + round * Nb * 4);
    InvMixColumns();
  }
  InvShiftRows();
  InvSubBytes();
  AddRoundKey(state, roundKey);
  StoreState(state, out);
}

void CAes::SubBytes() {
  for (unsigned char& b : state) b = Tables().forward[b];
}

void CAes::InvSubBytes() {
  for (unsigned char& b : state) b = Tables().inverse[b];
}

void CAes::ShiftRows() {
  unsigned char row[4];
  for (int r = 1; r < 4; ++r) {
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

}  // namespace zvtest
