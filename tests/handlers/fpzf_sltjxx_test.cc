// FPZF and SLTJXX end to end against the emulated device (the voids and totals of issued
// invoices run in the invoice life-cycle test).
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

#include "framework/function_registry.h"
#include "handlers/zv_sltjxx.h"
#include "support/device_fixture.h"
#include "support/handler_responses.h"
#include "support/request_helpers.h"

namespace zvtest {
namespace {

const std::string kOk = SuccessTail();

std::string VoidFields(const std::string& fplxdm, const std::string& zflx, const std::string& fpdm,
                       const std::string& fphm, const std::string& hjje = "0") {
  return CommonFields(fplxdm) + "<zflx>" + zflx + "</zflx><fpdm>" + fpdm + "</fpdm><fphm>" + fphm + "</fphm><hjje>" +
         hjje + "</hjje><zfr>张三</zfr>";
}

class FpzfTest : public DeviceFixture {};

TEST_F(FpzfTest, VoidsABlankPaperWithoutReadingAnyInvoice) {
  EXPECT_EQ(zv::test::Call(HandlerRequest("FPZF", VoidFields("004", "0", "001100253130", "00000001"))),
            HandlerResponse("FPZF", "发票作废",
                     "<fplxdm>004</fplxdm>\n<fpdm>001100253130</fpdm>\n<fphm>00000001</fphm>\n"
                     "<zfrq>20261215</zfrq>\n" + kOk));
  EXPECT_EQ(Journal().find("ZV_QueryInvo"), std::string::npos) << Journal();
  EXPECT_NE(Journal().find("ZV_BlankoutInvo\nZV_CloseApp\n"), std::string::npos) << Journal();
}

TEST_F(FpzfTest, ATenDigitCodeIsAnsweredInItsTwelveDigitForm) {
  EXPECT_EQ(zv::test::Call(HandlerRequest("FPZF", VoidFields("004", "", "1100253130", "00000002"))),
            HandlerResponse("FPZF", "发票作废",
                     "<fplxdm>004</fplxdm>\n<fpdm>001100253130</fpdm>\n<fphm>00000002</fphm>\n"
                     "<zfrq>20261215</zfrq>\n" + kOk));
}

TEST_F(FpzfTest, ComparesTheTaxpayerBeforeTheDevice) {
  const std::string fields = "<nsrsbh>91110108MA01ZV0X9X</nsrsbh><sksbbh>000000000000</sksbbh>"
                             "<sksbkl>88888888</sksbkl><fplxdm>004</fplxdm>";
  EXPECT_EQ(zv::test::Call(HandlerRequest("FPZF", fields)),
            HandlerFailure("FPZF", "发票作废", "01000007", "输入税号与当前税号不一致"));
}

TEST_F(FpzfTest, CodesAndNumbersOfTheWrongLengthNeverReachTheDevice) {
  const struct {
    const char* name;
    std::string fpdm, fphm, rc, msg;
  } cases[] = {
      {"code of 11", "01100253130", "00000001", "01000015", "发票代码格式有误"},
      {"code with a letter", "00110025313A", "00000001", "01000015", "发票代码格式有误"},
      {"number of 7", "001100253130", "0000001", "01000016", "发票号码格式有误"},
      {"number with a sign", "001100253130", "-0000001", "01000016", "发票号码格式有误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    emu().ClearJournal();
    EXPECT_EQ(zv::test::Call(HandlerRequest("FPZF", VoidFields("004", "0", c.fpdm, c.fphm))),
              HandlerFailure("FPZF", "发票作废", c.rc, c.msg));
    EXPECT_EQ(Journal().find("ZV_BlankoutInvo"), std::string::npos);
  }
}

TEST_F(FpzfTest, TheDeviceDateMustLieInTheInvoicingPeriod) {
  emu().SetEmuClock("20270116000000");
  EXPECT_EQ(zv::test::Call(HandlerRequest("FPZF", VoidFields("004", "0", "001100253130", "00000001"))),
            HandlerFailure("FPZF", "发票作废", "0100001B", "超出发票开具截止时间"));
  emu().SetEmuClock("20250501000000");
  EXPECT_EQ(zv::test::Call(HandlerRequest("FPZF", VoidFields("004", "0", "001100253130", "00000001"))),
            HandlerFailure("FPZF", "发票作废", "0100001C", "未到设备启用时间"));
}

TEST(MonthDateRangeTest, LastDayOfTheMonthWithLeapYears) {
  EXPECT_EQ(zv::MonthDateRange("202402"), "2024020120240229");
  EXPECT_EQ(zv::MonthDateRange("202302"), "2023020120230228");
  EXPECT_EQ(zv::MonthDateRange("210002"), "2100020121000228");
  EXPECT_EQ(zv::MonthDateRange("200002"), "2000020120000229");
  EXPECT_EQ(zv::MonthDateRange("202612"), "2026120120261231");
}

std::string StatFields(const std::string& fplxdm, const std::string& tjyf) {
  return CommonFields(fplxdm) + "<tjyf>" + tjyf + "</tjyf>";
}

class SltjxxTest : public DeviceFixture {};

TEST_F(SltjxxTest, AMonthWithoutInvoicesAnswersAnEmptyList) {
  EXPECT_EQ(zv::test::Call(HandlerRequest("SLTJXX", StatFields("004", "202612"))),
            HandlerResponse("SLTJXX", "税率统计信息",
                     "<fplxdm>004</fplxdm>\n<tjyf>202612</tjyf>\n<tjxx count=\"0\"/>\n" + kOk));
  EXPECT_EQ(emu().HeldResults(), 0);
}

TEST_F(SltjxxTest, OnlySixDigitMonthsReachTheDevice) {
  for (const char* tjyf : {"", "2026", "202613", "202600", "2026-1", "20261", "2026012", "abcdef"}) {
    SCOPED_TRACE(tjyf);
    emu().ClearJournal();
    EXPECT_EQ(zv::test::Call(HandlerRequest("SLTJXX", StatFields("004", tjyf))),
              HandlerFailure("SLTJXX", "税率统计信息", "0100000D", "查询条件格式有误"));
    EXPECT_EQ(Journal(), "");
  }
}


// The totals as a successful walk leaves them: the response's groups in list order.
std::string TotalsResponse() {
  std::unique_ptr<zv::ZV_Sltjxx> handler(static_cast<zv::ZV_Sltjxx*>(zv::CreateFunction("SLTJXX")));
  handler->fplxdm = "004";
  handler->tjyf = "202612";
  zv::TaxRateTotal first;
  first.RateText = "13%";
  first.PositiveAmount = 1234.5;
  first.PositiveTax = 160.49;
  first.NegativeAmount = -0.004;
  zv::TaxRateTotal second;
  second.RateText = "6%";
  second.VoidedNegativeTax = -12;
  handler->TaxRateTotals = {first, second};
  std::string response;
  handler->BuildOutput(response);
  return response;
}

const std::string kTotals =
    "<fplxdm>004</fplxdm>\n<tjyf>202612</tjyf>\n<tjxx count=\"2\">\n"
    "<group xh=\"1\">\n<sl>13%</sl>\n<zsfpljje>1234.50</zsfpljje>\n<zsfpljse>160.49</zsfpljse>\n"
    "<zffpljje>0.00</zffpljje>\n<zffpljse>0.00</zffpljse>\n<fsfpljje>-0.00</fsfpljje>\n<fsfpljse>0.00</fsfpljse>\n"
    "<fffpljje>0.00</fffpljje>\n<fffpljse>0.00</fffpljse>\n</group>\n"
    "<group xh=\"2\">\n<sl>6%</sl>\n<zsfpljje>0.00</zsfpljje>\n<zsfpljse>0.00</zsfpljse>\n"
    "<zffpljje>0.00</zffpljje>\n<zffpljse>0.00</zffpljse>\n<fsfpljje>0.00</fsfpljje>\n<fsfpljse>0.00</fsfpljse>\n"
    "<fffpljje>0.00</fffpljje>\n<fffpljse>-12.00</fffpljse>\n</group>\n</tjxx>\n" +
    kOk;

TEST(SltjxxOutputTest, TotalsAreWrittenWithTwoDecimalsPerRateInListOrder) {
  EXPECT_EQ(TotalsResponse(), HandlerResponse("SLTJXX", "税率统计信息", kTotals));
}

// The calling program may have set a locale with a decimal comma before it loads the library;
// the totals keep their point.
TEST(SltjxxOutputTest, AHostLocaleWithADecimalCommaKeepsThePoint) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  bool comma = false;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8"}) {
    if (std::setlocale(LC_ALL, name) != nullptr && std::strtod("1,5", nullptr) == 1.5) {
      comma = true;
      break;
    }
  }
  if (!comma) {
    std::setlocale(LC_ALL, saved.c_str());
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  const std::string response = TotalsResponse();
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(response, HandlerResponse("SLTJXX", "税率统计信息", kTotals));
}

}  // namespace
}  // namespace zvtest
