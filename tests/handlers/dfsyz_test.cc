// DFSYZ end to end against the emulated device.
#include <gtest/gtest.h>

#include <string>

#include "support/device_fixture.h"
#include "support/handler_responses.h"
#include "support/request_helpers.h"

namespace zvtest {
namespace {

// Sends DFSYZ requests through zv::test::Call and checks the XML answer, often together with the
// journal of device calls behind it. FactorFields fixes the taxpayer and disk numbers and leaves
// the PIN to the test. A test that needs a special device answer or a failing call scripts the
// emulator first, then makes the request and compares.
const char kOpen[] = "ZV_OpenApp\nZV_GetClock\nZV_CheckPIN\nZV_ReadManageData\n";
const char kFactor[] = "读分散因子";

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
  // The random text is cut out of the answer and put back into the expected one, so the rest is
  // still compared exactly. Text longer than 32 characters would fail here, because the closing
  // tag must follow at once.
  EXPECT_EQ(response, HandlerResponse("DFSYZ", kFactor, "<fsyz>" + fsyz + "</fsyz>\n" + SuccessTail()));
  EXPECT_EQ(Journal(), std::string(kOpen) + "ZV_GetRand\n");
}

TEST_F(DfsyzTest, AnsweredAsTheDeviceGaveIt) {
  // An empty device answer is still a success and becomes an empty element.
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
    // SetUp runs again for each row, on top of gtest's own call before the body, so a row does not
    // build on the one before it.
    SetUp();
    // Rows with nullptr must fail on their fields alone. The 4 scripted here is the device error
    // code that ends the expected message.
    if (c.fail) emu().FailNext(c.fail, 4, 0);
    EXPECT_EQ(zv::test::Call(HandlerRequest("DFSYZ", c.fields)),
              HandlerFailure("DFSYZ", kFactor, c.returncode, c.message));
  }
}

TEST_F(DfsyzTest, OnlyTheRatesQueryClosesTheApplicationAfterSuccess) {
  zv::test::Call(HandlerRequest("DFSYZ", FactorFields(kPin)));
  EXPECT_EQ(Journal().find("ZV_CloseApp"), std::string::npos) << Journal();
  // Cleared so that a ZV_CloseApp found below can only come from the HDSLCX call.
  emu().ClearJournal();
  zv::test::Call(HandlerRequest("HDSLCX", CommonFields("004")));
  EXPECT_NE(Journal().find("ZV_CloseApp"), std::string::npos) << Journal();
}

}  // namespace
}  // namespace zvtest
