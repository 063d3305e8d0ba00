// BGXXXP, GPXXXP, JKHC and CPYKCGX end to end: each hands its ciphertext unchanged to one write
// of the emulated device; the device's own state is read back as the check.
#include <gtest/gtest.h>

#include <string>

#include "support/device_fixture.h"
#include "support/handler_responses.h"
#include "support/request_helpers.h"

namespace zvtest {
namespace {

struct WriteHandler {
  const char* code;
  const char* comment;
  const char* field;         // the ciphertext element
  bool taxNumber;            // compares nsrsbh
  bool selectsType;          // selects fplxdm before the write
  const char* deviceCall;    // the write in the journal
  const char* failCode;      // its failure code as answered
  const char* failText;      // its operation text
};

const WriteHandler kWriters[] = {
    {"BGXXXP", "变更信息写盘", "bgxxmw", true, true, "ZV_WriteManageData", "0000102D", "更新管理信息时异常"},
    {"GPXXXP", "购票信息写盘", "gpxxmw", true, true, "ZV_WriteInvoSection", "00001017", "税控设备写购票信息时异常"},
    {"JKHC", "监控回传", "fpjkmw", true, false, "ZV_SendManageData", "0000102E", "反写管理信息时异常"},
    {"CPYKCGX", "成品油库存更新", "cpykcmw", false, false, "ZV_UpdateStockInfo", "00001049", "更新商品库存数据失败"},
};

const char kOpenJournal[] = "ZV_OpenApp\nZV_GetClock\nZV_CheckPIN\nZV_ReadManageData\n";

// The request fields of a writer, in its order, with the ciphertext given.
std::string Fields(const WriteHandler& w, const std::string& cipher, const std::string& fplxdm = "004") {
  const std::string head = w.taxNumber ? CommonFields(fplxdm)
                                       : "<sksbbh>661234567890</sksbbh><sksbkl>88888888</sksbkl>";
  return head + "<" + w.field + ">" + cipher + "</" + w.field + ">";
}

std::string Call(const WriteHandler& w, const std::string& fields) {
  return zv::test::Call(HandlerRequest(w.code, fields));
}

std::string Ok(const WriteHandler& w) { return HandlerResponse(w.code, w.comment, SuccessTail()); }

std::string CallsOf(const WriteHandler& w) {
  return std::string(kOpenJournal) + (w.selectsType ? "ZV_SelectInvoType\n" : "") + w.deviceCall + "\n";
}

// A new item-2 record: the default qualification with the approval text "0102010A02".
const std::string kItem2 =
    "02001F18000000000001202506012027123100000000000000000000" "05" "0102010A02";
// A section of 50 invoices from 00000201 under a new code, drawn by 李四.
const std::string kSection =
    std::string("001100253131") + "00000201" + "00000032" + "20261210" + PaddedNameHex("李四", 20);
// New invoicing period of type 004: the device clock becomes the last feedback time.
const std::string kMonitor = "04" "110400" "16" "20250601000000" "20270215235959" "20261216" "20270115";
// A new stock: serial ...02, one code with a negative quantity of 12.5 litres.
const std::string kStock = PaddedNameHex("0000000000000002", 32) + PaddedNameHex("1070101010100000000", 24) +
                           "01" "00000000001312D0";

class DeviceWritesTest : public DeviceFixture {};

TEST_F(DeviceWritesTest, BgxxxpWritesTheChangeInformationAsManagementData) {
  EXPECT_EQ(Call(kWriters[0], Fields(kWriters[0], kItem2)), Ok(kWriters[0]));
  EXPECT_EQ(Journal(), CallsOf(kWriters[0]) + "ZV_CloseApp\n");
  EXPECT_EQ(ReadDeviceItem(emu(), 2, 0), kItem2);
}

TEST_F(DeviceWritesTest, GpxxxpAddsTheSectionToTheSelectedType) {
  EXPECT_EQ(Call(kWriters[1], Fields(kWriters[1], kSection)), Ok(kWriters[1]));
  EXPECT_EQ(Journal(), CallsOf(kWriters[1]) + "ZV_CloseApp\n");
  const std::string sections = ReadDeviceSections(emu(), 4);
  EXPECT_NE(sections.find("00110025313100000201"), std::string::npos) << sections;
  EXPECT_EQ(ReadDeviceSections(emu(), 7).find("001100253131"), std::string::npos);
}

TEST_F(DeviceWritesTest, JkhcSendsTheMonitoringDataWithoutSelectingItsType) {
  // fplxdm names another type than the data: it is validated and nothing more.
  EXPECT_EQ(Call(kWriters[2], Fields(kWriters[2], kMonitor, "026")), Ok(kWriters[2]));
  EXPECT_EQ(Journal(), CallsOf(kWriters[2]) + "ZV_CloseApp\n");
  EXPECT_EQ(ReadDeviceItem(emu(), 17, 4), kMonitor.substr(2));
}

TEST_F(DeviceWritesTest, CpykcgxNeedsNoTaxNumberAndIgnoresOne) {
  EXPECT_EQ(Call(kWriters[3], Fields(kWriters[3], kStock)), Ok(kWriters[3]));
  EXPECT_EQ(Journal(), CallsOf(kWriters[3]) + "ZV_CloseApp\n");
  EXPECT_EQ(ReadDeviceItem(emu(), 3, 0), "030041" + kStock);
  // A foreign taxpayer number before the device number is neither read nor compared.
  const std::string next = PaddedNameHex("0000000000000003", 32);
  EXPECT_EQ(Call(kWriters[3], "<nsrsbh>X</nsrsbh>" + Fields(kWriters[3], next)), Ok(kWriters[3]));
  EXPECT_EQ(ReadDeviceItem(emu(), 3, 0), "030020" + next);
}

TEST_F(DeviceWritesTest, AMissingCiphertextReachesTheDeviceAsAnEmptyText) {
  for (const WriteHandler& w : kWriters) {
    SCOPED_TRACE(w.code);
    SetUp();
    const std::string head = w.taxNumber ? CommonFields("004")
                                         : "<sksbbh>661234567890</sksbbh><sksbkl>88888888</sksbkl>";
    EXPECT_EQ(Call(w, head), HandlerFailure(w.code, w.comment, w.failCode,
                                            std::string(w.failText) + " 盘错误代码:092401 盘错误信息:数据长度有误"));
    // Refused: the application stays open and nothing is written twice.
    EXPECT_EQ(Journal(), CallsOf(w) + "ZV_GetLastErr\n");
  }
}

TEST_F(DeviceWritesTest, ALibraryFailureOfTheWriteIsAnsweredWithItsCode) {
  for (const WriteHandler& w : kWriters) {
    SCOPED_TRACE(w.code);
    SetUp();
    emu().FailNext(w.deviceCall, 5, 0);
    EXPECT_EQ(Call(w, Fields(w, "00")),
              HandlerFailure(w.code, w.comment, w.failCode, std::string(w.failText) + " 盘错误代码:5"));
    EXPECT_EQ(Journal(), CallsOf(w));
  }
}

TEST_F(DeviceWritesTest, OpeningStepsStopBeforeTheWrite) {
  for (const WriteHandler& w : kWriters) {
    SCOPED_TRACE(w.code);
    SetUp();
    emu().FailNext("ZV_CheckPIN", 3, 0);
    EXPECT_EQ(Call(w, Fields(w, "00")),
              HandlerFailure(w.code, w.comment, "00001006", "税控设备密码错误 盘错误代码:3"));
    SetUp();
    std::string other = Fields(w, "00");
    other.replace(other.find("661234567890"), 12, "661234567891");
    EXPECT_EQ(Call(w, other), HandlerFailure(w.code, w.comment, "01000006", "输入盘号与当前盘号不一致"));
    EXPECT_EQ(Journal(), kOpenJournal);
    if (!w.taxNumber) continue;
    SetUp();
    other = Fields(w, "00");
    other.replace(other.find("9K</nsrsbh>"), 2, "9L");
    EXPECT_EQ(Call(w, other), HandlerFailure(w.code, w.comment, "01000007", "输入税号与当前税号不一致"));
    EXPECT_EQ(Journal(), kOpenJournal);
  }
}

TEST_F(DeviceWritesTest, AnInvoiceTypeTheDeviceLacksStopsTheTwoWritesThatSelectIt) {
  for (const WriteHandler& w : kWriters) {
    if (!w.selectsType) continue;
    SCOPED_TRACE(w.code);
    SetUp();
    EXPECT_EQ(Call(w, Fields(w, "00", "003")),
              HandlerFailure(w.code, w.comment, "00001027",
                             "选择发票类型时错误 盘错误代码:09D110 盘错误信息:发票类型错误、发票类型不存在"));
    EXPECT_EQ(Journal(), std::string(kOpenJournal) + "ZV_SelectInvoType\nZV_GetLastErr\n");
  }
}

TEST_F(DeviceWritesTest, ValidationRefusesBeforeAnyDeviceCall) {
  const struct {
    const char* name;
    std::string fields;
    const char* returncode;
    const char* message;
  } cases[] = {
      {"nsrsbh of 14", "<nsrsbh>91110108MA01ZV</nsrsbh><sksbbh>661234567890</sksbbh><sksbkl>1</sksbkl><fplxdm>004</fplxdm>",
       "01000004", "纳税人识别号格式有误"},
      {"sksbbh with a letter", "<nsrsbh>91110108MA01ZV0X9K</nsrsbh><sksbbh>66123456789A</sksbbh><sksbkl>1</sksbkl><fplxdm>004</fplxdm>",
       "01000008", "税控盘编号格式有误"},
      {"sksbkl of 9", "<nsrsbh>91110108MA01ZV0X9K</nsrsbh><sksbbh>661234567890</sksbbh><sksbkl>123456789</sksbkl><fplxdm>004</fplxdm>",
       "01000001", "税控设备口令长度错误"},
      {"fplxdm of 2", "<nsrsbh>91110108MA01ZV0X9K</nsrsbh><sksbbh>661234567890</sksbbh><sksbkl>1</sksbkl><fplxdm>04</fplxdm>",
       "01000005", "发票类型格式有误"},
  };
  for (const WriteHandler& w : kWriters) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(w.code) + ": " + c.name);
      emu().ClearJournal();
      const std::string response = Call(w, c.fields);
      // The stock update checks the device number and the PIN alone.
      const bool applies = w.taxNumber || c.returncode == std::string("01000008") ||
                           c.returncode == std::string("01000001");
      if (applies) {
        EXPECT_EQ(response, HandlerFailure(w.code, w.comment, c.returncode, c.message));
        EXPECT_EQ(Journal(), "");
      } else {
        EXPECT_EQ(response.find("<returncode>01"), std::string::npos) << response;
      }
    }
  }
}

}  // namespace
}  // namespace zvtest
