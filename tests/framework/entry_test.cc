// The road of a request through the exported function: decoding, decryption, dispatch, and the
// error envelope of every request that cannot be served.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client/client.h"
#include "support/device_fixture.h"
#include "support/invoice_requests.h"
#include "support/request_helpers.h"
#include "util/crypto/aes.h"
#include "util/crypto/base64.h"
#include "zv_api.h"
#include "zv_request_key.h"

namespace zv {
namespace {

const std::string kEmpty = test::Envelope("-2", "XML输入不能为空");
const std::string kMalformed = test::Envelope("-3", "XML输入格式、内容有误");
// SKSBJC touches no device and answers the same to any input.
const std::string kDetectionAnswer =
    zvtest::HandlerResponse("SKSBJC", "税控设备检测", "<sksbbh/>\n" + zvtest::SuccessTail());

// Encrypts an exact plaintext (already padded by the caller) with the request key.
std::string EncryptExact(const std::string& plain) {
  // The client pads to whole blocks; strip its added block to keep our own padding as given.
  std::string request = client::EncryptRequest(plain);
  int32_t count = 0;
  std::string cipher = Base64Decode(request.c_str(), static_cast<int>(request.size()), &count);
  cipher.resize(plain.size());  // the last block of the client is padding only
  return Base64Encode(reinterpret_cast<const unsigned char*>(cipher.data()), cipher.size());
}

TEST(EntryTest, FailureTableIsAnsweredWithTheExactEnvelope) {
  const std::string sixteenOfSixteen(16, '\x10');
  const std::string badPadding = std::string(15, 'a') + '\x11';
  const std::string mixedPadding = std::string(13, 'a') + "\x03\x02\x03";
  const struct {
    const char* name;
    std::string request;
    const std::string& want;
  } cases[] = {
      {"empty text", "", kEmpty},
      {"base64 of nothing", "====", kEmpty},
      {"one to fifteen bytes", Base64Encode(reinterpret_cast<const unsigned char*>("abcdefghij"), 10), kEmpty},
      {"seventeen bytes", Base64Encode(reinterpret_cast<const unsigned char*>("abcdefghijklmnopq"), 17), kEmpty},
      {"padding byte above 16", EncryptExact(badPadding), kEmpty},
      {"padding bytes differ", EncryptExact(mixedPadding), kEmpty},
      {"padding only", EncryptExact(sixteenOfSixteen), kEmpty},
      {"not well-formed", client::EncryptRequest("<business id=\"SKSBJC\">"), kMalformed},
      {"two top-level elements", client::EncryptRequest("<business id=\"SKSBJC\"/><b/>"), kMalformed},
      {"no business element", client::EncryptRequest("<request id=\"SKSBJC\"/>"), kMalformed},
      {"root spelled Business", client::EncryptRequest("<Business id=\"SKSBJC\"/>"), kMalformed},
      {"no id", client::EncryptRequest("<business/>"), kMalformed},
      {"empty id", client::EncryptRequest("<business id=\"\"/>"), kMalformed},
      {"unregistered code", client::EncryptRequest("<business id=\"NOSUCHCODE\"/>"), kMalformed},
      {"code with a trailing space", client::EncryptRequest("<business id=\"FPKJ \"/>"), kMalformed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(test::CallRaw(c.request.c_str()), c.want);
  }
}

TEST(EntryTest, NullRequestIsAnEmptyRequest) { EXPECT_EQ(test::CallRaw(nullptr), kEmpty); }

TEST(EntryTest, LastPlaintextByteZeroKeepsTheFullLengthAndEndsTheXmlAtTheFirstNul) {
  // 32 bytes ending in 0x00: the padding check passes and removes nothing; the XML is the text
  // before the first NUL, and what follows it (an 'x' that no XML may hold there) is not read.
  std::string plain = "<business id=\"SKSBJC\"/>";
  plain.append(32 - plain.size(), '\0');
  plain[30] = 'x';
  EXPECT_EQ(test::CallRaw(EncryptExact(plain).c_str()), kDetectionAnswer);
}

TEST(EntryTest, LineBreaksInTheBase64TextAreNotSkipped) {
  const std::string request = client::EncryptRequest("<business id=\"SKSBJC\"/>");
  ASSERT_EQ(test::CallRaw(request.c_str()), kDetectionAnswer);
  // 44 characters become 46: the break stands for two zero characters, the groups after it shift
  // and the last one gives a single byte, so 34 bytes are decoded, not a whole number of blocks.
  std::string broken = request;
  broken.insert(8, "\r\n");
  EXPECT_EQ(test::CallRaw(broken.c_str()), kEmpty);
}

// A key other than the request key under which the request decrypts to a last byte above 16, so
// that the padding check alone refuses it (with the request key it would be served). The request
// key is a build setting, so such a key is looked for rather than written in.
bool FindKeyFailingThePadding(const std::string& plain, std::string* request) {
  unsigned char key[16];
  std::memcpy(key, kRequestKey, 16);
  for (int flip = 1; flip < 256; ++flip) {
    key[0] = static_cast<unsigned char>(kRequestKey[0] ^ flip);
    *request = client::EncryptRequestWithKey(plain, key);
    int32_t count = 0;
    const std::string cipher = Base64Decode(request->c_str(), static_cast<int>(request->size()), &count);
    std::string decrypted(cipher.size(), '\0');
    AesEcbDecrypt(kRequestKey, reinterpret_cast<const unsigned char*>(cipher.data()),
                  static_cast<int>(cipher.size()), reinterpret_cast<unsigned char*>(&decrypted[0]));
    if (static_cast<unsigned char>(decrypted.back()) > 16) return true;
  }
  return false;
}

TEST(EntryTest, WrongKeyFailsThePaddingCheck) {
  std::string request;
  ASSERT_TRUE(FindKeyFailingThePadding("<business id=\"SKSBJC\"/>", &request));
  EXPECT_EQ(test::CallRaw(request.c_str()), kEmpty);
}

// Served, this request would open the device; with no address to store into it must not be.
class EntryDeviceTest : public zvtest::DeviceFixture {};

TEST_F(EntryDeviceTest, NullOutServesNothing) {
  const std::string request = client::EncryptRequest(
      "<business id=\"SKSBXXCX\"><body><input><sksbkl>88888888</sksbkl></input></body></business>");
  ZV_OperateDisk(request.c_str(), nullptr);
  ZV_OperateDisk(nullptr, nullptr);
  EXPECT_EQ(Journal(), "");
  EXPECT_NE(test::CallRaw(request.c_str()).find("<returncode>0</returncode>"), std::string::npos);
  EXPECT_NE(Journal(), "");
}

TEST(EntryTest, FreeMemoryIsHarmlessOnNullAndTwice) {
  ZV_FreeMemory(nullptr);
  char* response = nullptr;
  ZV_OperateDisk("", &response);
  ASSERT_NE(response, nullptr);
  ZV_FreeMemory(&response);
  EXPECT_EQ(response, nullptr);
  ZV_FreeMemory(&response);
  EXPECT_EQ(response, nullptr);
}

TEST(EntryTest, ResponsesNeverCarryTheRequestKey) {
  const std::string keyText(reinterpret_cast<const char*>(kRequestKey), 16);
  EXPECT_EQ(test::Call("<business id=\"NOSUCHCODE\"/>").find(keyText), std::string::npos);
}

}  // namespace
}  // namespace zv
