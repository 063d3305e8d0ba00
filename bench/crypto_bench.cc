// The primitives of every request, each beside OpenSSL as the yardstick: AES-128-ECB decryption
// of a 4 KB request, SM3 of 4 KB, base64 decoding of the 5.5 KB text of such a request.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

#include "util/crypto/aes.h"
#include "util/crypto/aes_fast.h"
#include "util/crypto/base64.h"
#include "util/crypto/sm3.h"

namespace {

constexpr size_t kRequestBytes = 4096;

// The fixed seed gives the same bytes on every call and run, so the rival benchmarks work on
// identical input and their timings can be compared. Each byte is the low eight bits of one 32-bit
// generator output.
std::vector<unsigned char> RandomBytes(size_t n) {
  std::mt19937 rng(42);
  std::vector<unsigned char> out(n);
  for (auto& b : out) b = static_cast<unsigned char>(rng());
  return out;
}

// Sixteen bytes make this an AES-128 key, used by all four AES benchmarks below.
const unsigned char kKey[16] = {0x5a, 0x56, 0x44, 0x45, 0x56, 0x52, 0x45, 0x51,
                                0x55, 0x45, 0x53, 0x54, 0x4b, 0x45, 0x59, 0x30};

void BM_AesEcbDecrypt_Ours(benchmark::State& state) {
  const auto in = RandomBytes(kRequestBytes);
  std::vector<unsigned char> out(in.size());
  for (auto _ : state) {
    // The raw key goes in with every call, so any key set-up the call does is inside the timing.
    benchmark::DoNotOptimize(zv::AesEcbDecrypt(kKey, in.data(), static_cast<int>(in.size()), out.data()));
    // The compiler must assume that the output buffer is read here, so the writes into it cannot
    // be dropped as dead stores.
    benchmark::ClobberMemory();
  }
  // Turns the iteration count into a throughput: each iteration handles 4096 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_AesEcbDecrypt_Ours);

void BM_AesEcbDecrypt_OursTable(benchmark::State& state) {
  const auto in = RandomBytes(kRequestBytes);
  std::vector<unsigned char> out(in.size());
  for (auto _ : state) {
    // The length is given in 16-byte blocks, not bytes: 4096 / 16 = 256.
    zv::aes_fast::DecryptEcbTable(kKey, in.data(), in.size() / 16, out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_AesEcbDecrypt_OursTable);

// Context set-up is part of each iteration, as in our call.
void BM_AesEcbDecrypt_OpenSSL(benchmark::State& state) {
  const auto in = RandomBytes(kRequestBytes);
  // EVP_DecryptUpdate may in general write up to one block more than its input length, hence the
  // 16 spare bytes.
  std::vector<unsigned char> out(in.size() + 16);
  // The context is allocated and freed outside the loop; what each iteration repeats is its
  // initialisation with cipher and key.
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  for (auto _ : state) {
    int n = 0;
    EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, kKey, nullptr);
    // With padding on, OpenSSL would hold back the last block until a final call, and Update would
    // deliver 4080 of the 4096 bytes. The random input also carries no valid padding to strip.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_DecryptUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  EVP_CIPHER_CTX_free(ctx);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_AesEcbDecrypt_OpenSSL);

void BM_Sm3_Ours(benchmark::State& state) {
  const auto in = RandomBytes(kRequestBytes);
  unsigned char digest[32];
  for (auto _ : state) {
    zv::Sm3Hash(in.data(), static_cast<int>(in.size()), digest, nullptr);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_Sm3_Ours);

void BM_Sm3_OpenSSL(benchmark::State& state) {
  const auto in = RandomBytes(kRequestBytes);
  unsigned char digest[32];
  // The digest descriptor is obtained once, outside the timed loop.
  const EVP_MD* sm3 = EVP_sm3();
  for (auto _ : state) {
    unsigned int n = 0;
    EVP_Digest(in.data(), in.size(), digest, &n, sm3, nullptr);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_Sm3_OpenSSL);

std::string RequestText() {
  // 4224 is divisible by 3 (1408 groups), so the text has no '=' padding and decodes to exactly
  // three quarters of its length. 4096 bytes would leave a remainder of 1.
  const auto bytes = RandomBytes(kRequestBytes + 128);  // 4224 bytes: 5632 characters
  return zv::Base64Encode(bytes.data(), bytes.size());
}

void BM_Base64Decode_Ours(benchmark::State& state) {
  const std::string text = RequestText();
  for (auto _ : state) {
    int32_t count = 0;
    benchmark::DoNotOptimize(zv::Base64Decode(text.data(), static_cast<int>(text.size()), &count));
  }
  // The rate counts base64 characters read, not bytes decoded; the OpenSSL benchmark counts the
  // same way, so the two figures compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Base64Decode_Ours);

// Our decoder returns a new string; the yardstick gets one too, so both pay the allocation.
void BM_Base64Decode_OpenSSL(benchmark::State& state) {
  const std::string text = RequestText();
  for (auto _ : state) {
    // EVP_DecodeBlock writes three bytes for every four characters, so 5632 characters need 5632 /
    // 4 * 3 = 4224 bytes.
    std::string out(text.size() / 4 * 3, '\0');
    benchmark::DoNotOptimize(EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                                             reinterpret_cast<const unsigned char*>(text.data()),
                                             static_cast<int>(text.size())));
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Base64Decode_OpenSSL);

}  // namespace
