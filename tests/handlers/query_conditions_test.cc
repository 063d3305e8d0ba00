// The modes and condition texts that the invoice handlers hand to the device's query function,
// and what FPZF makes of the invoice state the device answers, seen through a hand-filled
// device library (the emulated device checks none of the texts and keeps few of the states).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/function_registry.h"
#include "handlers/zv_fpcx.h"
#include "handlers/zv_fpsc.h"
#include "handlers/zv_fpzf.h"
#include "handlers/zv_sltjxx.h"
#include "support/fake_device.h"

namespace zv {
namespace {

using test::Fake;
using test::FakeDevice;

constexpr const char* kPin = "88888888";

class QueryConditionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::InstallFakeDevice();
    // The selected type has 12-digit codes (6 bytes) and 8-digit numbers (4 bytes).
    Fake().texts["ZV_SelectInvoType"] = std::string(14, '0') + "06" + std::string(6, '0') + "04";
  }

  // A handler of the code whose request fields the test fills itself; the fake device has no
  // device or taxpayer number, so the request's are left empty to match them.
  template <class T>
  static std::unique_ptr<T> Make(const char* code) {
    std::unique_ptr<T> handler(static_cast<T*>(CreateFunction(code)));
    handler->sksbkl = kPin;
    handler->fplxdm = "004";
    return handler;
  }

  // The query calls in order, each as "mode:condition".
  static std::vector<std::string> Queries() {
    std::vector<std::string> queries;
    const FakeDevice& fake = Fake();
    // inputs: the PIN first, then one condition per query (no other call in these paths
    // passes a text).
    size_t input = 1;
    for (const std::string& call : fake.calls)
      if (call.rfind("ZV_QueryInvo:", 0) == 0 && input < fake.inputs.size())
        queries.push_back(call.substr(13) + ":" + fake.inputs[input++]);
    return queries;
  }
};

TEST_F(QueryConditionsTest, InvoiceQueryConditions) {
  const struct {
    const char* name;
    const char* cxfs;
    const char* cxtj;
    std::vector<std::string> want;
  } cases[] = {
      {"number range of 28: code, first number, count in lower-case hex", "0",
       "110019013000" "00000010" "00000019", {"0:110019013000" "00000010" "0000000a"}},
      {"number range of 26: the code gets two zeros in front", "0", "1100190130" "00000010" "00000010",
       {"0:001100190130" "00000010" "00000001"}},
      {"date range as given", "1", "2026120120261231", {"1:2026120120261231"}},
      {"a count of not uploaded invoices", "2", "12", {"33:0000000c"}},
      {"all not uploaded: the device's count first", "2", "0", {"51:", "33:0000001a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Fake().texts["ZV_QueryInvo:51"] = "1A";
    auto handler = Make<ZV_Fpcx>("FPCX");
    handler->cxfs = c.cxfs;
    handler->CxfsValue = std::stoi(c.cxfs);
    handler->cxtj = c.cxtj;
    handler->Execute();
    EXPECT_EQ(Queries(), c.want);
    EXPECT_TRUE(Fake().held.empty());
  }
}

TEST_F(QueryConditionsTest, AwaitingUploadConditions) {
  const struct {
    const char* name;
    int czlx;
    const char* fpzs;
    std::string want;
  } cases[] = {
      {"czlx 0 with 12", 0, "12", "33:0000000c"},
      {"czlx 0 without fpzs", 0, "", "33:00000000"},
      {"czlx 1", 1, "12", "51:"},
      {"czlx 2", 2, "12", "52:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    auto handler = Make<ZV_Fpsc>("FPSC");
    handler->CzlxValue = c.czlx;
    handler->fpzs = c.fpzs;
    handler->Execute();
    EXPECT_EQ(Queries(), std::vector<std::string>{c.want});
    EXPECT_TRUE(Fake().held.empty());
  }
}

TEST_F(QueryConditionsTest, MonthStatisticsQueryTheWholeMonthByDate) {
  auto handler = Make<ZV_Sltjxx>("SLTJXX");
  handler->tjyf = "202402";
  EXPECT_EQ(handler->Execute(), 0);
  EXPECT_EQ(Queries(), std::vector<std::string>{"1:2024020120240229"});
}

TEST_F(QueryConditionsTest, VoidOfAnIssuedInvoiceAsksItsStateThenReadsIt) {
  Fake().texts["ZV_QueryInvo:16"] = "81";  // state 1, uploaded
  auto handler = Make<ZV_Fpzf>("FPZF");
  handler->ZflxValue = 1;
  handler->fpdm = "001100253130";
  handler->fphm = "00000007";
  handler->Execute();  // the empty record then fails in the codec
  EXPECT_EQ(Queries(), (std::vector<std::string>{"16:001100253130" "00000007", "0:001100253130" "00000007" "00000001"}));
  EXPECT_TRUE(Fake().held.empty());
}


TEST_F(QueryConditionsTest, TheStateOfTheInvoiceToVoidDecides) {
  const struct {
    const char* state;  // the device's answer, hex; the uploaded bit 0x80 is not part of it
    int64_t code;
    const char* message;
  } cases[] = {
      {"02", 0x1000017, "作废发票或开具红字发票，原发票已开作废发票"},
      {"83", 0x1000017, "作废发票或开具红字发票，原发票已开作废发票"},
      {"04", 0x1000017, "作废发票或开具红字发票，原发票已开作废发票"},
      {"10", 0x1000018, "作废发票或开具红字发票，原发票为空白发票"},
      {"11", 0x100001A, "作废发票或开具红字发票，原发票不在本税控盘中"},
      {"12", 0x100001A, "作废发票或开具红字发票，原发票不在本税控盘中"},
      {"05", 0x1000019, "作废发票或开具红字发票,原发票状态异常"},
      {"0f", 0x1000019, "作废发票或开具红字发票,原发票状态异常"},
      {"13", 0x1000019, "作废发票或开具红字发票,原发票状态异常"},
      {"7f", 0x1000019, "作废发票或开具红字发票,原发票状态异常"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    SetUp();
    Fake().texts["ZV_QueryInvo:16"] = c.state;
    auto handler = Make<ZV_Fpzf>("FPZF");
    handler->ZflxValue = 1;
    handler->fpdm = "001100253130";
    handler->fphm = "00000007";
    EXPECT_EQ(handler->Execute(), c.code);
    EXPECT_EQ(handler->ErrorMsg, c.message);
    // The invoice itself is not read.
    EXPECT_EQ(Queries(), std::vector<std::string>{"16:001100253130" "00000007"});
  }
  for (const char* state : {"00", "01", "80"}) {
    SCOPED_TRACE(state);
    SetUp();
    Fake().texts["ZV_QueryInvo:16"] = state;
    auto handler = Make<ZV_Fpzf>("FPZF");
    handler->ZflxValue = 1;
    handler->fpdm = "001100253130";
    handler->fphm = "00000007";
    handler->Execute();
    EXPECT_EQ(Queries().size(), 2u);  // goes on to read the invoice
  }
}

}  // namespace
}  // namespace zv
