// AES (FIPS-197) step by step, byte by byte: the oracle that the library's fast forms and its
// framing are checked against where OpenSSL is not at hand, and the way tests encrypt what the
// library decrypts. Its S-box is derived from the field arithmetic, not copied from a table.
#pragma once
#include <cstdint>

namespace zvtest {

struct CAes {
  unsigned char state[16];  // byte of row r, column c at r*4+c
  int Nb, Nk, Nr;
  unsigned char key[32];
  unsigned char roundKey[240];

  // AES-128: Nb 4, Nk 4, Nr 10, the key copied and expanded.
  void ExpandKey128(const unsigned char key128[16]);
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

}  // namespace zvtest
