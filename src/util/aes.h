// AES-128 (FIPS-197): ECB decryption of requests, CBC encryption of data files.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zv {

// The FIPS-197 steps, kept as the reference form of the cipher.
struct CAes {
  unsigned char state[16];  // byte of row r, column c at r*4+c
  int Nb, Nk, Nr;
  unsigned char key[32];
  unsigned char roundKey[240];

  void KeyExpansion();
  void EncryptBlock(const unsigned char in[16], unsigned char out[16]);
  void DecryptBlock(const unsigned char in[16], unsigned char out[16]);
  void SubBytes();
  void InvSubBytes();
  void ShiftRows();
  void InvShiftRows();
  void MixColumns();
  void InvMixColumns();
  static uint32_t SubWord(uint32_t word);
};

// Returns the plaintext length; -1 when length is not a whole number of blocks,
// -2 when the padding check fails. out holds at least length bytes.
int AesEcbDecrypt(const unsigned char key[16], const unsigned char* in, int length, unsigned char* out);
// PKCS#7-pads and encrypts; returns the ciphertext length (length + 16 - length % 16).
int AesCbcEncrypt(const unsigned char key[16], const unsigned char iv[16], const unsigned char* in,
                  int length, unsigned char* out);

}  // namespace zv
