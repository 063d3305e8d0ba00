// SJJJM end to end against the emulated device: the data file is opened again with the
// emulated device's own decryption and outside AES and SM3, and checked against the request's data.
#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#endif

#include <string>
#include <vector>

#include "handlers/zv_sjjjm.h"
#include "platform/platform.h"
#include "support/sjjjm_fixture.h"

namespace zvtest {
namespace {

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
    EXPECT_EQ(zv::test::Call(SjjjmRequest(SjjjmFields(c.data, path))), Sjjjm(SuccessTail()));
    EXPECT_EQ(Journal(), "ZV_OpenApp\nZV_DataEnDecrypt\nZV_CloseApp\n");
    CheckFile(c.data, c.cipherLength);
  }
}

TEST_F(SjjjmTest, EveryRequestTakesAFreshKeyAndIv) {
  ASSERT_EQ(zv::test::Call(SjjjmRequest(SjjjmFields("same data", path))), Sjjjm(SuccessTail()));
  const std::string first = ReadFile(path);
  ASSERT_EQ(zv::test::Call(SjjjmRequest(SjjjmFields("same data", path))), Sjjjm(SuccessTail()));
  const std::string second = ReadFile(path);
  ASSERT_EQ(first.size(), 96u);
  ASSERT_EQ(second.size(), 96u);
  EXPECT_NE(first.substr(16, 64), second.substr(16, 64));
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
    EXPECT_EQ(zv::test::Call(SjjjmRequest(c.fields)), Sjjjm(FailureTail(c.returncode, c.returnmsg)));
  }
  EXPECT_EQ(Journal(), "");
  EXPECT_FALSE(zv::platform::PathExists(path));
}

TEST(SjjjmValidateTest, APathWithAZeroByteIsNotTaken) {
  zv::ZV_Sjjjm handler;
  handler.ysj = "aGVsbG8=";
  handler.wjlj = std::string("/tmp/a\0/etc/b", 13);
  EXPECT_EQ(handler.Validate(), 0x100002C);
  EXPECT_EQ(handler.ErrorMsg, "文件路径格式有误");
}

TEST_F(SjjjmTest, AFolderThatDoesNotExistFailsAfterTheDeviceStep) {
  WriteFile(path, OldContents());
  const std::string missing = dir + "/no/such/folder/data.bin";
  EXPECT_EQ(zv::test::Call(SjjjmRequest(SjjjmFields("hello", missing))), Sjjjm(FailureTail("0100002D", "创建或打开文件失败")));
  EXPECT_EQ(Journal(), "ZV_OpenApp\nZV_DataEnDecrypt\nZV_CloseApp\n");
  EXPECT_FALSE(zv::platform::PathExists(missing));
  EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"data.bin"});
  EXPECT_EQ(ReadFile(path), OldContents());
}

// A new file takes the old one's place whole: one that was there is replaced, not written into.
TEST_F(SjjjmTest, ReplacesAFileThatWasThere) {
  WriteFile(path, OldContents() + std::string(500, 'x'));
  EXPECT_EQ(zv::test::Call(SjjjmRequest(SjjjmFields("hello", path))), Sjjjm(SuccessTail()));
  CheckFile("hello", 16);
  EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"data.bin"});
}

// A file with two names is written in place, as "wb" writes it: both names see the new bytes.
// A new file under one of them would part them.
TEST_F(SjjjmTest, AFileWithTwoNamesIsWrittenInPlace) {
  const std::string second = InFolder(dir, "second.bin");
  WriteFile(path, OldContents());
  ASSERT_TRUE(MakeSecondName(path, second));
  EXPECT_EQ(zv::test::Call(SjjjmRequest(SjjjmFields("hello", path))), Sjjjm(SuccessTail()));
  CheckFile("hello", 16);
  EXPECT_EQ(ReadFile(second), ReadFile(path));
  EXPECT_EQ(FolderEntries(dir), (std::vector<std::string>{"data.bin", "second.bin"}));
}

#if defined(_WIN32)
// A read-only file is one the caller may not write: refused, as "wb" refuses it, and kept.
TEST_F(SjjjmTest, AReadOnlyFileIsRefusedAndKept) {
  WriteFile(path, OldContents());
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  if (std::FILE* probe = std::fopen(path.c_str(), "ab")) {
    std::fclose(probe);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    GTEST_SKIP() << "this system lets the caller write a read-only file (Wine run by root)";
  }
  EXPECT_EQ(zv::test::Call(SjjjmRequest(SjjjmFields("hello", path))), Sjjjm(FailureTail("0100002D", "创建或打开文件失败")));
  EXPECT_EQ(ReadFile(path), OldContents());
  EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"data.bin"});
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A file replaced whole keeps the attributes its owner gave it.
TEST_F(SjjjmTest, AReplacedFileKeepsItsAttributes) {
  const std::string probe = InFolder(dir, "probe.bin"), replacement = InFolder(dir, "probe.tmp");
  WriteFile(probe, "old");
  WriteFile(replacement, "new");
  SetFileAttributesA(probe.c_str(), FILE_ATTRIBUTE_HIDDEN);
  const bool keeps = ReplaceFileA(probe.c_str(), replacement.c_str(), nullptr, 0, nullptr, nullptr) &&
                     (GetFileAttributesA(probe.c_str()) & FILE_ATTRIBUTE_HIDDEN) != 0;
  DeleteFileA(probe.c_str());
  DeleteFileA(replacement.c_str());
  if (!keeps) GTEST_SKIP() << "this system's ReplaceFile does not pass a file's attributes on (Wine)";

  WriteFile(path, OldContents());
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(zv::test::Call(SjjjmRequest(SjjjmFields("hello", path))), Sjjjm(SuccessTail()));
  CheckFile("hello", 16);
  EXPECT_NE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"data.bin"});
}

// The null device takes the bytes as "wb" writes them; it is no file to replace.
TEST_F(SjjjmTest, TheNullDeviceTakesTheBytes) {
  EXPECT_EQ(zv::test::Call(SjjjmRequest(SjjjmFields("hello", "NUL"))), Sjjjm(SuccessTail()));
}
#endif

// The header keeps its 16 bytes whatever the number the device gives: a short one is filled
// with zero bytes.
TEST_F(SjjjmTest, AShortDeviceNumberIsFilledToTheHeadersWidth) {
  char buffer[8192] = {};
  emu().OpenApp(1, buffer);  // the session the answered open below stands for
  emu().SetAnswer("ZV_OpenApp", "6612345678");
  EXPECT_EQ(zv::test::Call(SjjjmRequest(SjjjmFields("hello", path))), Sjjjm(SuccessTail()));
  const std::string file = ReadFile(path);
  ASSERT_EQ(file.size(), 96u);
  EXPECT_EQ(file.substr(0, 16), std::string("01006612345678\0\0", 16));
}

// The data is not checked as base64: whatever it decodes to is encrypted.
TEST_F(SjjjmTest, DataThatIsNotBase64IsStillEncrypted) {
  EXPECT_EQ(zv::test::Call(SjjjmRequest("<ysj>!!</ysj><wjlj>" + path + "</wjlj>")), Sjjjm(SuccessTail()));
  EXPECT_EQ(ReadFile(path).size(), 96u);  // header, the device's block, one block of ciphertext
}

// The device output is read into 256 bytes: a device that claims more has given a key block
// cut at the buffer, which no reader could open. That is a failure of the call with its table
// text, the application left open as after any device failure, and no file.
TEST_F(SjjjmTest, ADeviceThatClaimsMoreThanItsBufferIsAFailure) {
  WriteFile(path, OldContents());
  for (const char* claimed : {"257", "100000"}) {
    SCOPED_TRACE(claimed);
    emu().ClearJournal();
    emu().SetAnswer("ZV_DataEnDecrypt", claimed);
    EXPECT_EQ(zv::test::Call(SjjjmRequest(SjjjmFields("hello", path))),
              Sjjjm(FailureTail("0000104A", "数据加解密失败")));
    EXPECT_EQ(Journal(), "ZV_OpenApp\nZV_DataEnDecrypt\n");
    EXPECT_EQ(ReadFile(path), OldContents());
    EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"data.bin"});
  }
  // The whole buffer is still a block the file carries as given.
  emu().SetAnswer("ZV_DataEnDecrypt", "256");
  EXPECT_EQ(zv::test::Call(SjjjmRequest(SjjjmFields("hello", path))), Sjjjm(SuccessTail()));
  const std::string file = ReadFile(path);
  ASSERT_EQ(file.size(), 16u + 256u + 16u);
  EXPECT_EQ(file.substr(0, 16), "0100661234567890");
  EXPECT_EQ(file.substr(16, 256), std::string(256, '\0'));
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
    const std::string response = zv::test::Call(SjjjmRequest(SjjjmFields("hello", path)));
    EXPECT_EQ(response, Sjjjm(FailureTail(c.returncode, c.returnmsg)));
    EXPECT_EQ(Journal(), c.journal);
    EXPECT_FALSE(zv::platform::PathExists(path));
  }
}

}  // namespace
}  // namespace zvtest
