#include "util/crypto/aes_fast.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#define ZV_AES_X86 1
#include <smmintrin.h>
#include <wmmintrin.h>
#endif

namespace zv {

namespace aes_tables {
constexpr uint8_t kSbox[256] = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76,
    0xca, 0x82, 0xc9, 0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0,
    0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f, 0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15,
    0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07, 0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75,
    0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3, 0x29, 0xe3, 0x2f, 0x84,
    0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58, 0xcf,
    0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8,
    0x51, 0xa3, 0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2,
    0xcd, 0x0c, 0x13, 0xec, 0x5f, 0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73,
    0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88, 0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb,
    0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac, 0x62, 0x91, 0x95, 0xe4, 0x79,
    0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a, 0xae, 0x08,
    0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a,
    0x70, 0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e,
    0xe1, 0xf8, 0x98, 0x11, 0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf,
    0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42, 0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16,
};
constexpr uint8_t kInvSbox[256] = {
    0x52, 0x09, 0x6a, 0xd5, 0x30, 0x36, 0xa5, 0x38, 0xbf, 0x40, 0xa3, 0x9e, 0x81, 0xf3, 0xd7, 0xfb,
    0x7c, 0xe3, 0x39, 0x82, 0x9b, 0x2f, 0xff, 0x87, 0x34, 0x8e, 0x43, 0x44, 0xc4, 0xde, 0xe9, 0xcb,
    0x54, 0x7b, 0x94, 0x32, 0xa6, 0xc2, 0x23, 0x3d, 0xee, 0x4c, 0x95, 0x0b, 0x42, 0xfa, 0xc3, 0x4e,
    0x08, 0x2e, 0xa1, 0x66, 0x28, 0xd9, 0x24, 0xb2, 0x76, 0x5b, 0xa2, 0x49, 0x6d, 0x8b, 0xd1, 0x25,
    0x72, 0xf8, 0xf6, 0x64, 0x86, 0x68, 0x98, 0x16, 0xd4, 0xa4, 0x5c, 0xcc, 0x5d, 0x65, 0xb6, 0x92,
    0x6c, 0x70, 0x48, 0x50, 0xfd, 0xed, 0xb9, 0xda, 0x5e, 0x15, 0x46, 0x57, 0xa7, 0x8d, 0x9d, 0x84,
    0x90, 0xd8, 0xab, 0x00, 0x8c, 0xbc, 0xd3, 0x0a, 0xf7, 0xe4, 0x58, 0x05, 0xb8, 0xb3, 0x45, 0x06,
    0xd0, 0x2c, 0x1e, 0x8f, 0xca, 0x3f, 0x0f, 0x02, 0xc1, 0xaf, 0xbd, 0x03, 0x01, 0x13, 0x8a, 0x6b,
    0x3a, 0x91, 0x11, 0x41, 0x4f, 0x67, 0xdc, 0xea, 0x97, 0xf2, 0xcf, 0xce, 0xf0, 0xb4, 0xe6, 0x73,
    0x96, 0xac, 0x74, 0x22, 0xe7, 0xad, 0x35, 0x85, 0xe2, 0xf9, 0x37, 0xe8, 0x1c, 0x75, 0xdf, 0x6e,
    0x47, 0xf1, 0x1a, 0x71, 0x1d, 0x29, 0xc5, 0x89, 0x6f, 0xb7, 0x62, 0x0e, 0xaa, 0x18, 0xbe, 0x1b,
    0xfc, 0x56, 0x3e, 0x4b, 0xc6, 0xd2, 0x79, 0x20, 0x9a, 0xdb, 0xc0, 0xfe, 0x78, 0xcd, 0x5a, 0xf4,
    0x1f, 0xdd, 0xa8, 0x33, 0x88, 0x07, 0xc7, 0x31, 0xb1, 0x12, 0x10, 0x59, 0x27, 0x80, 0xec, 0x5f,
    0x60, 0x51, 0x7f, 0xa9, 0x19, 0xb5, 0x4a, 0x0d, 0x2d, 0xe5, 0x7a, 0x9f, 0x93, 0xc9, 0x9c, 0xef,
    0xa0, 0xe0, 0x3b, 0x4d, 0xae, 0x2a, 0xf5, 0xb0, 0xc8, 0xeb, 0xbb, 0x3c, 0x83, 0x53, 0x99, 0x61,
    0x17, 0x2b, 0x04, 0x7e, 0xba, 0x77, 0xd6, 0x26, 0xe1, 0x69, 0x14, 0x63, 0x55, 0x21, 0x0c, 0x7d,
};
}  // namespace aes_tables

namespace aes_fast {
namespace {

constexpr int kRounds = 10;
constexpr int kWords = 4 * (kRounds + 1);

// ---- table form: each round is four lookups per column into tables that fold SubBytes,
// ShiftRows and MixColumns (or their inverses) into one 32-bit word.

constexpr uint8_t Xt(uint8_t b) { return static_cast<uint8_t>((b << 1) ^ ((b & 0x80) ? 0x1b : 0)); }

constexpr uint8_t Mul(uint8_t a, uint8_t b) {
  uint8_t product = 0;
  for (; b; b >>= 1, a = Xt(a)) {
    if (b & 1) product ^= a;
  }
  return product;
}

constexpr uint32_t Ror8(uint32_t w) { return (w >> 8) | (w << 24); }

struct Tables {
  uint32_t te[4][256];
  uint32_t td[4][256];
};

constexpr uint32_t Word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  return (uint32_t{b0} << 24) | (uint32_t{b1} << 16) | (uint32_t{b2} << 8) | b3;
}

// Constant expressions, so the compiler builds the round tables.
constexpr const uint8_t (&kS)[256] = aes_tables::kSbox;
constexpr const uint8_t (&kIs)[256] = aes_tables::kInvSbox;

constexpr Tables MakeTables() {
  Tables t{};
  for (int x = 0; x < 256; ++x) {
    const uint8_t s = kS[x], is = kIs[x];
    t.te[0][x] = Word(Mul(s, 2), s, s, Mul(s, 3));
    t.td[0][x] = Word(Mul(is, 14), Mul(is, 9), Mul(is, 13), Mul(is, 11));
    for (int k = 1; k < 4; ++k) {
      t.te[k][x] = Ror8(t.te[k - 1][x]);
      t.td[k][x] = Ror8(t.td[k - 1][x]);
    }
  }
  return t;
}

constexpr Tables kT = MakeTables();

uint32_t Load32(const unsigned char* p) { return Word(p[0], p[1], p[2], p[3]); }

void Store32(unsigned char* p, uint32_t w) {
  p[0] = static_cast<uint8_t>(w >> 24);
  p[1] = static_cast<uint8_t>(w >> 16);
  p[2] = static_cast<uint8_t>(w >> 8);
  p[3] = static_cast<uint8_t>(w);
}

uint32_t SubWord(uint32_t w) { return Word(kS[w >> 24], kS[(w >> 16) & 0xff], kS[(w >> 8) & 0xff], kS[w & 0xff]); }

void ExpandEncrypt(const unsigned char key[16], uint32_t rk[kWords]) {
  for (int i = 0; i < 4; ++i) rk[i] = Load32(key + 4 * i);
  uint8_t rcon = 1;
  for (int i = 4; i < kWords; ++i) {
    uint32_t temp = rk[i - 1];
    if (i % 4 == 0) {
      temp = SubWord((temp << 8) | (temp >> 24)) ^ (uint32_t{rcon} << 24);
      rcon = Xt(rcon);
    }
    rk[i] = rk[i - 4] ^ temp;
  }
}

uint32_t InvMixWord(uint32_t w) {
  // td[k][InvS^-1(b)] = td[k][S(b)] gives InvMixColumns of the plain bytes.
  return kT.td[0][kS[w >> 24]] ^ kT.td[1][kS[(w >> 16) & 0xff]] ^ kT.td[2][kS[(w >> 8) & 0xff]] ^
         kT.td[3][kS[w & 0xff]];
}

// The equivalent inverse cipher's schedule: rounds in reverse, InvMixColumns on the inner ones.
void ExpandDecrypt(const unsigned char key[16], uint32_t dk[kWords]) {
  uint32_t rk[kWords];
  ExpandEncrypt(key, rk);
  for (int round = 0; round <= kRounds; ++round) {
    for (int c = 0; c < 4; ++c) {
      const uint32_t w = rk[4 * (kRounds - round) + c];
      dk[4 * round + c] = (round == 0 || round == kRounds) ? w : InvMixWord(w);
    }
  }
}

void EncryptBlockTable(const uint32_t rk[kWords], const unsigned char in[16], unsigned char out[16]) {
  uint32_t s0 = Load32(in) ^ rk[0], s1 = Load32(in + 4) ^ rk[1];
  uint32_t s2 = Load32(in + 8) ^ rk[2], s3 = Load32(in + 12) ^ rk[3];
  const auto& te = kT.te;
  for (int round = 1; round < kRounds; ++round) {
    const uint32_t* k = rk + 4 * round;
    const uint32_t t0 = te[0][s0 >> 24] ^ te[1][(s1 >> 16) & 0xff] ^ te[2][(s2 >> 8) & 0xff] ^ te[3][s3 & 0xff] ^ k[0];
    const uint32_t t1 = te[0][s1 >> 24] ^ te[1][(s2 >> 16) & 0xff] ^ te[2][(s3 >> 8) & 0xff] ^ te[3][s0 & 0xff] ^ k[1];
    const uint32_t t2 = te[0][s2 >> 24] ^ te[1][(s3 >> 16) & 0xff] ^ te[2][(s0 >> 8) & 0xff] ^ te[3][s1 & 0xff] ^ k[2];
    const uint32_t t3 = te[0][s3 >> 24] ^ te[1][(s0 >> 16) & 0xff] ^ te[2][(s1 >> 8) & 0xff] ^ te[3][s2 & 0xff] ^ k[3];
    s0 = t0, s1 = t1, s2 = t2, s3 = t3;
  }
  const uint32_t* k = rk + 4 * kRounds;
  Store32(out, Word(kS[s0 >> 24], kS[(s1 >> 16) & 0xff], kS[(s2 >> 8) & 0xff], kS[s3 & 0xff]) ^ k[0]);
  Store32(out + 4, Word(kS[s1 >> 24], kS[(s2 >> 16) & 0xff], kS[(s3 >> 8) & 0xff], kS[s0 & 0xff]) ^ k[1]);
  Store32(out + 8, Word(kS[s2 >> 24], kS[(s3 >> 16) & 0xff], kS[(s0 >> 8) & 0xff], kS[s1 & 0xff]) ^ k[2]);
  Store32(out + 12, Word(kS[s3 >> 24], kS[(s0 >> 16) & 0xff], kS[(s1 >> 8) & 0xff], kS[s2 & 0xff]) ^ k[3]);
}

void DecryptBlockTable(const uint32_t dk[kWords], const unsigned char in[16], unsigned char out[16]) {
  uint32_t s0 = Load32(in) ^ dk[0], s1 = Load32(in + 4) ^ dk[1];
  uint32_t s2 = Load32(in + 8) ^ dk[2], s3 = Load32(in + 12) ^ dk[3];
  const auto& td = kT.td;
  for (int round = 1; round < kRounds; ++round) {
    const uint32_t* k = dk + 4 * round;
    const uint32_t t0 = td[0][s0 >> 24] ^ td[1][(s3 >> 16) & 0xff] ^ td[2][(s2 >> 8) & 0xff] ^ td[3][s1 & 0xff] ^ k[0];
    const uint32_t t1 = td[0][s1 >> 24] ^ td[1][(s0 >> 16) & 0xff] ^ td[2][(s3 >> 8) & 0xff] ^ td[3][s2 & 0xff] ^ k[1];
    const uint32_t t2 = td[0][s2 >> 24] ^ td[1][(s1 >> 16) & 0xff] ^ td[2][(s0 >> 8) & 0xff] ^ td[3][s3 & 0xff] ^ k[2];
    const uint32_t t3 = td[0][s3 >> 24] ^ td[1][(s2 >> 16) & 0xff] ^ td[2][(s1 >> 8) & 0xff] ^ td[3][s0 & 0xff] ^ k[3];
    s0 = t0, s1 = t1, s2 = t2, s3 = t3;
  }
  const uint32_t* k = dk + 4 * kRounds;
  Store32(out, Word(kIs[s0 >> 24], kIs[(s3 >> 16) & 0xff], kIs[(s2 >> 8) & 0xff], kIs[s1 & 0xff]) ^ k[0]);
  Store32(out + 4, Word(kIs[s1 >> 24], kIs[(s0 >> 16) & 0xff], kIs[(s3 >> 8) & 0xff], kIs[s2 & 0xff]) ^ k[1]);
  Store32(out + 8, Word(kIs[s2 >> 24], kIs[(s1 >> 16) & 0xff], kIs[(s0 >> 8) & 0xff], kIs[s3 & 0xff]) ^ k[2]);
  Store32(out + 12, Word(kIs[s3 >> 24], kIs[(s2 >> 16) & 0xff], kIs[(s1 >> 8) & 0xff], kIs[s0 & 0xff]) ^ k[3]);
}

#ifdef ZV_AES_X86
#define ZV_AESNI __attribute__((target("aes,sse4.1")))

// The assist instruction gives SubWord(RotWord) with rcon in its top word; rcon must be an
// immediate, hence the macro.
ZV_AESNI inline __m128i ExpandStep(__m128i key, __m128i assist) {
  assist = _mm_shuffle_epi32(assist, 0xff);
  key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
  key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
  key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
  return _mm_xor_si128(key, assist);
}

#define ZV_EXPAND(i, rcon) rk[i] = ExpandStep(rk[i - 1], _mm_aeskeygenassist_si128(rk[i - 1], rcon))

ZV_AESNI void ExpandNi(const unsigned char key[16], __m128i rk[kRounds + 1]) {
  rk[0] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key));
  ZV_EXPAND(1, 0x01);
  ZV_EXPAND(2, 0x02);
  ZV_EXPAND(3, 0x04);
  ZV_EXPAND(4, 0x08);
  ZV_EXPAND(5, 0x10);
  ZV_EXPAND(6, 0x20);
  ZV_EXPAND(7, 0x40);
  ZV_EXPAND(8, 0x80);
  ZV_EXPAND(9, 0x1b);
  ZV_EXPAND(10, 0x36);
}
#undef ZV_EXPAND

ZV_AESNI void ExpandDecryptNi(const unsigned char key[16], __m128i dk[kRounds + 1]) {
  __m128i rk[kRounds + 1];
  ExpandNi(key, rk);
  dk[0] = rk[kRounds];
  for (int round = 1; round < kRounds; ++round) dk[round] = _mm_aesimc_si128(rk[kRounds - round]);
  dk[kRounds] = rk[0];
}

// Four blocks in flight hide the latency of the decryption rounds.
ZV_AESNI void Decrypt4Ni(const __m128i dk[kRounds + 1], const unsigned char* in, unsigned char* out) {
  const __m128i* src = reinterpret_cast<const __m128i*>(in);
  __m128i b0 = _mm_xor_si128(_mm_loadu_si128(src), dk[0]);
  __m128i b1 = _mm_xor_si128(_mm_loadu_si128(src + 1), dk[0]);
  __m128i b2 = _mm_xor_si128(_mm_loadu_si128(src + 2), dk[0]);
  __m128i b3 = _mm_xor_si128(_mm_loadu_si128(src + 3), dk[0]);
  for (int round = 1; round < kRounds; ++round) {
    b0 = _mm_aesdec_si128(b0, dk[round]);
    b1 = _mm_aesdec_si128(b1, dk[round]);
    b2 = _mm_aesdec_si128(b2, dk[round]);
    b3 = _mm_aesdec_si128(b3, dk[round]);
  }
  __m128i* dst = reinterpret_cast<__m128i*>(out);
  _mm_storeu_si128(dst, _mm_aesdeclast_si128(b0, dk[kRounds]));
  _mm_storeu_si128(dst + 1, _mm_aesdeclast_si128(b1, dk[kRounds]));
  _mm_storeu_si128(dst + 2, _mm_aesdeclast_si128(b2, dk[kRounds]));
  _mm_storeu_si128(dst + 3, _mm_aesdeclast_si128(b3, dk[kRounds]));
}

ZV_AESNI void Decrypt1Ni(const __m128i dk[kRounds + 1], const unsigned char* in, unsigned char* out) {
  __m128i b = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), dk[0]);
  for (int round = 1; round < kRounds; ++round) b = _mm_aesdec_si128(b, dk[round]);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_aesdeclast_si128(b, dk[kRounds]));
}

ZV_AESNI void DecryptEcbNiImpl(const unsigned char key[16], const unsigned char* in, size_t blocks,
                               unsigned char* out) {
  __m128i dk[kRounds + 1];
  ExpandDecryptNi(key, dk);
  size_t i = 0;
  for (; i + 4 <= blocks; i += 4) Decrypt4Ni(dk, in + 16 * i, out + 16 * i);
  for (; i < blocks; ++i) Decrypt1Ni(dk, in + 16 * i, out + 16 * i);
}

ZV_AESNI void EncryptCbcNiImpl(const unsigned char key[16], unsigned char chain[16], const unsigned char* in,
                               size_t blocks, unsigned char* out) {
  __m128i rk[kRounds + 1];
  ExpandNi(key, rk);
  __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chain));
  for (size_t i = 0; i < blocks; ++i) {
    c = _mm_xor_si128(c, _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * i)));
    c = _mm_xor_si128(c, rk[0]);
    for (int round = 1; round < kRounds; ++round) c = _mm_aesenc_si128(c, rk[round]);
    c = _mm_aesenclast_si128(c, rk[kRounds]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * i), c);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(chain), c);
}
#undef ZV_AESNI

bool DetectAesNi() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse4.1");
}
#else
bool DetectAesNi() { return false; }
#endif

}  // namespace

bool HaveAesNi() {
  static const bool have = DetectAesNi();
  return have;
}

void DecryptEcbTable(const unsigned char key[16], const unsigned char* in, size_t blocks, unsigned char* out) {
  uint32_t dk[kWords];
  ExpandDecrypt(key, dk);
  for (size_t i = 0; i < blocks; ++i) DecryptBlockTable(dk, in + 16 * i, out + 16 * i);
}

void EncryptCbcTable(const unsigned char key[16], unsigned char chain[16], const unsigned char* in,
                     size_t blocks, unsigned char* out) {
  uint32_t rk[kWords];
  ExpandEncrypt(key, rk);
  for (size_t i = 0; i < blocks; ++i) {
    unsigned char block[16];
    for (int b = 0; b < 16; ++b) block[b] = static_cast<unsigned char>(in[16 * i + b] ^ chain[b]);
    EncryptBlockTable(rk, block, chain);
    std::memcpy(out + 16 * i, chain, 16);
  }
}

void DecryptEcbNi(const unsigned char key[16], const unsigned char* in, size_t blocks, unsigned char* out) {
#ifdef ZV_AES_X86
  DecryptEcbNiImpl(key, in, blocks, out);
#else
  DecryptEcbTable(key, in, blocks, out);
#endif
}

void EncryptCbcNi(const unsigned char key[16], unsigned char chain[16], const unsigned char* in,
                  size_t blocks, unsigned char* out) {
#ifdef ZV_AES_X86
  EncryptCbcNiImpl(key, chain, in, blocks, out);
#else
  EncryptCbcTable(key, chain, in, blocks, out);
#endif
}

void DecryptEcb(const unsigned char key[16], const unsigned char* in, size_t blocks, unsigned char* out) {
  if (HaveAesNi()) {
    DecryptEcbNi(key, in, blocks, out);
  } else {
    DecryptEcbTable(key, in, blocks, out);
  }
}

void EncryptCbc(const unsigned char key[16], unsigned char chain[16], const unsigned char* in, size_t blocks,
                unsigned char* out) {
  if (HaveAesNi()) {
    EncryptCbcNi(key, chain, in, blocks, out);
  } else {
    EncryptCbcTable(key, chain, in, blocks, out);
  }
}

}  // namespace aes_fast
}  // namespace zv
