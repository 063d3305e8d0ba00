#include "client/client.h"

#include "util/crypto/aes_fast.h"
#include "util/crypto/base64.h"
#include "zv_request_key.h"

namespace zv::client {

std::string EncryptRequestWithKey(const std::string& xml, const unsigned char key[16]) {
  std::string padded = xml;
  padded.append(16 - xml.size() % 16, static_cast<char>(16 - xml.size() % 16));
  std::string cipher(padded.size(), '\0');
  for (size_t i = 0; i < padded.size(); i += 16) {
    unsigned char chain[16] = {};  // a CBC step from a zero chain is the ECB cipher of the block
    aes_fast::EncryptCbc(key, chain, reinterpret_cast<const unsigned char*>(&padded[i]), 1,
                         reinterpret_cast<unsigned char*>(&cipher[i]));
  }
  return Base64Encode(reinterpret_cast<const unsigned char*>(cipher.data()), cipher.size());
}

std::string EncryptRequest(const std::string& xml) { return EncryptRequestWithKey(xml, kRequestKey); }

}  // namespace zv::client
