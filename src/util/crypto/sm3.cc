#include "util/crypto/sm3.h"

#include <cstring>

namespace zv {

namespace {

constexpr int kBlock = 64;
constexpr int kDigestLength = 32;

inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> ((32 - n) & 31)); }
inline uint32_t P0(uint32_t x) { return x ^ Rotl(x, 9) ^ Rotl(x, 17); }
inline uint32_t P1(uint32_t x) { return x ^ Rotl(x, 15) ^ Rotl(x, 23); }

inline uint32_t Load32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

inline void Store32(unsigned char* p, uint32_t w) {
  p[0] = static_cast<unsigned char>(w >> 24);
  p[1] = static_cast<unsigned char>(w >> 16);
  p[2] = static_cast<unsigned char>(w >> 8);
  p[3] = static_cast<unsigned char>(w);
}

// T_j rotated left by j (mod 32), precomputed.
constexpr uint32_t RotatedT(int j) {
  const uint32_t t = j < 16 ? 0x79cc4519u : 0x7a879d8au;
  const int n = j % 32;
  return n == 0 ? t : (t << n) | (t >> (32 - n));
}

struct RoundConstants {
  uint32_t k[64];
};

constexpr RoundConstants MakeConstants() {
  RoundConstants c{};
  for (int j = 0; j < 64; ++j) c.k[j] = RotatedT(j);
  return c;
}

constexpr RoundConstants kK = MakeConstants();

// One round; the rotations of B and F by 9 and 19 are applied in place so that the eight words
// never shift: each call names them in the order of that round.
#define SM3_ROUND(j, a, b, c, d, e, f, g, h, FF, GG)                      \
  do {                                                                     \
    if ((j) >= 12) w[(j) + 4] = Expand(w, (j) + 4);                         \
    const uint32_t a12 = Rotl(a, 12);                                      \
    const uint32_t ss1 = Rotl(a12 + (e + kK.k[j]), 7);                     \
    const uint32_t tt1 = (FF(a, b, c) + d + (w[j] ^ w[j + 4])) + (ss1 ^ a12); \
    const uint32_t tt2 = (GG(e, f, g) + h + w[j]) + ss1;                   \
    b = Rotl(b, 9);                                                        \
    d = tt1;                                                               \
    f = Rotl(f, 19);                                                       \
    h = P0(tt2);                                                           \
  } while (0)

#define FF0(x, y, z) ((x) ^ (y) ^ (z))
#define GG0(x, y, z) ((x) ^ (y) ^ (z))
#define FF1(x, y, z) (((x) & (y)) | (((x) | (y)) & (z)))
#define GG1(x, y, z) ((((y) ^ (z)) & (x)) ^ (z))

#define SM3_ROUNDS8(j, FF, GG)                                   \
  SM3_ROUND(j + 0, a, b, c, d, e, f, g, h, FF, GG);              \
  SM3_ROUND(j + 1, d, a, b, c, h, e, f, g, FF, GG);              \
  SM3_ROUND(j + 2, c, d, a, b, g, h, e, f, FF, GG);              \
  SM3_ROUND(j + 3, b, c, d, a, f, g, h, e, FF, GG);              \
  SM3_ROUND(j + 4, a, b, c, d, e, f, g, h, FF, GG);              \
  SM3_ROUND(j + 5, d, a, b, c, h, e, f, g, FF, GG);              \
  SM3_ROUND(j + 6, c, d, a, b, g, h, e, f, FF, GG);              \
  SM3_ROUND(j + 7, b, c, d, a, f, g, h, e, FF, GG)

// The message expansion runs inside the rounds, a few words ahead of its use, so that it
// overlaps with their dependency chain instead of preceding it.
inline uint32_t Expand(const uint32_t* w, int j) {
  return P1(w[j - 16] ^ w[j - 9] ^ Rotl(w[j - 3], 15)) ^ Rotl(w[j - 13], 7) ^ w[j - 6];
}

void CompressBlock(uint32_t state[8], const unsigned char* block) {
  uint32_t w[68];
  for (int j = 0; j < 16; ++j) w[j] = Load32(block + 4 * j);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  SM3_ROUNDS8(0, FF0, GG0);
  SM3_ROUNDS8(8, FF0, GG0);
  SM3_ROUNDS8(16, FF1, GG1);
  SM3_ROUNDS8(24, FF1, GG1);
  SM3_ROUNDS8(32, FF1, GG1);
  SM3_ROUNDS8(40, FF1, GG1);
  SM3_ROUNDS8(48, FF1, GG1);
  SM3_ROUNDS8(56, FF1, GG1);
  state[0] ^= a, state[1] ^= b, state[2] ^= c, state[3] ^= d;
  state[4] ^= e, state[5] ^= f, state[6] ^= g, state[7] ^= h;
}

#undef SM3_ROUNDS8
#undef SM3_ROUND
#undef FF0
#undef GG0
#undef FF1
#undef GG1

void AddCount(Sm3Context* ctx, uint32_t bytes) {
  ctx->total[0] += bytes;
  if (ctx->total[0] < bytes) ++ctx->total[1];
}

}  // namespace

void Sm3Init(Sm3Context* ctx) {
  static const uint32_t kInitialValue[8] = {0x7380166f, 0x4914b2b9, 0x172442d7, 0xda8a0600,
                                            0xa96f30bc, 0x163138aa, 0xe38dee4d, 0xb0fb0e4e};
  std::memcpy(ctx->state, kInitialValue, sizeof kInitialValue);
  ctx->total[0] = ctx->total[1] = 0;
  std::memset(ctx->buffer, 0, sizeof ctx->buffer);
  ctx->outputLength = kDigestLength;
}

void Sm3Update(Sm3Context* ctx, const unsigned char* data, int length) {
  if (length <= 0) return;
  size_t left = static_cast<size_t>(length);
  size_t filled = ctx->total[0] % kBlock;
  AddCount(ctx, static_cast<uint32_t>(length));
  if (filled) {
    const size_t take = left < kBlock - filled ? left : kBlock - filled;
    std::memcpy(ctx->buffer + filled, data, take);
    data += take, left -= take, filled += take;
    if (filled < kBlock) return;
    CompressBlock(ctx->state, ctx->buffer);
  }
  for (; left >= kBlock; data += kBlock, left -= kBlock) CompressBlock(ctx->state, data);
  if (left) std::memcpy(ctx->buffer, data, left);
}

void Sm3Final(Sm3Context* ctx, unsigned char digest[32]) {
  const uint32_t high = (ctx->total[1] << 3) | (ctx->total[0] >> 29);
  const uint32_t low = ctx->total[0] << 3;
  size_t filled = ctx->total[0] % kBlock;
  ctx->buffer[filled++] = 0x80;
  if (filled > kBlock - 8) {
    std::memset(ctx->buffer + filled, 0, kBlock - filled);
    CompressBlock(ctx->state, ctx->buffer);
    filled = 0;
  }
  std::memset(ctx->buffer + filled, 0, kBlock - 8 - filled);
  Store32(ctx->buffer + 56, high);
  Store32(ctx->buffer + 60, low);
  CompressBlock(ctx->state, ctx->buffer);
  for (int i = 0; i < 8; ++i) Store32(digest + 4 * i, ctx->state[i]);
}

void Sm3Hash(const unsigned char* data, int count, unsigned char digest[32], int* digestLength) {
  Sm3Context ctx;
  Sm3Init(&ctx);
  Sm3Update(&ctx, data, count);
  Sm3Final(&ctx, digest);
  if (digestLength) *digestLength = ctx.outputLength;
}

}  // namespace zv
