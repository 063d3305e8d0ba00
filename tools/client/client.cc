/*
 * Turns a request's XML into the text the library's export takes: padded, encrypted block by block
 * with AES-128, then base64.
 */
#include "client/client.h"

#include <cstring>

#include "util/aes.h"
#include "util/base64.h"
#include "zv_request_key.h"

namespace zv::client {

std::string EncryptRequestWithKey(const std::string& xml, const unsigned char key[16]) {
  CAes aes{};
  aes.Nb = 4;
  aes.Nk = 4;
  aes.Nr = 10;
  std::memcpy(aes.key, key, 16);
  aes.KeyExpansion();
  std::string padded = xml;
  // Padding is always added: 20 bytes gain twelve bytes of value 12, and 32 bytes gain a whole
  // block of sixteen 16s.
  padded.append(16 - xml.size() % 16, static_cast<char>(16 - xml.size() % 16));
  std::string cipher(padded.size(), '\0');
  for (size_t i = 0; i < padded.size(); i += 16)
    aes.EncryptBlock(reinterpret_cast<const unsigned char*>(&padded[i]),
                     reinterpret_cast<unsigned char*>(&cipher[i]));
  return Base64Encode(reinterpret_cast<const unsigned char*>(cipher.data()), cipher.size());
}

std::string EncryptRequest(const std::string& xml) { return EncryptRequestWithKey(xml, kRequestKey); }

}  // namespace zv::client
