// YCBGQQ and YCBGXP end to end against the emulated device: the two requests of a remote
// change, the second continuing in the session the first left open.
#include <gtest/gtest.h>

#include <string>

#include "support/device_fixture.h"
#include "support/invoice_requests.h"
#include "support/request_helpers.h"

namespace zvtest {
namespace {

const char kHead[] = "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n";
const char kOpened[] = "ZV_OpenApp\nZV_GetClock\nZV_CheckPIN\nZV_ReadManageData\n";
const char kServerRand[] = "00112233445566778899AABBCCDDEEFF";

std::string Request(const std::string& code, const std::string& fields) {
  return std::string(kHead) + "<business id=\"" + code + "\"><body><input>" + fields + "</input></body></business>";
}

std::string QqFields(const std::string& sksbkl = "88888888", const std::string& sksbbh = "661234567890",
                     const std::string& nsrsbh = "91110108MA01ZV0X9K") {
  return "<nsrsbh>" + nsrsbh + "</nsrsbh><sksbbh>" + sksbbh + "</sksbbh><sksbkl>" + sksbkl + "</sksbkl><serverRand>" +
         kServerRand + "</serverRand><bglx>1</bglx>";
}

struct Group {
  std::string fplxdm, fpmbmw, fphdxxmw;
};

std::string XpFields(const std::string& bglx, const std::string& daxxmw, const std::string& gxmymw,
                     const std::vector<Group>& groups, bool withList = true) {
  std::string fields = "<nsrsbh>91110108MA01ZV0X9K</nsrsbh><sksbbh>661234567890</sksbbh><bglx>" + bglx +
                       "</bglx><daxxmw>" + daxxmw + "</daxxmw><gxmymw>" + gxmymw + "</gxmymw>";
  if (!withList) return fields;
  fields += "<pzhdxx>";
  for (const Group& g : groups)
    fields += "<group xh=\"1\"><fplxdm>" + g.fplxdm + "</fplxdm><fpmbmw>" + g.fpmbmw + "</fpmbmw><fphdxxmw>" +
              g.fphdxxmw + "</fphdxxmw></group>";
  return fields + "</pzhdxx>";
}

std::string Qq(const std::string& output) { return HandlerResponse("YCBGQQ", "远程变更请求", output); }
std::string Xp(const std::string& output) { return HandlerResponse("YCBGXP", "远程变更写盘", output); }

// Item 17 of a type as the device keeps it: its first byte 11, then the type.
std::string Item17(int type, const std::string& rest) {
  char head[8];
  std::snprintf(head, sizeof head, "11%02X", type);
  return head + rest;
}

class RemoteChangeTest : public DeviceFixture {
 protected:
  // The first request, which must succeed and leave the session open.
  void Begin() {
    const std::string response = zv::test::Call(Request("YCBGQQ", QqFields()));
    ASSERT_NE(response.find("<returncode>0</returncode>"), std::string::npos) << response;
    emu().ClearJournal();
  }

  // A management record read straight from the device in a session of its own.
  std::string DeviceItem(unsigned char item, unsigned char type = 0) {
    char buffer[8192] = {};
    char pin[] = "88888888";
    emu().OpenApp(1, buffer);
    emu().CheckPIN(pin);
    if (type != 0) emu().SelectInvoType(type, buffer);
    buffer[0] = '\0';
    const int result = emu().ReadManageData(item, buffer);
    emu().CloseApp();
    return result == 0 ? std::string(buffer) : "error " + std::to_string(result);
  }
};

TEST_F(RemoteChangeTest, TheFirstRequestAnswersTheDevicesTextsAndKeepsTheSessionOpen) {
  const std::string response = zv::test::Call(Request("YCBGQQ", QqFields()));
  EXPECT_EQ(Journal(), std::string(kOpened) + "ZV_GetRand\nZV_ClientGenerateInsideAuth\n");
  const size_t rand = response.find("<clientRand>"), auth = response.find("</clientRand>\n<clientAuthMw>");
  ASSERT_NE(rand, std::string::npos) << response;
  ASSERT_NE(auth, std::string::npos) << response;
  const std::string clientRand = response.substr(rand + 12, auth - rand - 12);
  EXPECT_EQ(clientRand.size(), 32u);
  const size_t authEnd = response.find("</clientAuthMw>");
  ASSERT_NE(authEnd, std::string::npos);
  const std::string clientAuthMw = response.substr(auth + 28, authEnd - auth - 28);
  EXPECT_EQ(response, Qq("<clientRand>" + clientRand + "</clientRand>\n<clientAuthMw>" + clientAuthMw +
                         "</clientAuthMw>\n" + SuccessTail()));
  // The authentication is the device's answer for the remote party's random as it stands.
  char out[8192] = {};
  char serverRand[] = "00112233445566778899AABBCCDDEEFF";
  ASSERT_EQ(emu().ClientGenerateInsideAuth(serverRand, out), 0);  // the session is still open
  EXPECT_EQ(clientAuthMw, out);
}

TEST_F(RemoteChangeTest, TheFirstRequestValidatesTheNumbersAndThePin) {
  const struct {
    const char* name;
    std::string fields, returncode, returnmsg;
  } cases[] = {
      {"nsrsbh", QqFields("88888888", "661234567890", "9111010"), "01000004", "纳税人识别号格式有误"},
      {"sksbbh", QqFields("88888888", "66123456789"), "01000008", "税控盘编号格式有误"},
      {"empty pin", QqFields(""), "01000001", "税控设备口令长度错误"},
      {"pin of 9", QqFields("888888888"), "01000001", "税控设备口令长度错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zv::test::Call(Request("YCBGQQ", c.fields)), Qq(FailureTail(c.returncode, c.returnmsg)));
  }
  EXPECT_EQ(Journal(), "");
  EXPECT_EQ(zv::test::Call(Request("YCBGQQ", QqFields("88888888", "661234567891"))),
            Qq(FailureTail("01000006", "输入盘号与当前盘号不一致")));
  EXPECT_EQ(zv::test::Call(Request("YCBGQQ", QqFields("88888888", "661234567890", "91110108MA01ZV0X9X"))),
            Qq(FailureTail("01000007", "输入税号与当前税号不一致")));
  const std::string wrongPin = zv::test::Call(Request("YCBGQQ", QqFields("11111111")));
  EXPECT_NE(wrongPin.find("<returncode>00001006</returncode>"), std::string::npos) << wrongPin;
  EXPECT_EQ(wrongPin.find("<clientRand>"), std::string::npos) << wrongPin;
}

TEST_F(RemoteChangeTest, TheFirstRequestsDeviceFailures) {
  emu().FailNext("ZV_GetRand", -1, 0xD106);
  EXPECT_EQ(zv::test::Call(Request("YCBGQQ", QqFields())),
            Qq(FailureTail("0000104D", "读取分散因子错误 盘错误代码:09D106 盘错误信息:没有找到指定的数据")));
  emu().FailNext("ZV_ClientGenerateInsideAuth", 3, 0);
  EXPECT_EQ(zv::test::Call(Request("YCBGQQ", QqFields())),
            Qq(FailureTail("00001051", "生成内部认证密文时错误 盘错误代码:3")));
}

TEST_F(RemoteChangeTest, NothingToDoClosesTheSessionWithoutAnyOtherCall) {
  Begin();
  EXPECT_EQ(zv::test::Call(Request("YCBGXP", XpFields("1", "", "", {}, false))), Xp(SuccessTail()));
  EXPECT_EQ(Journal(), "ZV_CloseApp\n");
  // An empty list is nothing to do either.
  Begin();
  EXPECT_EQ(zv::test::Call(Request("YCBGXP", XpFields("1", "", "", {}))), Xp(SuccessTail()));
  EXPECT_EQ(Journal(), "ZV_CloseApp\n");
}

TEST_F(RemoteChangeTest, UpdatesTheKeyBeforeTheManagementDataThenTheTypesItKeeps) {
  Begin();
  const std::string item17 = Item17(4, "00112233");
  const std::string item17Of7 = Item17(7, "44556677");
  EXPECT_EQ(zv::test::Call(
                Request("YCBGXP", XpFields("1", "0200000401020304", "AABBCCDD",
                                           {{"004", "", item17}, {"099", "", "11630000"}, {"007", "", item17Of7}}))),
            Xp(SuccessTail()));
  EXPECT_EQ(Journal(),
            "ZV_ClientUpdateKey\nZV_WriteManageData\nZV_QueryInvoType\n"
            "ZV_SelectInvoType\nZV_WriteManageData\nZV_SelectInvoType\nZV_WriteManageData\nZV_CloseApp\n");
  EXPECT_EQ(DeviceItem(2), "0200000401020304");
  EXPECT_EQ(DeviceItem(17, 4), item17);
  EXPECT_EQ(DeviceItem(17, 7), item17Of7);
}

TEST_F(RemoteChangeTest, SecureCommandChangesSkipGroupsWithoutATemplateCommand) {
  Begin();
  // Group 1 has no template command; group 2 sends its empty per-type command too; group 3
  // names a type the device does not keep, which only the selection finds out.
  EXPECT_EQ(
      zv::test::Call(
          Request("YCBGXP", XpFields("3", "", "", {{"004", "", "AA"}, {"026", "BB", ""}, {"099", "CC", "DD"}}))),
      Xp(FailureTail("00001027", "选择发票类型时错误 盘错误代码:09D110 盘错误信息:发票类型错误、发票类型不存在")));
  EXPECT_EQ(Journal(),
            "ZV_QueryInvoType\nZV_ClientExeSafeCmd\nZV_SelectInvoType\nZV_ClientExeSafeCmd\n"
            "ZV_ClientExeSafeCmd\nZV_SelectInvoType\nZV_GetLastErr\n");
  Begin();
  EXPECT_EQ(zv::test::Call(Request("YCBGXP", XpFields("3", "", "", {{"004", "AA", "BB"}}))), Xp(SuccessTail()));
  EXPECT_EQ(Journal(), "ZV_QueryInvoType\nZV_ClientExeSafeCmd\nZV_SelectInvoType\nZV_ClientExeSafeCmd\nZV_CloseApp\n");
}

TEST_F(RemoteChangeTest, AFailedGroupKeepsTheGroupsBeforeItAndTheSessionOpen) {
  Begin();
  const std::string first = Item17(4, "0A0B"), second = Item17(5, "0C0D");
  // The third group's record names another type than the one it is written for.
  const std::string response = zv::test::Call(Request(
      "YCBGXP", XpFields("0", "", "", {{"004", "", first}, {"005", "", second}, {"007", "", Item17(5, "0E")}})));
  EXPECT_NE(response.find("<returncode>0000102D</returncode>\n<returnmsg>更新管理信息时异常 盘错误代码:09"),
            std::string::npos)
      << response;
  EXPECT_EQ(Journal().find("ZV_CloseApp"), std::string::npos) << Journal();
  char auth[8192] = {};
  char serverRand[] = "00112233445566778899AABBCCDDEEFF";
  EXPECT_EQ(emu().ClientGenerateInsideAuth(serverRand, auth), 0);  // still in the PIN session
  EXPECT_EQ(DeviceItem(17, 4), first);
  EXPECT_EQ(DeviceItem(17, 5), second);
}

TEST_F(RemoteChangeTest, AFailedKeyUpdateWritesNothingElse) {
  Begin();
  emu().FailNext("ZV_ClientUpdateKey", -1, 0xD106);
  EXPECT_EQ(
      zv::test::Call(Request("YCBGXP", XpFields("1", "0200000401020304", "AABB", {{"004", "", Item17(4, "00")}}))),
      Xp(FailureTail("00001052", "更新密钥时错误 盘错误代码:09D106 盘错误信息:没有找到指定的数据")));
  EXPECT_EQ(Journal(), "ZV_ClientUpdateKey\nZV_GetLastErr\n");
  EXPECT_NE(DeviceItem(2), "0200000401020304");
}

TEST_F(RemoteChangeTest, EachStepsFailureIsRecordedAsItsOperation) {
  const struct {
    const char* function;
    std::string bglx, returncode;
  } cases[] = {
      {"ZV_WriteManageData", "1", "0000102D"},
      {"ZV_QueryInvoType", "1", "00001021"},
      {"ZV_SelectInvoType", "1", "00001027"},
      {"ZV_ClientExeSafeCmd", "3", "00001053"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    Begin();
    emu().FailNext(c.function, 5, 0);
    const std::string daxxmw = std::string(c.function) == "ZV_WriteManageData" ? "0200000401020304" : "";
    const std::string response =
        zv::test::Call(Request("YCBGXP", XpFields(c.bglx, daxxmw, "", {{"004", "AA", Item17(4, "00")}})));
    EXPECT_NE(response.find("<returncode>" + c.returncode + "</returncode>\n<returnmsg>"), std::string::npos)
        << response;
    EXPECT_NE(response.find(" 盘错误代码:5</returnmsg>"), std::string::npos) << response;
    EXPECT_EQ(Journal().find("ZV_CloseApp"), std::string::npos) << Journal();
  }
}

TEST_F(RemoteChangeTest, WithoutTheFirstRequestTheDevicesAnswerIsRecorded) {
  emu().CloseApp();
  emu().ClearJournal();
  const std::string response = zv::test::Call(Request("YCBGXP", XpFields("1", "", "AABB", {})));
  EXPECT_NE(response.find("<returncode>00001052</returncode>\n<returnmsg>更新密钥时错误 盘错误代码:09C005"),
            std::string::npos)
      << response;
}

}  // namespace
}  // namespace zvtest
