// SJJJM end to end against the emulated device: the data file is opened again with the
// emulated device's own decryption and OpenSSL, and checked against the request's data.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "device/device_api.h"
#include "handlers/zv_sjjjm.h"
#include "support/device_fixture.h"
#include "support/invoice_requests.h"
#include "support/request_helpers.h"
#include "util/base64.h"

namespace zvtest {
namespace {

const char kHead[] = "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n";

std::string Request(const std::string& fields) {
  return std::string(kHead) + "<business id=\"SJJJM\"><body><input>" + fields + "</input></body></business>";
}

std::string Fields(const std::string& data, const std::string& path) {
  const std::string ysj = zv::Base64Encode(reinterpret_cast<const unsigned char*>(data.data()), data.size());
  return "<ysj>" + ysj + "</ysj><wjlj>" + path + "</wjlj>";
}

std::string Sjjjm(const std::string& output) { return HandlerResponse("SJJJM", "数据加解密", output); }

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

std::string Sm3(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sm3(), nullptr);
  return std::string(reinterpret_cast<char*>(digest), length);
}

// AES-128-CBC with PKCS#7 undone by OpenSSL; empty when the padding does not check.
std::string AesCbcDecrypt(const std::string& key, const std::string& iv, const std::string& cipher) {
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  std::string plain(cipher.size() + 16, '\0');
  int n = 0, tail = 0;
  EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                     reinterpret_cast<const unsigned char*>(iv.data()));
  EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(&plain[0]), &n,
                    reinterpret_cast<const unsigned char*>(cipher.data()), static_cast<int>(cipher.size()));
  if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(&plain[n]), &tail) != 1) return "";
  plain.resize(static_cast<size_t>(n + tail));
  return plain;
}

class SjjjmTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    char pattern[] = "/tmp/zv_sjjjm_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    path = dir + "/data.bin";
  }
  void TearDown() override {
    std::remove(path.c_str());
    rmdir(dir.c_str());
  }

  // The 64-byte block in clear, by the emulated device's inverse operation.
  std::string DeviceDecrypt(const std::string& output) {
    char buffer[8192] = {};
    emu().OpenApp(1, buffer);
    std::string in = output;
    unsigned char out[256] = {};
    unsigned long length = 0;
    EXPECT_EQ(emu().DataEnDecrypt(1, reinterpret_cast<unsigned char*>(&in[0]), in.size(), out, length), 0);
    emu().CloseApp();
    return std::string(reinterpret_cast<char*>(out), length);
  }

  // Checks the file against the data: header, the device's block, the ciphertext under the
  // block's key and IV, its digest. Returns the ciphertext.
  std::string CheckFile(const std::string& data, size_t cipherLength) {
    const std::string file = ReadFile(path);
    EXPECT_EQ(file.size(), 80 + cipherLength);
    if (file.size() != 80 + cipherLength) return "";
    EXPECT_EQ(file.substr(0, 16), "0100661234567890");
    const std::string block = DeviceDecrypt(file.substr(16, 64));
    const std::string cipher = file.substr(80);
    EXPECT_EQ(block.substr(32), Sm3(cipher));
    EXPECT_EQ(AesCbcDecrypt(block.substr(16, 16), block.substr(0, 16), cipher), data);
    return cipher;
  }

  std::string dir, path;
};

TEST_F(SjjjmTest, WritesTheHeaderTheDevicesBlockAndTheCiphertext) {
  const struct {
    const char* name;
    std::string data;
    size_t cipherLength;
  } cases[] = {
      {"5 bytes", "hello", 16},
      {"16 bytes: a whole block of padding", "0123456789ABCDEF", 32},
      {"a zero byte inside", std::string("ab\0cd\0ef", 8), 16},
      {"Chinese text", "数据加解密", 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    emu().ClearJournal();
    EXPECT_EQ(zv::test::Call(Request(Fields(c.data, path))), Sjjjm(SuccessTail()));
    EXPECT_EQ(Journal(), "ZV_OpenApp\nZV_DataEnDecrypt\nZV_CloseApp\n");
    CheckFile(c.data, c.cipherLength);
  }
}

TEST_F(SjjjmTest, EveryRequestTakesAFreshKeyAndIv) {
  ASSERT_EQ(zv::test::Call(Request(Fields("same data", path))), Sjjjm(SuccessTail()));
  const std::string first = ReadFile(path);
  ASSERT_EQ(zv::test::Call(Request(Fields("same data", path))), Sjjjm(SuccessTail()));
  const std::string second = ReadFile(path);
  ASSERT_EQ(first.size(), 96u);
  ASSERT_EQ(second.size(), 96u);
  EXPECT_NE(first.substr(16, 64), second.substr(16, 64));
  EXPECT_NE(first.substr(80), second.substr(80));
  EXPECT_EQ(CheckFile("same data", 16), second.substr(80));
}

TEST_F(SjjjmTest, RefusesEmptyDataAndAnythingThatIsNotAPlainPath) {
  const struct {
    const char* name;
    std::string fields, returncode, returnmsg;
  } cases[] = {
      {"no data", "<ysj></ysj><wjlj>" + path + "</wjlj>", "0100002B", "原数据格式有误"},
      {"no data, no path", "", "0100002B", "原数据格式有误"},
      {"no path", "<ysj>aGVsbG8=</ysj><wjlj></wjlj>", "0100002C", "文件路径格式有误"},
      {"path of 260 bytes", Fields("hello", dir + "/" + std::string(259 - dir.size(), 'a')), "0100002C",
       "文件路径格式有误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zv::test::Call(Request(c.fields)), Sjjjm(FailureTail(c.returncode, c.returnmsg)));
  }
  EXPECT_EQ(Journal(), "");
  EXPECT_FALSE(Exists(path));
  // The longest path taken.
  const std::string longest = dir + "/" + std::string(258 - dir.size(), 'b');
  ASSERT_EQ(longest.size(), zv::ZV_Sjjjm::kMaxPathBytes);
  EXPECT_EQ(zv::test::Call(Request(Fields("hello", longest))), Sjjjm(SuccessTail()));
  EXPECT_TRUE(Exists(longest));
  std::remove(longest.c_str());
}

TEST(SjjjmValidateTest, APathWithAZeroByteIsNotTaken) {
  zv::ZV_Sjjjm handler;
  handler.ysj = "aGVsbG8=";
  handler.wjlj = std::string("/tmp/a\0/etc/b", 13);
  EXPECT_EQ(handler.Validate(), 0x100002C);
  EXPECT_EQ(handler.ErrorMsg, "文件路径格式有误");
}

TEST_F(SjjjmTest, AFolderThatDoesNotExistFailsAfterTheDeviceStep) {
  const std::string missing = dir + "/no/such/folder/data.bin";
  EXPECT_EQ(zv::test::Call(Request(Fields("hello", missing))), Sjjjm(FailureTail("0100002D", "创建或打开文件失败")));
  EXPECT_EQ(Journal(), "ZV_OpenApp\nZV_DataEnDecrypt\nZV_CloseApp\n");
  EXPECT_FALSE(Exists(missing));
}

TEST_F(SjjjmTest, AFileThatCannotBeWrittenWholeIsAFailure) {
  if (!Exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(zv::test::Call(Request(Fields("hello", "/dev/full"))),
            Sjjjm(FailureTail("0100002D", "创建或打开文件失败")));
  EXPECT_TRUE(Exists("/dev/full"));
}

// The header keeps its 16 bytes whatever the number the device gives: a short one is filled
// with zero bytes.
TEST_F(SjjjmTest, AShortDeviceNumberIsFilledToTheHeadersWidth) {
  char buffer[8192] = {};
  emu().OpenApp(1, buffer);  // the session the answered open below stands for
  emu().SetAnswer("ZV_OpenApp", "6612345678");
  EXPECT_EQ(zv::test::Call(Request(Fields("hello", path))), Sjjjm(SuccessTail()));
  const std::string file = ReadFile(path);
  ASSERT_EQ(file.size(), 96u);
  EXPECT_EQ(file.substr(0, 16), std::string("01006612345678\0\0", 16));
}

// The data is not checked as base64: whatever it decodes to is encrypted.
TEST_F(SjjjmTest, DataThatIsNotBase64IsStillEncrypted) {
  EXPECT_EQ(zv::test::Call(Request("<ysj>!!</ysj><wjlj>" + path + "</wjlj>")), Sjjjm(SuccessTail()));
  EXPECT_EQ(ReadFile(path).size() % 16, 0u);
}

// A device that announces more output than the buffer it wrote into is read up to the buffer.
TEST_F(SjjjmTest, TakesNoMoreDeviceOutputThanItsBufferHolds) {
  zv::DeviceApi api = zv::DeviceLibrary();
  api.DataEnDecrypt = [](unsigned char, unsigned char*, unsigned long, unsigned char* out, unsigned long& length) {
    for (int i = 0; i < 256; ++i) out[i] = 0xAB;
    length = 100000;
    return 0;
  };
  zv::UseDeviceApiForTest(api);
  const std::string response = zv::test::Call(Request(Fields("hello", path)));
  ASSERT_TRUE(zv::BindDeviceLibraryForTest(EmuDevicePath()));
  EXPECT_EQ(response, Sjjjm(SuccessTail()));
  const std::string file = ReadFile(path);
  ASSERT_EQ(file.size(), 16u + 256u + 16u);
  EXPECT_EQ(file.substr(16, 256), std::string(256, '\xAB'));
}

TEST_F(SjjjmTest, DeviceFailuresWriteNoFile) {
  const struct {
    const char* function;
    int result, status;
    std::string returncode, returnmsg, journal;
  } cases[] = {
      {"ZV_OpenApp", -1, 0, "00001000", "没有USB设备", "ZV_OpenApp\n"},
      {"ZV_OpenApp", -2, 0, "00001001", "非税控设备", "ZV_OpenApp\n"},
      {"ZV_DataEnDecrypt", -1, 0xD106, "0000104A", "数据加解密失败 盘错误代码:09D106 盘错误信息:没有找到指定的数据",
       "ZV_OpenApp\nZV_DataEnDecrypt\nZV_GetLastErr\n"},
      {"ZV_DataEnDecrypt", 2, 0, "0000104A", "数据加解密失败 盘错误代码:2", "ZV_OpenApp\nZV_DataEnDecrypt\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.returnmsg);
    emu().ClearJournal();
    emu().FailNext(c.function, c.result, c.status);
    const std::string response = zv::test::Call(Request(Fields("hello", path)));
    EXPECT_EQ(response, Sjjjm(FailureTail(c.returncode, c.returnmsg)));
    EXPECT_EQ(Journal(), c.journal);
    EXPECT_FALSE(Exists(path));
  }
}

}  // namespace
}  // namespace zvtest
