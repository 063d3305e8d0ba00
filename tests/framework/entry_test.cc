// The road of a request through the exported function: decoding, decryption, dispatch, and the
// error envelope of every request that cannot be served.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client/client.h"
#include "support/request_helpers.h"
#include "util/base64.h"
#include "zv_api.h"
#include "zv_request_key.h"

namespace zv {
namespace {

const std::string kEmpty = test::Envelope("-2", "XML输入不能为空");
const std::string kMalformed = test::Envelope("-3", "XML输入格式、内容有误");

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

TEST(EntryTest, NullOutStoresNothing) {
  ZV_OperateDisk(client::EncryptRequest("<business id=\"X\"/>").c_str(), nullptr);
  ZV_OperateDisk(nullptr, nullptr);
}

TEST(EntryTest, LastPlaintextByteZeroKeepsTheFullLengthAndEndsTheXmlAtTheFirstNul) {
  // 32 bytes ending in 0x00: the padding check passes and removes nothing; the XML is the text
  // before the first NUL, and anything after it is ignored.
  std::string plain = "<business id=\"NOSUCHCODE\"/>";
  plain.append(32 - plain.size(), '\0');
  plain[30] = 'x';
  EXPECT_EQ(test::CallRaw(EncryptExact(plain).c_str()), kMalformed);
}

TEST(EntryTest, LineBreaksInTheBase64TextAreNotSkipped) {
  std::string request = client::EncryptRequest("<business id=\"NOSUCHCODE\"/>");
  request.insert(8, "\r\n");
  // The groups shift: the decoded length is no longer a whole number of blocks, or the
  // plaintext is garbage; either way nothing is served.
  const std::string response = test::CallRaw(request.c_str());
  EXPECT_TRUE(response == kEmpty || response == kMalformed) << response;
}

TEST(EntryTest, WrongKeyFailsThePaddingCheckOrTheParse) {
  unsigned char key[16];
  std::memcpy(key, kRequestKey, 16);
  key[0] ^= 1;
  const std::string response =
      test::CallRaw(client::EncryptRequestWithKey("<business id=\"SKSBJC\"/>", key).c_str());
  EXPECT_TRUE(response == kEmpty || response == kMalformed) << response;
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
