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

// Drives FPCX with scripted device answers and compares the XML that comes back. Request builds
// the query: cxfs picks the kind of condition, cxtj holds the condition, and cxlx chooses decoded
// groups (0) or raw text (1). Response and Failure build the expected envelopes around the output.
// Most tests put record text into ZV_QueryInvo with SetAnswer before the call, so the groups
// depend on that text and not on the range asked for. Several then check that HeldResults is back
// at zero, meaning the request left no query result behind.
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
  // The order matters, since whole answers are compared: the type, then the empty fpmx if raw text
  // was asked for, then the code and message. No fpxx element appears in a failure.
  return Response("<fplxdm>" + fplxdm + "</fplxdm>\n" + (rawText ? "<fpmx/>\n" : "") + "<returncode>" + code +
                  "</returncode>\n<returnmsg>" + message + "</returnmsg>\n");
}

const std::string kOk = SuccessTail();

class FpcxTest : public DeviceFixture {};

// Finding nothing is a success for number ranges and date ranges alike, answered with a list of
// count 0 and not with an error code.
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
  // Records follow each other without a separator, so the decoder has to find where the first
  // ends. Two copies must give two groups.
  emu().SetAnswer("ZV_QueryInvo", (record + record).c_str());
  const std::string response = zv::test::Call(Request("004", "0", "0011002531300000001000000019"));
  const std::string head = "<output>\n<fplxdm>004</fplxdm>\n" + kOk + "<fpxx count=\"2\">\n<group xh=\"1\">\n";
  EXPECT_NE(response.find(head), std::string::npos) << response;
  EXPECT_NE(response.find("</group>\n<group xh=\"2\">\n"), std::string::npos) << response;
  EXPECT_NE(response.find("</group>\n</fpxx>\n</output>\n</body>\n</business>\n"), std::string::npos) << response;
}

TEST_F(FpcxTest, ACodecErrorEndsTheRequestWithoutAList) {
  const std::string record = LoadRecordFixture("zzs_004_red.rec");
  // One whole record followed by 40 characters of a second. The good first record must not be
  // answered either: a list is given complete or not at all.
  emu().SetAnswer("ZV_QueryInvo", (record + record.substr(0, 40)).c_str());
  const std::string response = zv::test::Call(Request("004", "0", "0011002531300000001000000019"));
  // Only the leading 02, which codec errors carry, is checked, so the exact code may differ.
  EXPECT_NE(response.find("<returncode>02"), std::string::npos) << response;
  EXPECT_EQ(response.find("<fpxx"), std::string::npos) << response;
  EXPECT_NE(response.find("<output>\n<fplxdm>004</fplxdm>\n<returncode>"), std::string::npos) << response;
}

TEST_F(FpcxTest, ConditionsAreCheckedBeforeOrAfterOpeningAsTheyMust) {
  const struct {
    const char* name;
    std::string cxfs, cxtj, cxlx, returncode, message;
    // Whether the refusal comes after the application was opened. The query kind, the length of a
    // date range and raw text for dates are refused with the device untouched; number ranges and
    // the order of first and last are judged only later. So 202612012026123, one digit short,
    // leaves the journal empty, while 2019020120190101 has its 16 digits and fails after opening.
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
    // Each row judges the journal by whether it is empty, so entries of the row before must go.
    emu().ClearJournal();
    EXPECT_EQ(zv::test::Call(Request("004", c.cxfs, c.cxtj, c.cxlx)),
              Failure(c.returncode, c.message, "004", c.cxlx == "1"));
    EXPECT_EQ(!Journal().empty(), c.touchesDevice);
    // Holds for every row: a bad condition never reaches the query itself.
    EXPECT_EQ(Journal().find("ZV_QueryInvo"), std::string::npos);
  }
}

TEST_F(FpcxTest, NotUploadedAnswerShorterThanItsTrailerIsAQueryFailure) {
  // Ten characters are too few for the trailer this kind of query expects. The call itself
  // succeeded, so the message carries no device error code, unlike the scripted failure in the
  // next test.
  emu().SetAnswer("ZV_QueryInvo", "0011002531");
  EXPECT_EQ(zv::test::Call(Request("004", "2", "3")), Failure("0000104B", "查询指令错误"));
  EXPECT_EQ(emu().HeldResults(), 0);
}

TEST_F(FpcxTest, DeviceFailuresStillEchoTheInvoiceType) {
  emu().FailNext("ZV_QueryInvo", 6, 0);
  EXPECT_EQ(zv::test::Call(Request("004", "1", "2026120120261231")), Failure("0000104B", "查询指令错误 盘错误代码:6"));
  // This request is refused by the check of its conditions, before any query. It shows another
  // type being echoed, with the empty fpmx that raw text adds.
  EXPECT_EQ(zv::test::Call(Request("026", "1", "2026120120261231", "1")),
            Failure("0100000C", "查询类型格式有误", "026", true));
}

// The whole answer of three records, written out: the groups in the device's order, numbered
// from 1, a blank-paper record between two full ones (nothing of the first record is left in the
// second's group), the list after returnmsg.
const std::string kOilGroupBody = R"(<fpdm>031001900211</fpdm>
<fphm>00000077</fphm>
<fpzt>0</fpzt>
<ptlx/>
<ptxh/>
<tqm/>
<scbz>1</scbz>
<kprq>20240401</kprq>
<kpsj>083000</kpsj>
<tspz>08</tspz>
<sksbbh>661234567890</sksbbh>
<skm>ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb3e23e8160039594a33894f6564e1b1348bbd7a0088d42c4a</skm>
<jym>00688962535081267419</jym>
<xhdwsbh>91310000MA1K000001</xhdwsbh>
<xhdwmc>加油站</xhdwmc>
<xhdwdzdh/>
<xhdwyhzh/>
<ghdwsbh/>
<ghdwmc>个人</ghdwmc>
<ghdwdzdh/>
<ghdwyhzh/>
<bmbbbh>33.0</bmbbbh>
<hsslbs>0</hsslbs>
<fyxm count="1">
<group xh="1">
<fphxz>0</fphxz>
<spmc>*汽油*92号</spmc>
<spsm/>
<ggxh/>
<dw>吨</dw>
<spsl>10</spsl>
<dj>300</dj>
<je>3000.00</je>
<sl>0.13</sl>
<se>390.00</se>
<hsbz>0</hsbz>
<spbm>1070101010100000000</spbm>
<zxbm/>
<yhzcbs>0</yhzcbs>
<slbs/>
<zzstsgl/>
</group>
</fyxm>
<qdxm count="0"/>
<qtxm count="1">
<group xh="1">
<sl>0.13</sl>
<je>3000.00</je>
<se>390.00</se>
</group>
</qtxm>
<zhsl>0.13</zhsl>
<hjje>3000.00</hjje>
<hjse>390.00</hjse>
<jshj>3390.00</jshj>
<bz/>
<skr/>
<fhr/>
<kpr>李四</kpr>
<jmbbh/>
<zyspmc/>
<spsm/>
<qdbz>0</qdbz>
<ssyf>202404</ssyf>
<kpjh>1</kpjh>
<tzdbh/>
<yfpdm/>
<yfphm/>
<zfrq/>
<zfr/>
<qmcs/>
<qmz/>
<ykfsje>0.00</ykfsje>
</group>
)";

// A blank-paper record has no parties, lines or code, yet its elements all appear. The lists
// answer count 0, and hjje and hjse print 0.00 while jshj stays empty.
const std::string kBlankPaperGroupBody = R"(<fpdm>031001900211</fpdm>
<fphm>00000078</fphm>
<fpzt>2</fpzt>
<ptlx/>
<ptxh/>
<tqm/>
<scbz>0</scbz>
<kprq>20240316</kprq>
<kpsj>101112</kpsj>
<tspz/>
<sksbbh>661234567890</sksbbh>
<skm/>
<jym/>
<xhdwsbh/>
<xhdwmc/>
<xhdwdzdh/>
<xhdwyhzh/>
<ghdwsbh/>
<ghdwmc/>
<ghdwdzdh/>
<ghdwyhzh/>
<bmbbbh/>
<hsslbs/>
<fyxm count="0"/>
<qdxm count="0"/>
<qtxm count="0"/>
<zhsl/>
<hjje>0.00</hjje>
<hjse>0.00</hjse>
<jshj/>
<bz/>
<skr/>
<fhr/>
<kpr/>
<jmbbh/>
<zyspmc/>
<spsm/>
<qdbz/>
<ssyf/>
<kpjh/>
<tzdbh/>
<yfpdm/>
<yfphm/>
<zfrq>20240316</zfrq>
<zfr>王五</zfr>
<qmcs/>
<qmz/>
<ykfsje>0.00</ykfsje>
</group>
)";

// Adds only the opening tag, because the number depends on the position in the list; the bodies
// bring their own closing tag.
std::string Group(int xh, const std::string& body) {
  return "<group xh=\"" + std::to_string(xh) + "\">\n" + body;
}

TEST_F(FpcxTest, AnswersEveryRecordOfTheQueryInOneList) {
  const std::string oil = LoadRecordFixture("zzs_007_oil.rec");
  const std::string blank = LoadRecordFixture("zzs_007_blank.rec");
  // The blank record is dated 20240316, outside the April range requested below, and is still
  // expected: the handler answers what the device returns without filtering it again.
  emu().SetAnswer("ZV_QueryInvo", (oil + blank + oil).c_str());
  EXPECT_EQ(zv::test::Call(Request("007", "1", "2024040120240430")),
            Response("<fplxdm>007</fplxdm>\n" + kOk + "<fpxx count=\"3\">\n" + Group(1, kOilGroupBody) +
                     Group(2, kBlankPaperGroupBody) + Group(3, kOilGroupBody) + "</fpxx>\n"));
  EXPECT_EQ(emu().HeldResults(), 0);
}

// The groups of a long answer are written block by block (64 KiB each); the answer must still be
// every group, whole and in the device's order, with none lost or doubled where a block ends.
TEST_F(FpcxTest, AnAnswerOfSeveralOutputBlocksHoldsEveryGroupInOrder) {
  const std::string oil = LoadRecordFixture("zzs_007_oil.rec");
  const std::string blank = LoadRecordFixture("zzs_007_blank.rec");
  std::string records, groups;
  for (int xh = 1; xh <= 200; ++xh) {
    // Every third record is blank paper, 66 of the 200. Mixing long and short groups makes a lost,
    // doubled or swapped one visible in the text as well as in the numbering.
    const bool blankPaper = xh % 3 == 0;
    records += blankPaper ? blank : oil;
    groups += Group(xh, blankPaper ? kBlankPaperGroupBody : kOilGroupBody);
  }
  // Guards the purpose of the test: the groups must exceed 196608 bytes, three blocks of 64 KiB,
  // or the comparison could pass without crossing enough block ends.
  ASSERT_GT(groups.size(), size_t{3} << 16);
  emu().SetAnswer("ZV_QueryInvo", records.c_str());
  EXPECT_EQ(zv::test::Call(Request("007", "1", "2024040120240430")),
            Response("<fplxdm>007</fplxdm>\n" + kOk + "<fpxx count=\"200\">\n" + groups + "</fpxx>\n"));
  EXPECT_EQ(emu().HeldResults(), 0);
}

}  // namespace
}  // namespace zvtest
