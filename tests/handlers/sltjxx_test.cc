// SLTJXX end to end against the emulated device (the totals of issued invoices run in the invoice
// life-cycle test).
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
  char* response = handler->BuildResponseOnHeap();
  const std::string text = response ? response : "";
  std::free(response);
  return text;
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
