// GPXXCX and HZSJCX end to end: the invoice stock sections and the summary of one invoice type
// on the emulated device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/device_fixture.h"
#include "support/handler_responses.h"
#include "support/request_helpers.h"

namespace zvtest {
namespace {

const char kOpen[] = "ZV_OpenApp\nZV_GetClock\nZV_CheckPIN\nZV_ReadManageData\n";
const char kSections[] = "购票信息查询";
const char kSummary[] = "汇总数据查询";

struct Section {
  std::string fpdm, qshm, zzhm, dqdfphm, fpfs, syfs, lgrq, lgry;
};

std::string Group(int xh, const Section& s) {
  return "<group xh=\"" + std::to_string(xh) + "\">\n<fpdm>" + s.fpdm + "</fpdm>\n<qshm>" + s.qshm +
         "</qshm>\n<zzhm>" + s.zzhm + "</zzhm>\n<dqdfphm>" + s.dqdfphm + "</dqdfphm>\n<fpfs>" + s.fpfs +
         "</fpfs>\n<syfs>" + s.syfs + "</syfs>\n<lgrq>" + s.lgrq + "</lgrq>\n<lgry>" + s.lgry + "</lgry>\n</group>\n";
}

// The response of GPXXCX for type 004; fplgbw is the device's own section text.
std::string SectionsResponse(const std::string& fplgbw, const std::string& dqfpdm, const std::string& dqfphm, const std::string& zsyfs,
                             const std::vector<Section>& sections) {
  std::string output = "<fplxdm>004</fplxdm>\n<fplgbw>" + fplgbw +
                       "</fplgbw>\n<dqfpdm>" + dqfpdm + "</dqfpdm>\n<dqfphm>" + dqfphm + "</dqfphm>\n<zsyfs>" +
                       zsyfs + "</zsyfs>\n";
  if (sections.empty()) {
    output += "<fpdxx count=\"0\"/>\n";
  } else {
    output += "<fpdxx count=\"" + std::to_string(sections.size()) + "\">\n";
    for (size_t i = 0; i < sections.size(); ++i) output += Group(static_cast<int>(i) + 1, sections[i]);
    output += "</fpdxx>\n";
  }
  return HandlerResponse("GPXXCX", kSections, output + SuccessTail());
}

const Section kDefault004 = {"1100253130", "00000001", "00000100", "00000001", "100", "100", "20261201", "张三"};

class GpxxcxTest : public DeviceFixture {};

TEST_F(GpxxcxTest, AnswersTheSectionsOfTheSelectedType) {
  const std::string want = SectionsResponse(ReadDeviceSections(emu(), 4), "1100253130", "00000001", "100", {kDefault004});
  emu().ClearJournal();
  EXPECT_EQ(zv::test::Call(HandlerRequest("GPXXCX", CommonFields("004"))), want);
  EXPECT_EQ(Journal(), std::string(kOpen) + "ZV_SelectInvoType\nZV_QueryInvoSection\nZV_CloseApp\n");
}

TEST_F(GpxxcxTest, ASectionWrittenByGpxxxpIsTheSecondGroup) {
  const std::string section =
      std::string("001100253131") + "00001001" + "00000019" + "20261210" + PaddedNameHex("李四", 20);
  ASSERT_EQ(zv::test::Call(HandlerRequest("GPXXXP", CommonFields("004") + "<gpxxmw>" + section + "</gpxxmw>")),
            HandlerResponse("GPXXXP", "购票信息写盘", SuccessTail()));
  const Section added = {"1100253131", "00001001", "00001025", "00001001", "25", "25", "20261210", "李四"};
  EXPECT_EQ(zv::test::Call(HandlerRequest("GPXXCX", CommonFields("004"))),
            SectionsResponse(ReadDeviceSections(emu(), 4), "1100253130", "00000001", "125", {kDefault004, added}));
}

TEST_F(GpxxcxTest, ADeviceWithoutSectionsAnswersAnEmptyList) {
  const std::string empty = "000000000000" "00000000" "00000000" "00000000";
  emu().SetAnswer("ZV_QueryInvoSection", empty.c_str());
  const std::string response = zv::test::Call(HandlerRequest("GPXXCX", CommonFields("004")));
  EXPECT_EQ(response, HandlerResponse("GPXXCX", kSections,
                                      "<fplxdm>004</fplxdm>\n<fplgbw>" + empty +
                                          "</fplgbw>\n<dqfpdm>0000000000</dqfpdm>\n<dqfphm>00000000</dqfphm>\n"
                                          "<zsyfs>0</zsyfs>\n<fpdxx count=\"0\"/>\n" + SuccessTail()));
}

TEST_F(GpxxcxTest, ACountBeyondTheTextGivesOnlyTheRecordsPresent) {
  std::string text = ReadDeviceSections(emu(), 4);
  text.replace(12 + 8 + 8, 8, "7FFFFFFF");
  emu().SetAnswer("ZV_QueryInvoSection", text.c_str());
  const std::string response = zv::test::Call(HandlerRequest("GPXXCX", CommonFields("004")));
  EXPECT_NE(response.find("<fpdxx count=\"1\">"), std::string::npos) << response;
  EXPECT_NE(response.find(Group(1, kDefault004)), std::string::npos) << response;
}

std::string SummaryText(EmuDeviceApi& api) {
  std::vector<char> buffer(8192, '\0');
  std::string pin = "88888888";
  api.OpenApp(1, buffer.data());
  api.CheckPIN(&pin[0]);
  api.SelectInvoType(4, buffer.data());
  api.QuerySummary(buffer.data());
  api.CloseApp();
  return buffer.data();
}

class HzsjcxTest : public DeviceFixture {};

TEST_F(HzsjcxTest, AnswersTheRequestsNumbersThePeriodAndTheSummaryWithoutItsCheckTail) {
  const std::string summary = SummaryText(emu());
  ASSERT_GT(summary.size(), 8u);
  emu().ClearJournal();
  EXPECT_EQ(zv::test::Call(HandlerRequest("HZSJCX", CommonFields("004"))),
            HandlerResponse("HZSJCX", kSummary,
                            "<nsrsbh>91110108MA01ZV0X9K</nsrsbh>\n<sksbbh>661234567890</sksbbh>\n"
                            "<fplxdm>004</fplxdm>\n<sq>2026120120261215</sq>\n<fphz>" +
                                summary.substr(0, summary.size() - 8) + "</fphz>\n" + SuccessTail()));
  EXPECT_EQ(Journal(),
            std::string(kOpen) + "ZV_SelectInvoType\nZV_QuerySummary\nZV_ReadManageData\nZV_CloseApp\n");
}

TEST_F(HzsjcxTest, ASummaryOfEightCharactersOrFewerIsEmpty) {
  emu().SetAnswer("ZV_QuerySummary", "0123ABCD");
  const std::string response = zv::test::Call(HandlerRequest("HZSJCX", CommonFields("004")));
  EXPECT_NE(response.find("<fphz/>"), std::string::npos) << response;
}

TEST_F(GpxxcxTest, DeviceFailuresOfBothHandlersAnswerNoData) {
  const struct {
    const char* code;
    const char* comment;
    const char* fail;
    const char* returncode;
    const char* message;
  } cases[] = {
      {"GPXXCX", kSections, "ZV_SelectInvoType", "00001027", "选择发票类型时错误 盘错误代码:4"},
      {"GPXXCX", kSections, "ZV_QueryInvoSection", "00001019", "税控设备查询发票段信息时异常 盘错误代码:4"},
      {"HZSJCX", kSummary, "ZV_SelectInvoType", "00001027", "选择发票类型时错误 盘错误代码:4"},
      {"HZSJCX", kSummary, "ZV_QuerySummary", "0000101B", "获取税控设备发票汇总时异常 盘错误代码:4"},
      {"HZSJCX", kSummary, "ZV_ReadManageData:17", "0000100C", "获取管理信息时异常 盘错误代码:4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.fail);
    SetUp();
    emu().FailNext(c.fail, 4, 0);
    EXPECT_EQ(zv::test::Call(HandlerRequest(c.code, CommonFields("004"))),
              HandlerFailure(c.code, c.comment, c.returncode, c.message));
    EXPECT_EQ(Journal().find("ZV_CloseApp"), std::string::npos);
  }
}

TEST_F(GpxxcxTest, BothCompareTheNumbersAfterTheOpen) {
  for (const char* code : {"GPXXCX", "HZSJCX"}) {
    SCOPED_TRACE(code);
    const char* comment = code == std::string("GPXXCX") ? kSections : kSummary;
    std::string fields = CommonFields("004");
    fields.replace(fields.find("MA01"), 4, "MA02");
    EXPECT_EQ(zv::test::Call(HandlerRequest(code, fields)),
              HandlerFailure(code, comment, "01000007", "输入税号与当前税号不一致"));
    EXPECT_EQ(zv::test::Call(HandlerRequest(code, CommonFields("04"))),
              HandlerFailure(code, comment, "01000005", "发票类型格式有误"));
  }
}

}  // namespace
}  // namespace zvtest
