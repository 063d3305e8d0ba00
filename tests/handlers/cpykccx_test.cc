// CPYKCCX end to end: the refined-oil stock of the emulated device, also after an update.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/device_fixture.h"
#include "support/handler_responses.h"
#include "support/request_helpers.h"

namespace zvtest {
namespace {

const char kComment[] = "成品油库存查询";
const char kFields[] = "<sksbbh>661234567890</sksbbh><sksbkl>88888888</sksbkl>";

std::string Query(const std::string& fields = kFields) {
  return zv::test::Call(HandlerRequest("CPYKCCX", fields));
}

std::string Entry(int xh, const std::string& spbm, const std::string& sl) {
  return "<cpyxx xh=\"" + std::to_string(xh) + "\">\n<spbm>" + spbm + "</spbm>\n<sl>" + sl + "</sl>\n</cpyxx>\n";
}

// A stock record: serial, then entries of a 24-byte code, a sign byte and a 16-digit quantity.
std::string StockRecord(const std::string& entries) {
  const std::string body = PaddedNameHex("0000000000000009", 32) + entries;
  char length[24];
  std::snprintf(length, sizeof length, "%04X", static_cast<unsigned>(body.size() / 2));
  return "03" + std::string(length) + body;
}

class CpykccxTest : public DeviceFixture {};

TEST_F(CpykccxTest, AnswersTheSerialAndEveryEntryInOrder) {
  EXPECT_EQ(Query(), HandlerResponse("CPYKCCX", kComment,
                                     "<lsh>0000000000000001</lsh>\n<cpyxxs count=\"2\">\n" +
                                         Entry(1, "1070101010100000000", "1000.00000") +
                                         Entry(2, "1070101020100000000", "250.50000") + "</cpyxxs>\n" +
                                         SuccessTail()));
  EXPECT_EQ(Journal(), "ZV_OpenApp\nZV_GetClock\nZV_CheckPIN\nZV_ReadManageData\nZV_ReadManageData\nZV_CloseApp\n");
}

// The quantities span the whole unsigned 64 bits, so a reading cut to 32 bits or a signed one
// would answer other numbers.
TEST_F(CpykccxTest, OnlySignByteOneMakesAQuantityNegative) {
  ASSERT_TRUE(WriteDeviceItem(emu(), StockRecord(PaddedNameHex("1070101010100000000", 24) + "01" "FFFFFFFFFFFFFFFF" +
                                                 PaddedNameHex("1070101020100000000", 24) + "02" "FEDCBA9876543210" +
                                                 PaddedNameHex("1070101030100000000", 24) + "FF" "0000000000000001")));
  EXPECT_EQ(Query(), HandlerResponse("CPYKCCX", kComment,
                                     "<lsh>0000000000000009</lsh>\n<cpyxxs count=\"3\">\n" +
                                         Entry(1, "1070101010100000000", "-184467440737095.51615") +
                                         Entry(2, "1070101020100000000", "183647585444930.64720") +
                                         Entry(3, "1070101030100000000", "0.00001") + "</cpyxxs>\n" +
                                         SuccessTail()));
}

TEST_F(CpykccxTest, AStockWithoutEntriesAnswersAnEmptyList) {
  ASSERT_TRUE(WriteDeviceItem(emu(), StockRecord("")));
  EXPECT_EQ(Query(), HandlerResponse("CPYKCCX", kComment,
                                     "<lsh>0000000000000009</lsh>\n<cpyxxs count=\"0\"/>\n" + SuccessTail()));
}

TEST_F(CpykccxTest, ATaxNumberInTheRequestIsNeitherReadNorCompared) {
  const std::string plain = Query();
  EXPECT_EQ(Query("<nsrsbh>000</nsrsbh>" + std::string(kFields)), plain);
  EXPECT_EQ(Query(std::string(kFields) + "<nsrsbh>000</nsrsbh>"), plain);
}

TEST_F(CpykccxTest, FailuresAnswerNoData) {
  const struct {
    const char* name;
    std::string fields;
    const char* failFunction;  // injected library failure, or null
    const char* returncode;
    const char* message;
    const char* journal;
  } cases[] = {
      {"sksbbh of 11", "<sksbbh>66123456789</sksbbh><sksbkl>88888888</sksbkl>", nullptr, "01000008",
       "税控盘编号格式有误", ""},
      {"empty pin", "<sksbbh>661234567890</sksbbh><sksbkl></sksbkl>", nullptr, "01000001", "税控设备口令长度错误", ""},
      {"other device", "<sksbbh>661234567899</sksbbh><sksbkl>88888888</sksbkl>", nullptr, "01000006",
       "输入盘号与当前盘号不一致", "ZV_OpenApp\nZV_GetClock\nZV_CheckPIN\nZV_ReadManageData\n"},
      {"open fails", kFields, "ZV_OpenApp", "00001003", nullptr, "ZV_OpenApp\n"},
      {"stock read fails", kFields, "ZV_ReadManageData:3", "0000100C", "获取管理信息时异常 盘错误代码:6",
       "ZV_OpenApp\nZV_GetClock\nZV_CheckPIN\nZV_ReadManageData\nZV_ReadManageData\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (c.failFunction) emu().FailNext(c.failFunction, 6, 0);
    const std::string response = Query(c.fields);
    if (c.message) {
      EXPECT_EQ(response, HandlerFailure("CPYKCCX", kComment, c.returncode, c.message));
    } else {
      EXPECT_NE(response.find(std::string("<returncode>") + c.returncode + "<"), std::string::npos) << response;
      EXPECT_EQ(response.find("<lsh>"), std::string::npos) << response;
    }
    EXPECT_EQ(Journal(), c.journal);
  }
}

}  // namespace
}  // namespace zvtest
