// HDSLCX and DFSYZ end to end against the emulated device.
#include <gtest/gtest.h>

#include <string>

#include "support/device_fixture.h"
#include "support/handler_responses.h"
#include "support/request_helpers.h"

namespace zvtest {
namespace {

const char kOpen[] = "ZV_OpenApp\nZV_GetClock\nZV_CheckPIN\nZV_ReadManageData\n";
const char kRates[] = "核定税率查询";
const char kFactor[] = "读分散因子";

std::string Rate(int xh, const std::string& sl, const std::string& slmc) {
  return "<group xh=\"" + std::to_string(xh) + "\">\n<sl>" + sl + "</sl>\n<hsbz>0</hsbz>\n<slmc>" + slmc +
         "</slmc>\n</group>\n";
}

class HdslcxTest : public DeviceFixture {};

TEST_F(HdslcxTest, AnswersTheRatesOfTheSelectedTypeInRecordOrder) {
  EXPECT_EQ(zv::test::Call(HandlerRequest("HDSLCX", CommonFields("004"))),
            HandlerResponse("HDSLCX", kRates,
                            "<fplxdm>004</fplxdm>\n<hdslxx count=\"3\">\n" + Rate(1, "0.13000", "13%") +
                                Rate(2, "0.09000", "9%") + Rate(3, "0.06000", "6%") + "</hdslxx>\n" +
                                SuccessTail()));
  EXPECT_EQ(Journal(), std::string(kOpen) + "ZV_SelectInvoType\nZV_ReadManageData\nZV_CloseApp\n");
  EXPECT_EQ(zv::test::Call(HandlerRequest("HDSLCX", CommonFields("006"))),
            HandlerResponse("HDSLCX", kRates,
                            "<fplxdm>006</fplxdm>\n<hdslxx count=\"1\">\n" + Rate(1, "0.02000", "2%") +
                                "</hdslxx>\n" + SuccessTail()));
}

TEST_F(HdslcxTest, AnItemWithoutRecordsAnswersAnEmptyList) {
  emu().SetAnswer("ZV_ReadManageData", ReadDeviceItem(emu(), 1, 0).c_str());
  emu().SetAnswer("ZV_ReadManageData", "130400");
  EXPECT_EQ(zv::test::Call(HandlerRequest("HDSLCX", CommonFields("004"))),
            HandlerResponse("HDSLCX", kRates, "<fplxdm>004</fplxdm>\n<hdslxx count=\"0\"/>\n" + SuccessTail()));
}

TEST_F(HdslcxTest, DeviceFailuresStopWithTheirCode) {
  const struct {
    const char* name;
    std::string fplxdm;
    const char* fail;
    const char* returncode;
    const char* message;
  } cases[] = {
      {"type not held", "003", nullptr, "00001027", "选择发票类型时错误 盘错误代码:09D110 盘错误信息:发票类型错误、发票类型不存在"},
      {"selection fails", "004", "ZV_SelectInvoType", "00001027", "选择发票类型时错误 盘错误代码:4"},
      {"rates read fails", "004", "ZV_ReadManageData:19", "0000100C", "获取管理信息时异常 盘错误代码:4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (c.fail) emu().FailNext(c.fail, 4, 0);
    EXPECT_EQ(zv::test::Call(HandlerRequest("HDSLCX", CommonFields(c.fplxdm))),
              HandlerFailure("HDSLCX", kRates, c.returncode, c.message));
    EXPECT_EQ(Journal().find("ZV_CloseApp"), std::string::npos);
  }
}

TEST_F(HdslcxTest, ValidatesTheCommonFieldsInOrder) {
  EXPECT_EQ(zv::test::Call(HandlerRequest("HDSLCX", "<nsrsbh>1</nsrsbh><sksbbh>1</sksbbh><sksbkl></sksbkl>")),
            HandlerFailure("HDSLCX", kRates, "01000004", "纳税人识别号格式有误"));
  EXPECT_EQ(zv::test::Call(HandlerRequest("HDSLCX", CommonFields("0a4"))),
            HandlerFailure("HDSLCX", kRates, "01000005", "发票类型格式有误"));
  EXPECT_EQ(Journal(), "");
}

std::string FactorFields(const std::string& pin) {
  return "<nsrsbh>91110108MA01ZV0X9K</nsrsbh><sksbbh>661234567890</sksbbh><sksbkl>" + pin + "</sksbkl>";
}

class DfsyzTest : public DeviceFixture {};

TEST_F(DfsyzTest, AnswersTheDevicesRandomTextAndLeavesTheApplicationOpen) {
  const std::string response = zv::test::Call(HandlerRequest("DFSYZ", FactorFields(kPin)));
  const size_t at = response.find("<fsyz>");
  ASSERT_NE(at, std::string::npos) << response;
  const std::string fsyz = response.substr(at + 6, 32);
  EXPECT_EQ(fsyz.find_first_not_of("0123456789abcdefABCDEF"), std::string::npos) << fsyz;
  EXPECT_EQ(response, HandlerResponse("DFSYZ", kFactor, "<fsyz>" + fsyz + "</fsyz>\n" + SuccessTail()));
  EXPECT_EQ(Journal(), std::string(kOpen) + "ZV_GetRand\n");
}

TEST_F(DfsyzTest, AnsweredAsTheDeviceGaveIt) {
  emu().SetAnswer("ZV_GetRand", "");
  EXPECT_EQ(zv::test::Call(HandlerRequest("DFSYZ", FactorFields(kPin))),
            HandlerResponse("DFSYZ", kFactor, "<fsyz/>\n" + SuccessTail()));
  emu().SetAnswer("ZV_GetRand", "00112233445566778899AABBCCDDEEFF");
  EXPECT_EQ(zv::test::Call(HandlerRequest("DFSYZ", FactorFields(kPin))),
            HandlerResponse("DFSYZ", kFactor, "<fsyz>00112233445566778899AABBCCDDEEFF</fsyz>\n" + SuccessTail()));
}

TEST_F(DfsyzTest, APinIsJudgedByTheDeviceNotByItsLength) {
  const std::string wrong = zv::test::Call(HandlerRequest("DFSYZ", FactorFields("123456789")));
  EXPECT_NE(wrong.find("<returncode>00001006</returncode>"), std::string::npos) << wrong;
  EXPECT_EQ(wrong.find("<fsyz>"), std::string::npos) << wrong;
  // Validation let it through: the device's own check refused it.
  EXPECT_EQ(Journal(), std::string(kOpen).substr(0, std::string(kOpen).rfind("ZV_ReadManageData")) +
                           "ZV_GetLastErr\n");
}

TEST_F(DfsyzTest, FailuresAnswerNoFactor) {
  const struct {
    const char* name;
    std::string fields;
    const char* fail;
    const char* returncode;
    const char* message;
  } cases[] = {
      {"nsrsbh of 21", "<nsrsbh>91110108MA01ZV0X9K123</nsrsbh><sksbbh>661234567890</sksbbh><sksbkl>1</sksbkl>",
       nullptr, "01000004", "纳税人识别号格式有误"},
      {"sksbbh of 13", "<nsrsbh>91110108MA01ZV0X9K</nsrsbh><sksbbh>6612345678901</sksbbh><sksbkl>1</sksbkl>",
       nullptr, "01000008", "税控盘编号格式有误"},
      {"other taxpayer", "<nsrsbh>91110108MA01ZV0X9k</nsrsbh><sksbbh>661234567890</sksbbh><sksbkl>88888888</sksbkl>",
       nullptr, "01000007", "输入税号与当前税号不一致"},
      {"random fails", FactorFields("88888888"), "ZV_GetRand", "0000104D", "读取分散因子错误 盘错误代码:4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (c.fail) emu().FailNext(c.fail, 4, 0);
    EXPECT_EQ(zv::test::Call(HandlerRequest("DFSYZ", c.fields)),
              HandlerFailure("DFSYZ", kFactor, c.returncode, c.message));
  }
}

TEST_F(DfsyzTest, OnlyTheRatesQueryClosesTheApplicationAfterSuccess) {
  zv::test::Call(HandlerRequest("DFSYZ", FactorFields(kPin)));
  EXPECT_EQ(Journal().find("ZV_CloseApp"), std::string::npos) << Journal();
  emu().ClearJournal();
  zv::test::Call(HandlerRequest("HDSLCX", CommonFields("004")));
  EXPECT_NE(Journal().find("ZV_CloseApp"), std::string::npos) << Journal();
}

}  // namespace
}  // namespace zvtest
