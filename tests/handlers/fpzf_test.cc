// FPZF end to end against the emulated device (the voids of issued invoices run in the invoice
// life-cycle test).
#include <gtest/gtest.h>

#include <string>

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

// The period of type 004 runs from 20250601000000 to 20270115235959. Its first and last days
// are inside: the date is compared with the start's date part and with the whole end, so a day
// that the end text begins with is not after it.
TEST_F(FpzfTest, TheDeviceDateMustLieInTheInvoicingPeriod) {
  const struct {
    const char* clock;
    const char* fphm;
    std::string want;
  } cases[] = {
      {"20250531235959", "00000001", HandlerFailure("FPZF", "发票作废", "0100001C", "未到设备启用时间")},
      {"20250601000000", "00000002",
       HandlerResponse("FPZF", "发票作废",
                       "<fplxdm>004</fplxdm>\n<fpdm>001100253130</fpdm>\n<fphm>00000002</fphm>\n"
                       "<zfrq>20250601</zfrq>\n" + kOk)},
      {"20270115235959", "00000003",
       HandlerResponse("FPZF", "发票作废",
                       "<fplxdm>004</fplxdm>\n<fpdm>001100253130</fpdm>\n<fphm>00000003</fphm>\n"
                       "<zfrq>20270115</zfrq>\n" + kOk)},
      {"20270116000000", "00000004", HandlerFailure("FPZF", "发票作废", "0100001B", "超出发票开具截止时间")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clock);
    emu().SetEmuClock(c.clock);
    EXPECT_EQ(zv::test::Call(HandlerRequest("FPZF", VoidFields("004", "0", "001100253130", c.fphm))), c.want);
  }
}

}  // namespace
}  // namespace zvtest
