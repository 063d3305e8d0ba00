// SJJJM end to end against the emulated device: the data file is opened again with the
// emulated device's own decryption and OpenSSL, and checked against the request's data.
#include <gtest/gtest.h>
#include <dirent.h>
#include <openssl/evp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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

// The size is passed along with the bytes, so data with a zero byte inside is encoded whole. The
// path goes in unescaped and so must hold no XML markup characters.
std::string Fields(const std::string& data, const std::string& path) {
  const std::string ysj = zv::Base64Encode(reinterpret_cast<const unsigned char*>(data.data()), data.size());
  return "<ysj>" + ysj + "</ysj><wjlj>" + path + "</wjlj>";
}

std::string Sjjjm(const std::string& output) { return HandlerResponse("SJJJM", "数据加解密", output); }

// A file that cannot be opened reads as an empty string, so callers compare the size before they
// cut pieces out of the result.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// True for whatever stat can reach, a device node such as /dev/full as well as a regular file.
bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// The names in a folder, in byte order, without "." and "..".
std::vector<std::string> FolderEntries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* folder = opendir(dir.c_str())) {
    while (const dirent* entry = readdir(folder)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(folder);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// What a target holds before a request that must leave it as it was.
const char kOldContents[] = "old data file\0\xff\x01 kept byte for byte";
const std::string kOld(kOldContents, sizeof kOldContents - 1);

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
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
  // OpenSSL may write up to a block more than it was given. The spare 16 bytes also keep &plain[n]
  // inside the string for empty input.
  std::string plain(cipher.size() + 16, '\0');
  int n = 0, tail = 0;
  EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                     reinterpret_cast<const unsigned char*>(iv.data()));
  EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(&plain[0]), &n,
                    reinterpret_cast<const unsigned char*>(cipher.data()), static_cast<int>(cipher.size()));
  // The last block is held back until the padding is checked here. For the 16 bytes that encrypt
  // "hello", the update gives n = 0 and this call tail = 5, so the result is cut to 5 bytes.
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
    for (const std::string& name : FolderEntries(dir)) std::remove((dir + "/" + name).c_str());
    rmdir(dir.c_str());
  }

  // The 64-byte block in clear, by the emulated device's inverse operation.
  std::string DeviceDecrypt(const std::string& output) {
    char buffer[8192] = {};
    // The inverse operation needs a session of its own, opened directly on the emulator and closed
    // again below.
    emu().OpenApp(1, buffer);
    std::string in = output;
    unsigned char out[256] = {};
    unsigned long length = 0;
    // The call wants a writable pointer, so it gets the copy and the caller's bytes stay as they
    // were.
    EXPECT_EQ(emu().DataEnDecrypt(1, reinterpret_cast<unsigned char*>(&in[0]), in.size(), out, length), 0);
    emu().CloseApp();
    return std::string(reinterpret_cast<char*>(out), length);
  }

  // Checks the file against the data: header, the device's block, the ciphertext under the
  // block's key and IV, its digest. Returns the ciphertext.
  std::string CheckFile(const std::string& data, size_t cipherLength) {
    const std::string file = ReadFile(path);
    EXPECT_EQ(file.size(), 80 + cipherLength);
    // EXPECT_EQ does not stop the function, and substr throws when its start lies past the end of
    // a short file.
    if (file.size() != 80 + cipherLength) return "";
    // The header is "0100" followed by the emulated device's 12-digit number, 16 bytes in all.
    EXPECT_EQ(file.substr(0, 16), "0100661234567890");
    const std::string block = DeviceDecrypt(file.substr(16, 64));
    const std::string cipher = file.substr(80);
    // In clear the 64 bytes are the IV (0-15), the key (16-31) and the SM3 digest (32-63). The
    // digest covers the ciphertext, not the data.
    EXPECT_EQ(block.substr(32), Sm3(cipher));
    EXPECT_EQ(AesCbcDecrypt(block.substr(16, 16), block.substr(0, 16), cipher), data);
    return cipher;
  }

  std::string dir, path;
};

TEST_F(SjjjmTest, WritesTheHeaderTheDevicesBlockAndTheCiphertext) {
  // PKCS#7 adds 1 to 16 bytes: 5 bytes grow to 16, while 16 bytes grow to 32. The Chinese text
  // takes 10 bytes in GBK or 15 in UTF-8, and both pad to 16. The text with zero bytes carries its
  // length, 8, because a plain literal would end at "ab".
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
    // Compared before CheckFile, which opens the emulated device for its own decryption.
    EXPECT_EQ(Journal(), "ZV_OpenApp\nZV_DataEnDecrypt\nZV_CloseApp\n");
    CheckFile(c.data, c.cipherLength);
  }
}

TEST_F(SjjjmTest, EveryRequestTakesAFreshKeyAndIv) {
  ASSERT_EQ(zv::test::Call(Request(Fields("same data", path))), Sjjjm(SuccessTail()));
  const std::string first = ReadFile(path);
  ASSERT_EQ(zv::test::Call(Request(Fields("same data", path))), Sjjjm(SuccessTail()));
  const std::string second = ReadFile(path);
  // 16 bytes of header, 64 of block and 16 of ciphertext. The second file has the same size as the
  // first, so it replaced the first and was not appended to it.
  ASSERT_EQ(first.size(), 96u);
  ASSERT_EQ(second.size(), 96u);
  EXPECT_NE(first.substr(16, 64), second.substr(16, 64));
  // The data is the same both times, so a different ciphertext can only come from a different key
  // or IV.
  EXPECT_NE(first.substr(80), second.substr(80));
  EXPECT_EQ(CheckFile("same data", 16), second.substr(80));
}

TEST_F(SjjjmTest, RefusesEmptyDataAndAnEmptyPath) {
  const struct {
    const char* name;
    std::string fields, returncode, returnmsg;
  } cases[] = {
      {"no data", "<ysj></ysj><wjlj>" + path + "</wjlj>", "0100002B", "原数据格式有误"},
      {"no data, no path", "", "0100002B", "原数据格式有误"},
      {"no path", "<ysj>aGVsbG8=</ysj><wjlj></wjlj>", "0100002C", "文件路径格式有误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zv::test::Call(Request(c.fields)), Sjjjm(FailureTail(c.returncode, c.returnmsg)));
  }
  EXPECT_EQ(Journal(), "");
  EXPECT_FALSE(Exists(path));
}

// The path has no length limit of its own: the system takes a long path or refuses a name it
// cannot make, which is a failure of the file after the device step.
TEST_F(SjjjmTest, APathIsLimitedOnlyByTheSystem) {
  const std::string folder = dir + "/" + std::string(200, 'd');
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  path = folder + "/" + std::string(100, 'f');
  ASSERT_GT(path.size(), 300u);
  EXPECT_EQ(zv::test::Call(Request(Fields("hello", path))), Sjjjm(SuccessTail()));
  CheckFile("hello", 16);
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{std::string(100, 'f')});
  std::remove(path.c_str());

  const std::string tooLongName = folder + "/" + std::string(300, 'n');
  emu().ClearJournal();
  EXPECT_EQ(zv::test::Call(Request(Fields("hello", tooLongName))),
            Sjjjm(FailureTail("0100002D", "创建或打开文件失败")));
  EXPECT_EQ(Journal(), "ZV_OpenApp\nZV_DataEnDecrypt\nZV_CloseApp\n");
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{}) << "no file left behind";
  rmdir(folder.c_str());
}

TEST(SjjjmValidateTest, APathWithAZeroByteIsNotTaken) {
  zv::ZV_Sjjjm handler;
  handler.ysj = "aGVsbG8=";
  // The fields are set directly because XML text cannot carry a zero byte. The explicit length
  // keeps all 13 bytes; as a C string the path would read as "/tmp/a".
  handler.wjlj = std::string("/tmp/a\0/etc/b", 13);
  EXPECT_EQ(handler.Validate(), 0x100002C);
  EXPECT_EQ(handler.ErrorMsg, "文件路径格式有误");
}

TEST_F(SjjjmTest, AFolderThatDoesNotExistFailsAfterTheDeviceStep) {
  WriteFile(path, kOld);
  const std::string missing = dir + "/no/such/folder/data.bin";
  EXPECT_EQ(zv::test::Call(Request(Fields("hello", missing))), Sjjjm(FailureTail("0100002D", "创建或打开文件失败")));
  EXPECT_EQ(Journal(), "ZV_OpenApp\nZV_DataEnDecrypt\nZV_CloseApp\n");
  EXPECT_FALSE(Exists(missing));
  EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"data.bin"});
  EXPECT_EQ(ReadFile(path), kOld);
}

// A new file takes the old one's place whole: one that was there is replaced, not written into.
TEST_F(SjjjmTest, ReplacesAFileThatWasThere) {
  WriteFile(path, kOld + std::string(500, 'x'));
  EXPECT_EQ(zv::test::Call(Request(Fields("hello", path))), Sjjjm(SuccessTail()));
  CheckFile("hello", 16);
  EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"data.bin"});
}

// A rename would put a file in the place of a folder or a device: only a plain file is replaced.
TEST_F(SjjjmTest, APathThatNamesNoPlainFileIsAFailure) {
  const std::string folder = dir + "/folder", pipe = dir + "/pipe";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& target : {folder, pipe}) {
    SCOPED_TRACE(target);
    emu().ClearJournal();
    EXPECT_EQ(zv::test::Call(Request(Fields("hello", target))),
              Sjjjm(FailureTail("0100002D", "创建或打开文件失败")));
    EXPECT_EQ(Journal(), "ZV_OpenApp\nZV_DataEnDecrypt\nZV_CloseApp\n");
  }
  struct stat info;
  ASSERT_EQ(stat(pipe.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(FolderEntries(dir), (std::vector<std::string>{"folder", "pipe"}));
  rmdir(folder.c_str());
}

// A write cut short by a file-size limit, in a child process so that the limit ends with it:
// the answer is the file's failure, the target keeps its bytes and no part of a file is left.
TEST_F(SjjjmTest, AWriteCutShortLeavesTheTargetAsItWas) {
  WriteFile(path, kOld);
  int answer[2];
  ASSERT_EQ(pipe(answer), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(answer[0]);
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{40, 40};  // the image of 5 bytes of data has 96
    setrlimit(RLIMIT_FSIZE, &limit);
    emu().ClearJournal();
    const std::string response = zv::test::Call(Request(Fields("hello", path)));
    const std::string text = response + "--\n" + Journal();
    const bool sent = write(answer[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    _exit(sent ? 0 : 1);
  }
  close(answer[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(answer[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(n));
  close(answer[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(text, Sjjjm(FailureTail("0100002D", "创建或打开文件失败")) +
                      "--\nZV_OpenApp\nZV_DataEnDecrypt\nZV_CloseApp\n");
  EXPECT_EQ(ReadFile(path), kOld);
  EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"data.bin"});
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
  // "0100" and the 10 digits make 14 bytes, and two zero bytes fill up the 16. The block still
  // starts at offset 16.
  EXPECT_EQ(file.substr(0, 16), std::string("01006612345678\0\0", 16));
}

// The data is not checked as base64: whatever it decodes to is encrypted.
TEST_F(SjjjmTest, DataThatIsNotBase64IsStillEncrypted) {
  EXPECT_EQ(zv::test::Call(Request("<ysj>!!</ysj><wjlj>" + path + "</wjlj>")), Sjjjm(SuccessTail()));
  // Header, block and padded ciphertext are each a multiple of 16 bytes, whatever length "!!"
  // decodes to.
  EXPECT_EQ(ReadFile(path).size() % 16, 0u);
}

// The device output is read into 256 bytes: a device that claims more has given a key block
// cut at the buffer, which no reader could open. That is a failure of the call with its table
// text, the application left open as after any device failure, and no file.
TEST_F(SjjjmTest, ADeviceThatClaimsMoreThanItsBufferIsAFailure) {
  WriteFile(path, kOld);
  for (const char* claimed : {"257", "100000"}) {
    SCOPED_TRACE(claimed);
    emu().ClearJournal();
    emu().SetAnswer("ZV_DataEnDecrypt", claimed);
    EXPECT_EQ(zv::test::Call(Request(Fields("hello", path))),
              Sjjjm(FailureTail("0000104A", "数据加解密失败")));
    EXPECT_EQ(Journal(), "ZV_OpenApp\nZV_DataEnDecrypt\n");
    EXPECT_EQ(ReadFile(path), kOld);
    EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"data.bin"});
  }
  // The whole buffer is still a block the file carries as given.
  emu().SetAnswer("ZV_DataEnDecrypt", "256");
  EXPECT_EQ(zv::test::Call(Request(Fields("hello", path))), Sjjjm(SuccessTail()));
  const std::string file = ReadFile(path);
  ASSERT_EQ(file.size(), 16u + 256u + 16u);
  EXPECT_EQ(file.substr(0, 16), "0100661234567890");
  EXPECT_EQ(file.substr(16, 256), std::string(256, '\0'));
}

TEST_F(SjjjmTest, DeviceFailuresWriteNoFile) {
  // For ZV_DataEnDecrypt, a result of -1 makes the handler fetch the status with ZV_GetLastErr,
  // and 0xD106 appears as 09D106 with its text. A result of 2 is printed as it is, with no further
  // call. After a failure the journal shows no ZV_CloseApp.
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
