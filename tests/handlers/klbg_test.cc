// KLBG end to end against the emulated device: the device PIN change.
#include <gtest/gtest.h>

#include <string>

#include "support/device_fixture.h"
#include "support/invoice_requests.h"
#include "support/request_helpers.h"

namespace zvtest {
namespace {

const char kHead[] = "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n";
const char kOpened[] = "ZV_OpenApp\nZV_GetClock\nZV_CheckPIN\nZV_ReadManageData\n";

std::string Request(const std::string& code, const std::string& fields) {
  return std::string(kHead) + "<business id=\"" + code + "\"><body><input>" + fields + "</input></body></business>";
}

std::string KlbgFields(const std::string& ykl, const std::string& xkl, const std::string& sksbbh = "661234567890",
                       const std::string& nsrsbh = "91110108MA01ZV0X9K") {
  return "<nsrsbh>" + nsrsbh + "</nsrsbh><sksbbh>" + sksbbh + "</sksbbh><ykl>" + ykl + "</ykl><xkl>" + xkl + "</xkl>";
}

std::string Klbg(const std::string& output) { return HandlerResponse("KLBG", "口令变更", output); }

// The PIN the device holds, asked the way every handler asks it.
bool DeviceTakesPin(const std::string& pin) {
  const std::string response = zv::test::Call(Request("SKSBXXCX", "<sksbkl>" + pin + "</sksbkl>"));
  return response.find("<returncode>0</returncode>") != std::string::npos;
}

class KlbgTest : public DeviceFixture {};

TEST_F(KlbgTest, ChangesThePinWhichTheNextRequestsMustUse) {
  EXPECT_EQ(zv::test::Call(Request("KLBG", KlbgFields("88888888", "12345678"))), Klbg(SuccessTail()));
  EXPECT_EQ(Journal(), std::string(kOpened) + "ZV_ModifyPIN\nZV_CloseApp\n");
  EXPECT_TRUE(DeviceTakesPin("12345678"));
  EXPECT_FALSE(DeviceTakesPin("88888888"));
}

TEST_F(KlbgTest, AWrongOldPinStopsAtTheOpenSequence) {
  const std::string response = zv::test::Call(Request("KLBG", KlbgFields("11111111", "12345678")));
  EXPECT_NE(response.find("<returncode>00001006</returncode>"), std::string::npos) << response;
  EXPECT_EQ(response.find("ZV_ModifyPIN"), std::string::npos);
  EXPECT_EQ(Journal().find("ZV_ModifyPIN"), std::string::npos) << Journal();
  EXPECT_TRUE(DeviceTakesPin("88888888"));
}

TEST_F(KlbgTest, NumbersOfAnotherDeviceOrTaxpayerLeaveThePinAsItWas) {
  const struct {
    const char* name;
    std::string fields, output;
  } cases[] = {
      {"device", KlbgFields("88888888", "12345678", "661234567891"),
       FailureTail("01000006", "输入盘号与当前盘号不一致")},
      {"taxpayer", KlbgFields("88888888", "12345678", "661234567890", "91110108MA01ZV0X9X"),
       FailureTail("01000007", "输入税号与当前税号不一致")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    emu().ClearJournal();
    EXPECT_EQ(zv::test::Call(Request("KLBG", c.fields)), Klbg(c.output));
    EXPECT_EQ(Journal(), kOpened);
  }
  EXPECT_TRUE(DeviceTakesPin("88888888"));
}

TEST_F(KlbgTest, ChecksTheTaxpayerAndDeviceNumbersButNeitherPin) {
  const struct {
    const char* name;
    std::string fields, output;
  } cases[] = {
      {"taxpayer of 14", KlbgFields("8", "1", "661234567890", "91110108MA01ZV"),
       FailureTail("01000004", "纳税人识别号格式有误")},
      {"both malformed", KlbgFields("8", "1", "6612345678", "9111-0108MA01ZV0X9K"),
       FailureTail("01000004", "纳税人识别号格式有误")},
      {"device with a letter", KlbgFields("8", "1", "66123456789A"), FailureTail("01000008", "税控盘编号格式有误")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zv::test::Call(Request("KLBG", c.fields)), Klbg(c.output));
    EXPECT_EQ(Journal(), "");
  }
  // A new PIN of nine bytes passes validation: the device refuses it.
  const std::string response = zv::test::Call(Request("KLBG", KlbgFields("88888888", "123456789")));
  EXPECT_NE(response.find("<returncode>0000100D</returncode>"), std::string::npos) << response;
}

TEST_F(KlbgTest, ADeviceRefusalIsReportedWithItsDetailAndTheSessionStaysOpen) {
  emu().FailNext("ZV_ModifyPIN", -1, 0xD106);
  EXPECT_EQ(zv::test::Call(Request("KLBG", KlbgFields("88888888", "12345678"))),
            Klbg(FailureTail("0000100D", "修改税控设备密码异常 盘错误代码:09D106 盘错误信息:没有找到指定的数据")));
  EXPECT_EQ(Journal(), std::string(kOpened) + "ZV_ModifyPIN\nZV_GetLastErr\n");
  emu().FailNext("ZV_ModifyPIN", 3, 0);
  EXPECT_EQ(zv::test::Call(Request("KLBG", KlbgFields("88888888", "12345678"))),
            Klbg(FailureTail("0000100D", "修改税控设备密码异常 盘错误代码:3")));
  EXPECT_TRUE(DeviceTakesPin("88888888"));
}

}  // namespace
}  // namespace zvtest
