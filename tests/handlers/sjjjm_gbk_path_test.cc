// SJJJM writes its data file at a path with Chinese folder and file names. The request's GBK
// path names the file in the ANSI code page on Windows, which holds only when the process runs
// under a GBK locale (Wine's file names follow the host's locale), and byte for byte on POSIX.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/sjjjm_fixture.h"

namespace zvtest {
namespace {

class SjjjmGbkPathTest : public SjjjmTest {
 protected:
  void SetUp() override {
    SjjjmTest::SetUp();
    folder = InFolder(dir, "发票数据");
    path = InFolder(folder, "加密文件.dat");
  }
  void TearDown() override {
    std::remove(path.c_str());
    RemoveFolder(folder);
    SjjjmTest::TearDown();
  }

  std::string folder;
};

TEST_F(SjjjmGbkPathTest, WritesTheDataFileUnderAChineseName) {
  ASSERT_TRUE(zv::platform::MakeDirectory(folder));
  EXPECT_EQ(zv::test::Call(SjjjmRequest(SjjjmFields("hello", path))),
            "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n"
            "<business comment=\"数据加解密\" id=\"SJJJM\">\n<body>\n<output>\n"
            "<returncode>0</returncode>\n<returnmsg>成功</returnmsg>\n"
            "</output>\n</body>\n</business>\n");
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"加密文件.dat"});
  CheckFile("hello", 16);  // header, the device's block, the ciphertext and its digest
}

}  // namespace
}  // namespace zvtest
