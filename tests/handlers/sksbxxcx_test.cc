// SKSBXXCX end to end: requests through the exported function against the emulated device,
// responses compared byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "support/device_fixture.h"
#include "support/handler_responses.h"
#include "support/request_helpers.h"

namespace zvtest {
namespace {

std::string Response(const std::string& output) {
  return HandlerResponse("SKSBXXCX", "税控设备信息查询", output);
}

std::string Failure(const std::string& code, const std::string& message) {
  return HandlerFailure("SKSBXXCX", "税控设备信息查询", code, message);
}

const std::string kSuccessTail = SuccessTail();

class SksbxxcxTest : public DeviceFixture {};

TEST_F(SksbxxcxTest, AnswersTheTwentyFiveFieldsInOrder) {
  const std::string want = Response(
      "<sksbbh>661234567890</sksbbh>\n"
      "<nsrsbh>91110108MA01ZV0X9K</nsrsbh>\n"
      "<nsrmc>北京仿真测试科技有限公司</nsrmc>\n"
      "<swjgdm>11101080000</swjgdm>\n"
      "<swjgmc>国家税务总局北京市海淀区税务局</swjgmc>\n"
      "<fplxdm>004005006007025026</fplxdm>\n"
      "<dqsz>20261215093000</dqsz>\n"
      "<djsj>20250601100000</djsj>\n"
      "<bbh>01000020250601</bbh>\n"
      "<kpjh>0</kpjh>\n"
      "<qylx>00</qylx>\n"
      "<djxh>10111101000012345678</djxh>\n"
      "<kpbz>01</kpbz>\n"
      "<tdqy>00</tdqy>\n<ncpqy>00</ncpqy>\n<dxqy>00</dxqy>\n<xgmkjzpbs>00</xgmkjzpbs>\n<esjdcbz>00</esjdcbz>\n"
      "<cpybs>01</cpybs>\n<cpybsyxq>2025060120271231</cpybsyxq>\n<cpybmdbs>00</cpybmdbs>\n"
      "<cpybmdbsyxq>0000000000000000</cpybmdbsyxq>\n<xtqy>00</xtqy>\n"
      "<hydm/>\n<hymc/>\n" +
      kSuccessTail);
  EXPECT_EQ(zv::test::Call(HandlerRequest("SKSBXXCX", "<sksbkl>88888888</sksbkl>")), want);
  EXPECT_EQ(Journal(),
            "ZV_OpenApp\nZV_GetClock\nZV_CheckPIN\nZV_ReadManageData\nZV_ReadManageData\nZV_QueryInvoType\n"
            "ZV_CloseApp\n");
}

TEST_F(SksbxxcxTest, LowerCaseCodeIsServedByTheSameHandler) {
  const std::string upper = zv::test::Call(HandlerRequest("SKSBXXCX", "<sksbkl>88888888</sksbkl>"));
  EXPECT_EQ(zv::test::Call(HandlerRequest("sksbxxcx", "<sksbkl>88888888</sksbkl>")), upper);
  EXPECT_EQ(zv::test::Call(HandlerRequest("SksbXxcx", "<sksbkl>88888888</sksbkl>")), upper);
}

TEST_F(SksbxxcxTest, EmptyPinOnlyOpensAndAnswersTheDeviceNumber) {
  const std::string want = Response("<sksbbh>661234567890</sksbbh>\n" + kSuccessTail);
  EXPECT_EQ(zv::test::Call(HandlerRequest("SKSBXXCX", "<sksbkl/>")), want);
  EXPECT_EQ(Journal(), "ZV_OpenApp\nZV_CloseApp\n");
  emu().ClearJournal();
  EXPECT_EQ(zv::test::Call(HandlerRequest("SKSBXXCX", "")), want);
  EXPECT_EQ(Journal(), "ZV_OpenApp\nZV_CloseApp\n");
}

TEST_F(SksbxxcxTest, EmptyPinSucceedsEvenWhenTheOpenFails) {
  emu().FailNext("ZV_OpenApp", -1, 0);
  EXPECT_EQ(zv::test::Call(HandlerRequest("SKSBXXCX", "")), Response("<sksbbh/>\n" + kSuccessTail));
  EXPECT_EQ(Journal(), "ZV_OpenApp\nZV_CloseApp\n");
}

TEST_F(SksbxxcxTest, OverLongPinTouchesNoDevice) {
  EXPECT_EQ(zv::test::Call(HandlerRequest("SKSBXXCX", "<sksbkl>123456789</sksbkl>")),
            Failure("01000001", "税控设备口令长度错误"));
  EXPECT_EQ(Journal(), "");
}

TEST_F(SksbxxcxTest, WrongPinReportsTheDeviceStatusAndTheRetriesLeft) {
  const std::string response = zv::test::Call(HandlerRequest("SKSBXXCX", "<sksbkl>11111111</sksbkl>"));
  // The device reports a wrong PIN with the status word 0xD1Cn, n the retries left.
  EXPECT_EQ(response, Failure("00001006", "税控设备密码错误 盘错误代码:09D1C4 盘错误信息:口令输入错误，剩余4次输入机会"));
  EXPECT_EQ(Journal(), "ZV_OpenApp\nZV_GetClock\nZV_CheckPIN\nZV_GetLastErr\n");
}

TEST_F(SksbxxcxTest, AFailureAtEachOpeningStepStopsWithoutClosing) {
  const struct {
    const char* function;
    int result;
    int status;
    const char* returncode;
    const char* message;
    const char* journal;
  } cases[] = {
      {"ZV_OpenApp", -1, 0, "00001000", "没有USB设备", "ZV_OpenApp\n"},
      {"ZV_OpenApp", -3, 0, "00001002", "非税控设备", "ZV_OpenApp\n"},
      {"ZV_GetClock", -5, 0, "00001005", "获取税控设备时钟异常 盘错误代码:-5", "ZV_OpenApp\nZV_GetClock\n"},
      {"ZV_GetClock", -1, 0xD106, "00001005",
       "获取税控设备时钟异常 盘错误代码:09D106 盘错误信息:没有找到指定的数据",
       "ZV_OpenApp\nZV_GetClock\nZV_GetLastErr\n"},
      {"ZV_ReadManageData", 7, 0, "0000100C", nullptr, "ZV_OpenApp\nZV_GetClock\nZV_CheckPIN\nZV_ReadManageData\n"},
      {"ZV_QueryInvoType", 9, 0, "00001021", nullptr,
       "ZV_OpenApp\nZV_GetClock\nZV_CheckPIN\nZV_ReadManageData\nZV_ReadManageData\nZV_QueryInvoType\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    SetUp();
    emu().FailNext(c.function, c.result, c.status);
    const std::string response = zv::test::Call(HandlerRequest("SKSBXXCX", "<sksbkl>88888888</sksbkl>"));
    if (c.message) {
      EXPECT_EQ(response, Failure(c.returncode, c.message));
    } else {
      EXPECT_NE(response.find(std::string("<returncode>") + c.returncode + "</returncode>"), std::string::npos)
          << response;
      EXPECT_EQ(response.find("<sksbbh>"), std::string::npos) << response;
    }
    EXPECT_EQ(Journal(), c.journal);
  }
}

}  // namespace
}  // namespace zvtest
