// The caller's side of the request protocol, for the request tool, the tests and the benchmarks.
#pragma once
#include <string>

namespace zv::client {

// base64 of the AES-128-ECB ciphertext (PKCS#7 padding) of the XML text, under the build's key.
std::string EncryptRequest(const std::string& xml);
// The same framing under any key (for tests of wrong keys and odd paddings).
std::string EncryptRequestWithKey(const std::string& xml, const unsigned char key[16]);
// Text conversion for terminals and sample files. A text that is not valid UTF-8 is taken as GBK.
bool IsValidUtf8(const std::string& text);
std::string Utf8ToGbk(const std::string& text);
std::string GbkToUtf8(const std::string& text);

}  // namespace zv::client
