// AES-128 (FIPS-197): ECB decryption of requests, CBC encryption of data files.
#pragma once

namespace zv {

// Returns the plaintext length; -1 when length is not a whole number of blocks,
// -2 when the padding check fails. out holds at least length bytes.
int AesEcbDecrypt(const unsigned char key[16], const unsigned char* in, int length, unsigned char* out);
// PKCS#7-pads and encrypts; returns the ciphertext length (length + 16 - length % 16).
int AesCbcEncrypt(const unsigned char key[16], const unsigned char iv[16], const unsigned char* in,
                  int length, unsigned char* out);

}  // namespace zv
