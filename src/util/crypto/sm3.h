// SM3 (GB/T 32905).
#pragma once
#include <cstdint>

namespace zv {

struct Sm3Context {
  uint32_t state[8];
  uint32_t total[2];  // bytes taken: low, high
  unsigned char buffer[64];
  int outputLength;
};

void Sm3Init(Sm3Context* ctx);
void Sm3Update(Sm3Context* ctx, const unsigned char* data, int length);
void Sm3Final(Sm3Context* ctx, unsigned char digest[32]);
void Sm3Hash(const unsigned char* data, int count, unsigned char digest[32], int* digestLength);

}  // namespace zv
