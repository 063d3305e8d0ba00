// FPCX end to end against the emulated device: conditions, the raw text, the decoded list after
// returnmsg, and the failures that still echo the invoice type.
#include <gtest/gtest.h>

#include <string>

#include "support/device_fixture.h"
#include "support/fixtures.h"
#include "support/handler_responses.h"
#include "support/request_helpers.h"

namespace zvtest {
namespace {

std::string Request(const std::string& fplxdm, const std::string& cxfs, const std::string& cxtj,
                    const std::string& cxlx = "0") {
  return HandlerRequest("FPCX", CommonFields(fplxdm) + "<cxfs>" + cxfs + "</cxfs><cxtj>" + cxtj + "</cxtj><cxlx>" +
                                    cxlx + "</cxlx>");
}

std::string Response(const std::string& output) {
  return HandlerResponse("FPCX", "发票查询", output);
}

// fplxdm is echoed also on failure, and fpmx too when the raw text was asked for.
std::string Failure(const std::string& code, const std::string& message, const std::string& fplxdm = "004",
                    bool rawText = false) {
  return Response("<fplxdm>" + fplxdm + "</fplxdm>\n" + (rawText ? "<fpmx/>\n" : "") + "<returncode>" + code +
                  "</returncode>\n<returnmsg>" + message + "</returnmsg>\n");
}

const std::string kOk = SuccessTail();

class FpcxTest : public DeviceFixture {};

TEST_F(FpcxTest, AnEmptyResultAnswersAnEmptyListAfterReturnmsg) {
  EXPECT_EQ(zv::test::Call(Request("004", "0", "0011002531300000001000000019")),
            Response("<fplxdm>004</fplxdm>\n" + kOk + "<fpxx count=\"0\"/>\n"));
  EXPECT_EQ(zv::test::Call(Request("004", "1", "2026120120261231")),
            Response("<fplxdm>004</fplxdm>\n" + kOk + "<fpxx count=\"0\"/>\n"));
  EXPECT_EQ(emu().HeldResults(), 0);
}

TEST_F(FpcxTest, RawTextIsAnsweredAsFpmxWithoutAList) {
  emu().SetAnswer("ZV_QueryInvo", "0123ABCD");
  EXPECT_EQ(zv::test::Call(Request("004", "0", "0011002531300000001000000019", "1")),
            Response("<fplxdm>004</fplxdm>\n<fpmx>0123ABCD</fpmx>\n" + kOk));
  EXPECT_EQ(emu().HeldResults(), 0);
}

TEST_F(FpcxTest, DecodesEachRecordIntoANumberedGroup) {
  const std::string record = LoadRecordFixture("zzs_004_red.rec");
  emu().SetAnswer("ZV_QueryInvo", (record + record).c_str());
  const std::string response = zv::test::Call(Request("004", "0", "0011002531300000001000000019"));
  const std::string head = "<output>\n<fplxdm>004</fplxdm>\n" + kOk + "<fpxx count=\"2\">\n<group xh=\"1\">\n";
  EXPECT_NE(response.find(head), std::string::npos) << response;
  EXPECT_NE(response.find("</group>\n<group xh=\"2\">\n"), std::string::npos) << response;
  EXPECT_NE(response.find("</group>\n</fpxx>\n</output>\n</body>\n</business>\n"), std::string::npos) << response;
}

TEST_F(FpcxTest, ACodecErrorEndsTheRequestWithoutAList) {
  const std::string record = LoadRecordFixture("zzs_004_red.rec");
  emu().SetAnswer("ZV_QueryInvo", (record + record.substr(0, 40)).c_str());
  const std::string response = zv::test::Call(Request("004", "0", "0011002531300000001000000019"));
  EXPECT_NE(response.find("<returncode>02"), std::string::npos) << response;
  EXPECT_EQ(response.find("<fpxx"), std::string::npos) << response;
  EXPECT_NE(response.find("<output>\n<fplxdm>004</fplxdm>\n<returncode>"), std::string::npos) << response;
}

TEST_F(FpcxTest, ConditionsAreCheckedBeforeOrAfterOpeningAsTheyMust) {
  const struct {
    const char* name;
    std::string cxfs, cxtj, cxlx, returncode, message;
    bool touchesDevice;
  } cases[] = {
      {"query kind 3", "3", "", "0", "0100000B", "查询方式格式有误", false},
      {"date range of 15", "1", "202612012026123", "0", "0100000D", "查询条件格式有误", false},
      {"raw text of a date range", "1", "2026120120261231", "1", "0100000C", "查询类型格式有误", false},
      {"number range of 27", "0", "001100253130000000100000001", "0", "0100000D", "查询条件格式有误", true},
      {"number range with a letter", "0", "00110025313000000010000000A9", "0", "0100000D", "查询条件格式有误", true},
      {"first number above the last", "0", "0011002531300000002000000019", "0", "0100000F",
       "发票查询按号码段查询，起始号码不能大于终止号码", true},
      {"first date above the last", "1", "2019020120190101", "0", "01000011",
       "发票查询按日期查询，起始日期不能大于终止日期", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    emu().ClearJournal();
    EXPECT_EQ(zv::test::Call(Request("004", c.cxfs, c.cxtj, c.cxlx)),
              Failure(c.returncode, c.message, "004", c.cxlx == "1"));
    EXPECT_EQ(!Journal().empty(), c.touchesDevice);
    EXPECT_EQ(Journal().find("ZV_QueryInvo"), std::string::npos);
  }
}

TEST_F(FpcxTest, NotUploadedAnswerShorterThanItsTrailerIsAQueryFailure) {
  emu().SetAnswer("ZV_QueryInvo", "0011002531");
  EXPECT_EQ(zv::test::Call(Request("004", "2", "3")), Failure("0000104B", "查询指令错误"));
  EXPECT_EQ(emu().HeldResults(), 0);
}

TEST_F(FpcxTest, DeviceFailuresStillEchoTheInvoiceType) {
  emu().FailNext("ZV_QueryInvo", 6, 0);
  EXPECT_EQ(zv::test::Call(Request("004", "1", "2026120120261231")), Failure("0000104B", "查询指令错误 盘错误代码:6"));
  EXPECT_EQ(zv::test::Call(Request("026", "1", "2026120120261231", "1")),
            Failure("0100000C", "查询类型格式有误", "026", true));
}

}  // namespace
}  // namespace zvtest
