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

// The numbers first, then the new PIN by the rule of every request's PIN (1 to 8 bytes); none
// of these reaches the device, and the PIN stays as it was.
TEST_F(KlbgTest, ChecksTheNumbersThenTheNewPinsLength) {
  const std::string badLength = FailureTail("01000001", "税控设备口令长度错误");
  const struct {
    const char* name;
    std::string fields, output;
  } cases[] = {
      {"taxpayer of 14", KlbgFields("8", "1", "661234567890", "91110108MA01ZV"),
       FailureTail("01000004", "纳税人识别号格式有误")},
      {"both malformed", KlbgFields("8", "1", "6612345678", "9111-0108MA01ZV0X9K"),
       FailureTail("01000004", "纳税人识别号格式有误")},
      {"device with a letter", KlbgFields("8", "1", "66123456789A"), FailureTail("01000008", "税控盘编号格式有误")},
      {"device with a letter and an empty new PIN", KlbgFields("88888888", "", "66123456789A"),
       FailureTail("01000008", "税控盘编号格式有误")},
      {"empty new PIN", KlbgFields("88888888", ""), badLength},
      {"new PIN of 9 bytes", KlbgFields("88888888", "123456789"), badLength},
      {"new PIN of 5 GBK characters", KlbgFields("88888888", "新口令口令"), badLength},
      {"no new PIN at all",
       "<nsrsbh>91110108MA01ZV0X9K</nsrsbh><sksbbh>661234567890</sksbbh><ykl>88888888</ykl>", badLength},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    emu().ClearJournal();
    EXPECT_EQ(zv::test::Call(Request("KLBG", c.fields)), Klbg(c.output));
    EXPECT_EQ(Journal(), "");
  }
  EXPECT_TRUE(DeviceTakesPin("88888888"));
}

// A new PIN of 1 byte or of 8 (two GBK characters and two digits) is taken. The old PIN is not
// checked before the device: the open sequence asks it, so one of 9 bytes is a wrong PIN there.
TEST_F(KlbgTest, NewPinsOfOneAndOfEightBytesAreTaken) {
  for (const char* pin : {"1", "口令12"}) {
    SCOPED_TRACE(pin);
    EXPECT_EQ(zv::test::Call(Request("KLBG", KlbgFields("88888888", pin))), Klbg(SuccessTail()));
    EXPECT_TRUE(DeviceTakesPin(pin));
    EXPECT_EQ(zv::test::Call(Request("KLBG", KlbgFields(pin, "88888888"))), Klbg(SuccessTail()));
  }
  const std::string response = zv::test::Call(Request("KLBG", KlbgFields("123456789", "12345678")));
  EXPECT_EQ(response, Klbg(FailureTail("00001006", "税控设备密码错误 盘错误代码:09D1C4 "
                                                   "盘错误信息:口令输入错误，剩余4次输入机会")));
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
