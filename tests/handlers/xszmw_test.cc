// XSZMW end to end against the emulated device: the clock ciphertext.
#include <gtest/gtest.h>

#include <string>

#include "support/device_fixture.h"
#include "support/invoice_requests.h"
#include "support/request_helpers.h"

namespace zvtest {
namespace {

const char kHead[] = "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n";

std::string Request(const std::string& code, const std::string& fields) {
  return std::string(kHead) + "<business id=\"" + code + "\"><body><input>" + fields + "</input></body></business>";
}

std::string Xszmw(const std::string& output) { return HandlerResponse("XSZMW", "写时钟密文", output); }

class XszmwTest : public DeviceFixture {};

TEST_F(XszmwTest, HandsTheCiphertextToTheDeviceWithoutOpeningIt) {
  EXPECT_EQ(zv::test::Call(Request("XSZMW", "<szmw>20270101080000</szmw>")), Xszmw(SuccessTail()));
  EXPECT_EQ(Journal(), "ZV_SetClock\nZV_CloseApp\n");
  // The emulated device's ciphertext is the clock itself.
  const std::string info = zv::test::Call(Request("SKSBXXCX", "<sksbkl>88888888</sksbkl>"));
  EXPECT_NE(info.find("<dqsz>20270101080000</dqsz>"), std::string::npos) << info;
}

TEST_F(XszmwTest, ACiphertextTheDeviceRefusesIsReportedWithItsDetail) {
  // An empty or absent ciphertext goes to the device as an empty text, which it judges.
  for (const char* szmw : {"<szmw>20271301080000</szmw>", "<szmw></szmw>", ""}) {
    SCOPED_TRACE(szmw);
    emu().ClearJournal();
    EXPECT_EQ(zv::test::Call(Request("XSZMW", szmw)),
              Xszmw(FailureTail("0000104E", "校准时钟失败 盘错误代码:092403 盘错误信息:输入日期不合法")));
    EXPECT_EQ(Journal(), "ZV_SetClock\nZV_GetLastErr\n");
  }
}

TEST_F(XszmwTest, ALibraryFailureIsReportedWithItsResult) {
  emu().FailNext("ZV_SetClock", 5, 0);
  EXPECT_EQ(zv::test::Call(Request("XSZMW", "<szmw>20270101080000</szmw>")),
            Xszmw(FailureTail("0000104E", "校准时钟失败 盘错误代码:5")));
}

}  // namespace
}  // namespace zvtest
