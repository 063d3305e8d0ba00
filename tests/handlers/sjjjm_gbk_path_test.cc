// SJJJM writes its data file at a path with Chinese folder and file names. The request's GBK
// path names the file in the ANSI code page on Windows, which holds only when the process runs
// under a GBK locale (Wine's file names follow the host's locale), and byte for byte on POSIX.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/device_fixture.h"
#include "support/request_helpers.h"
#include "support/temp_folder.h"

namespace zvtest {
namespace {

class SjjjmGbkPathTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    dir = MakeTempFolder("zv_sjjjm_gbk");
    ASSERT_FALSE(dir.empty());
    folder = InFolder(dir, "发票数据");
    path = InFolder(folder, "加密文件.dat");
  }
  void TearDown() override {
    std::remove(path.c_str());
    RemoveFolder(folder);
    RemoveFolder(dir);
  }

  std::string dir, folder, path;
};

TEST_F(SjjjmGbkPathTest, WritesTheDataFileUnderAChineseName) {
  ASSERT_TRUE(zv::platform::MakeDirectory(folder));
  // "hello" in base64.
  const std::string request =
      "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<business id=\"SJJJM\"><body><input><ysj>aGVsbG8=</ysj>"
      "<wjlj>" + path + "</wjlj></input></body></business>";
  EXPECT_EQ(zv::test::Call(request),
            "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n"
            "<business comment=\"数据加解密\" id=\"SJJJM\">\n<body>\n<output>\n"
            "<returncode>0</returncode>\n<returnmsg>成功</returnmsg>\n"
            "</output>\n</body>\n</business>\n");
  EXPECT_EQ(zv::platform::ListFiles(folder, ""), std::vector<std::string>{"加密文件.dat"});
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.size(), 96u);  // header, the device's block, one block of ciphertext
  EXPECT_EQ(bytes.substr(0, 16), "0100661234567890");
}

}  // namespace
}  // namespace zvtest
