// Opening a data file that the library encrypted, by other code than the library's own data-file
// steps: OpenSSL on Linux; on Windows, where OpenSSL is not built, the block-by-block reference
// AES and the SM3 that the standard vectors check.
#pragma once
#include <string>

namespace zvtest {

// The SM3 digest (32 bytes) of the bytes.
std::string Sm3(const std::string& bytes);
// AES-128-CBC decryption with PKCS#7 undone; empty when the padding does not check.
std::string AesCbcDecrypt(const std::string& key, const std::string& iv, const std::string& cipher);

}  // namespace zvtest
