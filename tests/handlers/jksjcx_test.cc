// JKSJCX end to end: the monitoring data of one invoice type, the last declaration and the
// platform data of the emulated device, as 21 flat elements.
#include <gtest/gtest.h>

#include <string>

#include "support/device_fixture.h"
#include "support/handler_responses.h"
#include "support/request_helpers.h"

namespace zvtest {
namespace {

const char kComment[] = "监控数据查询";
const char kOpen[] = "ZV_OpenApp\nZV_GetClock\nZV_CheckPIN\nZV_ReadManageData\n";
const char kReads[] =
    "ZV_SelectInvoType\nZV_ReadManageData\nZV_ReadManageData\n"
    "ZV_ReadLastDeclareDate\nZV_ReadLastDeclareDate\nZV_ReadLastDeclareDate\nZV_ReadManageData\n";

// The data of type 004 in the default profile, then the platform elements.
std::string Output(const std::string& fplxdm, const std::string& platform) {
  return "<fplxdm>" + fplxdm +
         "</fplxdm>\n<kpqysj>20250601000000</kpqysj>\n<kpjzsj>20270115235959</kpjzsj>\n"
         "<bsqsrq>20261201</bsqsrq>\n<bszzrq>20261215</bszzrq>\n<dzkpxe>100000.00</dzkpxe>\n"
         "<zsljxe>5000000.00</zsljxe>\n<fsljxe>500000.00</fsljxe>\n<fpljzsxz>1000</fpljzsxz>\n"
         "<zsfpljzsxz>1000</zsfpljzsxz>\n<fsfpljzsxz>100</fsfpljzsxz>\n<scjzrq>15</scjzrq>\n"
         "<lxkpsc>168</lxkpsc>\n<lxkpzs>500</lxkpzs>\n<lxzsljje>1000000.00</lxzsljje>\n"
         "<lxfsljje>100000.00</lxfsljje>\n<zxbsrq>20261115</zxbsrq>\n<zxbssj>20261115090000</zxbssj>\n"
         "<zxhssj>20261115091500</zxhssj>\n" +
         platform + SuccessTail();
}

std::string Query(const std::string& fields) { return zv::test::Call(HandlerRequest("JKSJCX", fields)); }

class JksjcxTest : public DeviceFixture {};

TEST_F(JksjcxTest, WithoutPlatformDataTheTwoPlatformElementsAreEmpty) {
  EXPECT_EQ(Query(CommonFields("004")), HandlerResponse("JKSJCX", kComment, Output("004", "<ptlx/>\n<ptxh/>\n")));
  // The platform read was refused as "no such data" and still counts as success.
  EXPECT_EQ(Journal(), std::string(kOpen) + kReads + "ZV_GetLastErr\nZV_CloseApp\n");
}

TEST_F(JksjcxTest, AnswersThePlatformTypeAndNumberTheDeviceHolds) {
  std::string profile = emu().DefaultProfile();
  profile.replace(profile.find("platform.ptlx ="), 15, "platform.ptlx = 01");
  profile.replace(profile.find("platform.ptxh ="), 15, "platform.ptxh = 平台A-7");
  ASSERT_EQ(emu().LoadProfile(profile.c_str()), 0);
  emu().SetEmuClock(kClock);
  EXPECT_EQ(Query(CommonFields("004")),
            HandlerResponse("JKSJCX", kComment, Output("004", "<ptlx>01</ptlx>\n<ptxh>平台A-7</ptxh>\n")));
}

TEST_F(JksjcxTest, JkhcDataSentBackIsWhatTheNextQueryAnswers) {
  const std::string period = "04" "110400" "16" "20250601000000" "20270215235959" "20261216" "20270115";
  ASSERT_EQ(zv::test::Call(HandlerRequest("JKHC", CommonFields("004") + "<fpjkmw>" + period + "</fpjkmw>")),
            HandlerResponse("JKHC", "监控回传", SuccessTail()));
  const std::string response = Query(CommonFields("004"));
  EXPECT_NE(response.find("<kpjzsj>20270215235959</kpjzsj>\n<bsqsrq>20261216</bsqsrq>\n<bszzrq>20270115</bszzrq>\n"),
            std::string::npos) << response;
  // The device marks the feedback with its clock.
  EXPECT_NE(response.find("<zxhssj>20261215093000</zxhssj>"), std::string::npos) << response;
}

TEST_F(JksjcxTest, ValidatesThePinFirst) {
  const struct {
    const char* name;
    std::string fields;
    const char* returncode;
    const char* message;
  } cases[] = {
      {"long pin and short nsrsbh", "<nsrsbh>9111</nsrsbh><sksbbh>661234567890</sksbbh><sksbkl>123456789</sksbkl>",
       "01000001", "税控设备口令长度错误"},
      {"bad sksbbh and short nsrsbh", "<nsrsbh>9111</nsrsbh><sksbbh>6612</sksbbh><sksbkl>1</sksbkl>", "01000008",
       "税控盘编号格式有误"},
      {"short nsrsbh and bad fplxdm",
       "<nsrsbh>9111</nsrsbh><sksbbh>661234567890</sksbbh><sksbkl>1</sksbkl><fplxdm>0041</fplxdm>", "01000004",
       "纳税人识别号格式有误"},
      {"bad fplxdm", "<nsrsbh>91110108MA01ZV0X9K</nsrsbh><sksbbh>661234567890</sksbbh><sksbkl>1</sksbkl>",
       "01000005", "发票类型格式有误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Query(c.fields), HandlerFailure("JKSJCX", kComment, c.returncode, c.message));
  }
  EXPECT_EQ(Journal(), "");
}

TEST_F(JksjcxTest, AMinusTypePassesValidationAndGoesToTheDevice) {
  const std::string response = Query(CommonFields("-004"));
  EXPECT_NE(response.find("<returncode>00001027</returncode>"), std::string::npos) << response;
}

TEST_F(JksjcxTest, EachFailingReadStopsWithItsCodeAndNoData) {
  const struct {
    const char* fail;
    int result, status;
    const char* returncode;
    const char* message;
  } cases[] = {
      {"ZV_SelectInvoType", 4, 0, "00001027", "选择发票类型时错误 盘错误代码:4"},
      {"ZV_ReadManageData:17", 4, 0, "0000100C", "获取管理信息时异常 盘错误代码:4"},
      {"ZV_ReadManageData:18", 4, 0, "0000100C", "获取管理信息时异常 盘错误代码:4"},
      {"ZV_ReadLastDeclareDate:0", 4, 0, "00001028", "读最新报税日期时错误 盘错误代码:4"},
      {"ZV_ReadLastDeclareDate:1", 4, 0, "00001028", "读最新报税日期时错误 盘错误代码:4"},
      {"ZV_ReadManageData:20", -1, 0x2400, "0000100C",
       "获取管理信息时异常 盘错误代码:092400 盘错误信息:命令中的参数有错"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fail);
    SetUp();
    emu().FailNext(c.fail, c.result, c.status);
    EXPECT_EQ(Query(CommonFields("004")), HandlerFailure("JKSJCX", kComment, c.returncode, c.message));
    EXPECT_EQ(Journal().find("ZV_CloseApp"), std::string::npos);
  }
}

TEST_F(JksjcxTest, AnInjectedNotFoundOfThePlatformCountsAsSuccessInEitherCase) {
  std::string profile = emu().DefaultProfile();
  profile.replace(profile.find("platform.ptlx ="), 15, "platform.ptlx = 01");
  ASSERT_EQ(emu().LoadProfile(profile.c_str()), 0);
  emu().SetEmuClock(kClock);
  emu().FailNext("ZV_ReadManageData:20", -1, 0xD106);
  EXPECT_EQ(Query(CommonFields("004")), HandlerResponse("JKSJCX", kComment, Output("004", "<ptlx/>\n<ptxh/>\n")));
}

}  // namespace
}  // namespace zvtest
