// The fast forms of AES-128 behind AesEcbDecrypt and AesCbcEncrypt: AES-NI where the CPU has it
// (chosen at run time, so the library still runs on CPUs without it), 32-bit tables otherwise.
#pragma once
#include <cstddef>

namespace zv {

namespace aes_fast {

// InvCipher on each of blocks 16-byte blocks, no chaining; out may equal in.
void DecryptEcb(const unsigned char key[16], const unsigned char* in, size_t blocks, unsigned char* out);
// Cipher in CBC mode over blocks whole blocks; chain holds the IV and receives the last block.
void EncryptCbc(const unsigned char key[16], unsigned char chain[16], const unsigned char* in,
                size_t blocks, unsigned char* out);

// The two forms by name, for tests and benchmarks.
bool HaveAesNi();
void DecryptEcbTable(const unsigned char key[16], const unsigned char* in, size_t blocks, unsigned char* out);
void EncryptCbcTable(const unsigned char key[16], unsigned char chain[16], const unsigned char* in,
                     size_t blocks, unsigned char* out);
// Only when HaveAesNi() is true.
void DecryptEcbNi(const unsigned char key[16], const unsigned char* in, size_t blocks, unsigned char* out);
void EncryptCbcNi(const unsigned char key[16], unsigned char chain[16], const unsigned char* in,
                  size_t blocks, unsigned char* out);

}  // namespace aes_fast
}  // namespace zv
