// TJXXCX and YSCLBCX end to end against the emulated device: the statistics periods and the
// upload lists of one invoice type.
#include <gtest/gtest.h>

#include <string>

#include "support/device_fixture.h"
#include "support/emu_key_helpers.h"
#include "support/invoice_requests.h"
#include "support/request_helpers.h"

namespace zvtest {
namespace {

const char kHead[] = "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n";
const char kToQuery[] =
    "ZV_OpenApp\nZV_GetClock\nZV_CheckPIN\nZV_ReadManageData\nZV_SelectInvoType\nZV_QueryInvo\nZV_FreeMemory\n"
    "ZV_CloseApp\n";

std::string Request(const std::string& code, const std::string& fields) {
  return std::string(kHead) + "<business id=\"" + code + "\"><body><input>" + fields + "</input></body></business>";
}

std::string Fields(const std::string& last, const std::string& fplxdm = "004",
                   const std::string& sksbbh = "661234567890", const std::string& nsrsbh = "91110108MA01ZV0X9K") {
  return "<nsrsbh>" + nsrsbh + "</nsrsbh><sksbbh>" + sksbbh + "</sksbbh><sksbkl>88888888</sksbkl><fplxdm>" + fplxdm +
         "</fplxdm>" + last;
}

std::string Tjxxcx(const std::string& output) { return HandlerResponse("TJXXCX", "统计信息查询", output); }
std::string Ysclbcx(const std::string& output) { return HandlerResponse("YSCLBCX", "已上传列表查询", output); }

// One statistics group as the handler writes it: the dates, nine counts, eight amounts.
std::string Period(int xh, const std::string& qsrq, const std::string& jzrq, const std::string& counts,
                   const std::string& amounts) {
  static const char* const kCounts[] = {"qckcfs", "lgfpfs", "thfpfs", "zsfpfs", "zffpfs",
                                        "fsfpfs", "fffpfs", "kffpfs", "qmkcfs"};
  static const char* const kAmounts[] = {"zsfpljje", "zsfpljse", "zffpljje", "zffpljse",
                                         "fsfpljje", "fsfpljse", "fffpljje", "fffpljse"};
  std::string out = "<group xh=\"" + std::to_string(xh) + "\">\n<qsrq>" + qsrq + "</qsrq>\n<jzrq>" + jzrq + "</jzrq>\n";
  size_t at = 0;
  auto next = [&at](const std::string& list) {
    const size_t end = list.find(' ', at);
    std::string value = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? list.size() : end + 1;
    return value;
  };
  for (const char* name : kCounts) out += std::string("<") + name + ">" + next(counts) + "</" + name + ">\n";
  at = 0;
  for (const char* name : kAmounts) out += std::string("<") + name + ">" + next(amounts) + "</" + name + ">\n";
  return out + "</group>\n";
}

const std::string kNoAmounts = "0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00";

class StatisticsFixture : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    ASSERT_TRUE(zv::test::BindEmulatedKey());
    zv::test::EmuKeyControl().Reset();
  }

  void IssueTwo() {
    const FpkjFields fields;
    for (const char* fphm : {"00000001", "00000002"}) {
      const std::string response = zv::test::Call(FpkjRequest(fields, BlueInvoice("001100253130", fphm)));
      ASSERT_NE(response.find("<returncode>0</returncode>"), std::string::npos) << response;
    }
    emu().ClearJournal();
  }
};

class TjxxcxTest : public StatisticsFixture {};

TEST_F(TjxxcxTest, TheCurrentPeriodWithoutCxlxAndThePreviousWithCxlxOne) {
  IssueTwo();
  EXPECT_EQ(
      zv::test::Call(Request("TJXXCX", Fields(""))),
      Tjxxcx("<fplxdm>004</fplxdm>\n<tjxx count=\"1\">\n" +
             Period(1, "20261201", "20261215", "0 100 0 2 0 0 0 0 98", "200.00 26.00 0.00 0.00 0.00 0.00 0.00 0.00") +
             "</tjxx>\n" + SuccessTail()));
  EXPECT_EQ(Journal(), kToQuery);
  EXPECT_EQ(zv::test::Call(Request("TJXXCX", Fields("<cxlx>1</cxlx>"))),
            Tjxxcx("<fplxdm>004</fplxdm>\n<tjxx count=\"1\">\n" +
                   Period(1, "20261101", "20261130", "0 0 0 0 0 0 0 0 0", kNoAmounts) + "</tjxx>\n" + SuccessTail()));
  EXPECT_EQ(emu().HeldResults(), 0);
}

// 0x12 records: a count read as decimal would answer twelve groups.
TEST_F(TjxxcxTest, GroupsFollowTheDeviceTextAndAnEmptyTextHasNone) {
  const std::string record1 = "20261001202610310000000A" + std::string(64, '0') + "000000002710" + std::string(84, '0');
  const std::string record2 = "2026110120261130" + std::string(72, '0') + std::string(84, '0') + "0000000003E8";
  std::string text = "0012" + record1 + record2;
  std::string groups =
      Period(1, "20261001", "20261031", "10 0 0 0 0 0 0 0 0", "100.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00") +
      Period(2, "20261101", "20261130", "0 0 0 0 0 0 0 0 0", "0.00 0.00 0.00 0.00 0.00 0.00 0.00 10.00");
  for (int xh = 3; xh <= 18; ++xh) {
    const std::string day = (xh < 10 ? "0" : "") + std::to_string(xh);
    text += "202501" + day + "202502" + day + std::string(168, '0');
    groups += Period(xh, "202501" + day, "202502" + day, "0 0 0 0 0 0 0 0 0", kNoAmounts);
  }
  emu().SetAnswer("ZV_QueryInvo", text.c_str());
  EXPECT_EQ(zv::test::Call(Request("TJXXCX", Fields("<cxlx>0</cxlx>"))),
            Tjxxcx("<fplxdm>004</fplxdm>\n<tjxx count=\"18\">\n" + groups + "</tjxx>\n" + SuccessTail()));
  emu().SetAnswer("ZV_QueryInvo", "0000");
  EXPECT_EQ(zv::test::Call(Request("TJXXCX", Fields(""))),
            Tjxxcx("<fplxdm>004</fplxdm>\n<tjxx count=\"0\"/>\n" + SuccessTail()));
}

TEST_F(TjxxcxTest, ValidatesTheCommonFieldsThenTheQueryType) {
  const struct {
    const char* name;
    std::string fields, returncode, returnmsg;
  } cases[] = {
      {"cxlx 2", Fields("<cxlx>2</cxlx>"), "0100000C", "查询类型格式有误"},
      {"cxlx -1", Fields("<cxlx>-1</cxlx>"), "0100000C", "查询类型格式有误"},
      {"fplxdm before cxlx", Fields("<cxlx>2</cxlx>", "0a4"), "01000005", "发票类型格式有误"},
      {"sksbbh", Fields("", "004", "6612345678901"), "01000008", "税控盘编号格式有误"},
      {"nsrsbh", Fields("", "004", "661234567890", "91110108MA01Z"), "01000004", "纳税人识别号格式有误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zv::test::Call(Request("TJXXCX", c.fields)), Tjxxcx(FailureTail(c.returncode, c.returnmsg)));
    EXPECT_EQ(Journal(), "");
  }
}

TEST_F(TjxxcxTest, NumberMismatchesAndDeviceFailuresCarryNoData) {
  const std::string open = "ZV_OpenApp\nZV_GetClock\nZV_CheckPIN\nZV_ReadManageData\n";
  EXPECT_EQ(zv::test::Call(Request("TJXXCX", Fields("", "004", "661234567891"))),
            Tjxxcx(FailureTail("01000006", "输入盘号与当前盘号不一致")));
  EXPECT_EQ(zv::test::Call(Request("TJXXCX", Fields("", "004", "661234567890", "91110108MA01ZV0X9X"))),
            Tjxxcx(FailureTail("01000007", "输入税号与当前税号不一致")));
  EXPECT_EQ(Journal(), open + open);
  emu().FailNext("ZV_SelectInvoType", 6, 0);
  EXPECT_EQ(zv::test::Call(Request("TJXXCX", Fields(""))),
            Tjxxcx(FailureTail("00001027", "选择发票类型时错误 盘错误代码:6")));
  emu().FailNext("ZV_QueryInvo", -1, 0xD106);
  EXPECT_EQ(zv::test::Call(Request("TJXXCX", Fields(""))),
            Tjxxcx(FailureTail("00001020", "获取发票统计信息时异常 盘错误代码:09D106 盘错误信息:没有找到指定的数据")));
}

class YsclbcxTest : public StatisticsFixture {};

const std::string kTwoIssued =
    "<fpsl>2</fpsl>\n<lbxx count=\"2\">\n"
    "<group xh=\"1\">\n<fpdm>1100253130</fpdm>\n<fphm>00000001</fphm>\n<kprq>20261215</kprq>\n</group>\n"
    "<group xh=\"2\">\n<fpdm>1100253130</fpdm>\n<fphm>00000002</fphm>\n<kprq>20261215</kprq>\n</group>\n"
    "</lbxx>\n";

TEST_F(YsclbcxTest, TheThreeListModes) {
  IssueTwo();
  const struct {
    const char* czlx;
    std::string output;
  } cases[] = {
      {"", "<fpsl>0</fpsl>\n<lbxx count=\"0\"/>\n"},  // uploaded: none yet
      {"<czlx>abc</czlx>", "<fpsl>0</fpsl>\n<lbxx count=\"0\"/>\n"},
      {"<czlx>1</czlx>", kTwoIssued},  // not uploaded
      {"<czlx>2</czlx>", kTwoIssued},  // all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.czlx);
    emu().ClearJournal();
    EXPECT_EQ(zv::test::Call(Request("YSCLBCX", Fields(c.czlx))), Ysclbcx(c.output + SuccessTail()));
    EXPECT_EQ(Journal(), kToQuery);
  }
  EXPECT_EQ(emu().HeldResults(), 0);
}

// fpsl is the announced count, 0x12, in decimal.
TEST_F(YsclbcxTest, CountsTheItemsReadNotTheAnnouncedCount) {
  emu().SetAnswer("ZV_QueryInvo",
                  "00000012"
                  "001100253130"
                  "00000007"
                  "20261201");
  EXPECT_EQ(
      zv::test::Call(Request("YSCLBCX", Fields("<czlx>2</czlx>"))),
      Ysclbcx("<fpsl>18</fpsl>\n<lbxx count=\"1\">\n"
              "<group xh=\"1\">\n<fpdm>1100253130</fpdm>\n<fphm>00000007</fphm>\n<kprq>20261201</kprq>\n</group>\n"
              "</lbxx>\n" +
              SuccessTail()));
}

TEST_F(YsclbcxTest, ValidatesTheModeAfterTheCommonFields) {
  for (const char* czlx : {"<czlx>3</czlx>", "<czlx>-1</czlx>"}) {
    SCOPED_TRACE(czlx);
    EXPECT_EQ(zv::test::Call(Request("YSCLBCX", Fields(czlx))), Ysclbcx(FailureTail("0100002A", "操作类型格式有误")));
  }
  EXPECT_EQ(zv::test::Call(Request("YSCLBCX", Fields("<czlx>3</czlx>", "04"))),
            Ysclbcx(FailureTail("01000005", "发票类型格式有误")));
  EXPECT_EQ(Journal(), "");
}

TEST_F(YsclbcxTest, DeviceFailuresCarryNoData) {
  emu().FailNext("ZV_QueryInvo", 4, 0);
  EXPECT_EQ(zv::test::Call(Request("YSCLBCX", Fields(""))),
            Ysclbcx(FailureTail("0000104B", "查询指令错误 盘错误代码:4")));
  EXPECT_EQ(zv::test::Call(Request("YSCLBCX", Fields("", "004", "661234567891"))),
            Ysclbcx(FailureTail("01000006", "输入盘号与当前盘号不一致")));
  emu().FailNext("ZV_CheckPIN", -1, 0xD106);
  const std::string response = zv::test::Call(Request("YSCLBCX", Fields("")));
  EXPECT_NE(response.find("<returncode>00001006</returncode>"), std::string::npos) << response;
  EXPECT_EQ(response.find("<lbxx"), std::string::npos) << response;
}

}  // namespace
}  // namespace zvtest
