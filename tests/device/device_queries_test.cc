// Invoice queries, statistics and the pass-through calls, and the ownership of query results:
// they go back only through the device library's own FreeMemory, held ones too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "device/czovoxx.h"
#include "support/fake_device.h"
#include "support/record_builder.h"

namespace zv {
namespace {

using test::Fake;
using test::HexNumber;
using test::InstallFakeDevice;

class DeviceQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallFakeDevice();
    device.CodeDigits = 12;
    device.NumberDigits = 8;
  }
  void TearDown() override { EXPECT_TRUE(Fake().held.empty()); }
  CZovoxx device;
};

TEST_F(DeviceQueriesTest, InvoiceStatusDropsTheUploadedBit) {
  const struct {
    const char* answer;
    int want;
  } cases[] = {{"83", 3}, {"00", 0}, {"01", 1}, {"84zz", 4}, {"", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Fake().texts["ZV_QueryInvo:16"] = c.answer;
    int status = -1;
    ASSERT_TRUE(device.QueryInvoStatus("1100253130", "00001001", &status));
    EXPECT_EQ(status, c.want);
    EXPECT_EQ(Fake().inputs.back(), "110025313000001001");
  }
  EXPECT_EQ(Fake().freed, 5);
}

TEST_F(DeviceQueriesTest, UnuploadedCountIsHex) {
  Fake().texts["ZV_QueryInvo:51"] = "1A";
  unsigned count = 0;
  ASSERT_TRUE(device.QueryUnuploadedCount(&count));
  EXPECT_EQ(count, 26u);
  EXPECT_EQ(Fake().inputs.back(), "");
}

TEST_F(DeviceQueriesTest, QueryTextIsHeldUntilFetched) {
  Fake().texts["ZV_QueryInvo:1"] = "0123456789";
  int length = 0;
  ASSERT_TRUE(device.QueryInvoText(1, "2026120120261231", &length));
  EXPECT_EQ(length, 10);
  ASSERT_NE(device.QueryResult, nullptr);
  EXPECT_EQ(Fake().held.size(), 1u);
  std::string buffer(length + 1, 'x');
  ASSERT_TRUE(device.FetchQueryResult(&buffer[0], buffer.size()));
  EXPECT_STREQ(buffer.c_str(), "0123456789");
  EXPECT_EQ(device.QueryResult, nullptr);
  EXPECT_EQ(Fake().freed, 1);
  // Nothing held: nothing to do.
  buffer.assign(4, 'y');
  EXPECT_TRUE(device.FetchQueryResult(&buffer[0], buffer.size()));
  EXPECT_EQ(buffer, "yyyy");
}

TEST_F(DeviceQueriesTest, FetchNeverWritesPastTheBuffer) {
  Fake().texts["ZV_QueryInvo:0"] = "0123456789";
  int length = 0;
  ASSERT_TRUE(device.QueryInvoText(0, "", &length));
  char small[4];
  ASSERT_TRUE(device.FetchQueryResult(small, sizeof small));
  EXPECT_STREQ(small, "012");
  EXPECT_EQ(Fake().freed, 1);
}

TEST_F(DeviceQueriesTest, AHeldResultIsReleasedByTheNextQueryAndByTheDestructor) {
  Fake().texts["ZV_QueryInvo"] = "abc";
  int length = 0;
  {
    CZovoxx other;
    ASSERT_TRUE(other.QueryInvoText(0x21, "", &length));
    ASSERT_TRUE(other.QueryInvoText(0x21, "", &length));
    EXPECT_EQ(Fake().freed, 1);
    EXPECT_EQ(Fake().held.size(), 1u);
  }
  EXPECT_EQ(Fake().freed, 2);
  EXPECT_EQ(Fake().calls.back(), "ZV_FreeMemory");
}

TEST_F(DeviceQueriesTest, AFailedQueryHoldsAndReleasesNothing) {
  Fake().results["ZV_QueryInvo:0"] = -1;
  Fake().lastError = "09D106";
  int length = 7;
  EXPECT_FALSE(device.QueryInvoText(0, "x", &length));
  EXPECT_EQ(length, 7);
  EXPECT_EQ(device.QueryResult, nullptr);
  EXPECT_EQ(Fake().freed, 0);
  EXPECT_EQ(device.DeviceErrorMsg, "查询指令错误 盘错误代码:09D106 盘错误信息:没有找到指定的数据");
}

std::string Uploaded(const std::string& fpdm, const std::string& fphm, const std::string& kprq) {
  return fpdm + fphm + kprq;
}

// The count is hexadecimal: 0x12 announces eighteen records, where a decimal reading would take
// twelve and answer "12".
TEST_F(DeviceQueriesTest, UploadedListReadsCountAndRecords) {
  std::string text = "00000012";
  for (int i = 1; i <= 18; ++i) {
    char fphm[9], kprq[9];
    std::snprintf(fphm, sizeof fphm, "%08d", i);
    std::snprintf(kprq, sizeof kprq, "202612%02d", i);
    text += Uploaded(i % 2 ? "001234567890" : "101234567890", fphm, kprq);
  }
  Fake().texts["ZV_QueryInvo:52"] = text;
  UploadedInvoList list;
  ASSERT_TRUE(device.QueryUploadedList(52, &list));
  EXPECT_EQ(list.fpsl, "18");
  ASSERT_EQ(list.items.size(), 18u);
  EXPECT_EQ(list.items[0].fpdm, "1234567890");
  EXPECT_EQ(list.items[0].fphm, "00000001");
  EXPECT_EQ(list.items[0].kprq, "20261201");
  EXPECT_EQ(list.items[1].fpdm, "101234567890");
  EXPECT_EQ(list.items[1].kprq, "20261202");
  EXPECT_EQ(list.items[17].fphm, "00000018");
  EXPECT_EQ(list.items[17].kprq, "20261218");
  EXPECT_EQ(Fake().freed, 1);
}

TEST_F(DeviceQueriesTest, UploadedListLongerThanTheIoBufferIsReadWhole) {
  constexpr int kRecords = 400;  // 8 + 400 x 28 characters: beyond 8192
  std::string text = HexNumber(kRecords, 8);
  for (int i = 0; i < kRecords; ++i) text += Uploaded("001234567890", "00000001", "20261201");
  Fake().texts["ZV_QueryInvo:0"] = text;
  UploadedInvoList list;
  ASSERT_TRUE(device.QueryUploadedList(0, &list));
  EXPECT_EQ(list.items.size(), static_cast<size_t>(kRecords));
  EXPECT_EQ(list.fpsl, "400");
}

TEST_F(DeviceQueriesTest, UploadedListSurvivesEveryTruncationAndAFalseCount) {
  const std::string text = "00000012" + Uploaded("001234567890", "00000001", "20261201") +
                           Uploaded("101234567890", "00000002", "20261202");
  for (size_t n = 0; n <= text.size(); ++n) {
    Fake().texts["ZV_QueryInvo:52"] = text.substr(0, n);
    UploadedInvoList list;
    ASSERT_TRUE(device.QueryUploadedList(52, &list));
    EXPECT_LE(list.items.size(), 2u);
    if (n >= 8) {
      EXPECT_EQ(list.fpsl, "18");  // the count as announced, not as found
    }
  }
}

std::string StatisticsRecord(uint64_t base) {
  std::string record = "20261201" "20261231";
  for (int i = 0; i < 9; ++i) record += HexNumber(base + i, 8);
  for (int i = 0; i < 8; ++i) record += HexNumber(base * 100 + i, 12);
  return record;
}

// 0x12 records, not twelve.
TEST_F(DeviceQueriesTest, StatisticsReadCountAndRecordsOf184) {
  ASSERT_EQ(StatisticsRecord(1).size(), 184u);
  std::string text = "0012";
  for (uint64_t k = 1; k <= 18; ++k) text += StatisticsRecord(10 * k);
  Fake().texts["ZV_QueryInvo:64"] = text;
  std::vector<InvoStatistics> periods(1);
  ASSERT_TRUE(device.QueryInvoStatistics(&periods, true));
  ASSERT_EQ(periods.size(), 19u);
  const InvoStatistics& p = periods[1];
  EXPECT_EQ(p.qsrq, "20261201");
  EXPECT_EQ(p.jzrq, "20261231");
  EXPECT_EQ(p.qckcfs, "10");
  EXPECT_EQ(p.lgfpfs, "11");
  EXPECT_EQ(p.thfpfs, "12");
  EXPECT_EQ(p.zsfpfs, "13");
  EXPECT_EQ(p.zffpfs, "14");
  EXPECT_EQ(p.fsfpfs, "15");
  EXPECT_EQ(p.fffpfs, "16");
  EXPECT_EQ(p.kffpfs, "17");
  EXPECT_EQ(p.qmkcfs, "18");
  EXPECT_EQ(p.zsfpljje, "10.00");
  EXPECT_EQ(p.zsfpljse, "10.01");
  EXPECT_EQ(p.zffpljje, "10.02");
  EXPECT_EQ(p.zffpljse, "10.03");
  EXPECT_EQ(p.fsfpljje, "10.04");
  EXPECT_EQ(p.fsfpljse, "10.05");
  EXPECT_EQ(p.fffpljje, "10.06");
  EXPECT_EQ(p.fffpljse, "10.07");
  EXPECT_EQ(periods[2].qckcfs, "20");
  EXPECT_EQ(periods[18].qckcfs, "180");
  EXPECT_EQ(periods[18].fffpljse, "180.07");
  EXPECT_EQ(Fake().freed, 1);

  Fake().texts["ZV_QueryInvo:65"] = "0000";
  ASSERT_TRUE(device.QueryInvoStatistics(&periods, false));
  EXPECT_EQ(periods.size(), 19u);
}

TEST_F(DeviceQueriesTest, StatisticsLongerThanTheIoBufferAreReadWhole) {
  constexpr int kRecords = 50;  // 4 + 50 x 184 characters
  std::string text = HexNumber(kRecords, 4);
  for (int i = 0; i < kRecords; ++i) text += StatisticsRecord(i);
  Fake().texts["ZV_QueryInvo:64"] = text;
  std::vector<InvoStatistics> periods;
  ASSERT_TRUE(device.QueryInvoStatistics(&periods, true));
  ASSERT_EQ(periods.size(), static_cast<size_t>(kRecords));
  EXPECT_EQ(periods.back().qckcfs, "49");
}

TEST_F(DeviceQueriesTest, StatisticsSurviveEveryTruncation) {
  const std::string text = "0003" + StatisticsRecord(10) + StatisticsRecord(20);
  for (size_t n = 0; n <= text.size(); ++n) {
    Fake().texts["ZV_QueryInvo:65"] = text.substr(0, n);
    std::vector<InvoStatistics> periods;
    ASSERT_TRUE(device.QueryInvoStatistics(&periods, false));
    EXPECT_LE(periods.size(), 2u);
    if (!periods.empty()) {
      EXPECT_EQ(periods[0].qsrq, text.substr(4, std::min<size_t>(8, n - 4)));
    }
  }
}

TEST_F(DeviceQueriesTest, SummaryDropsItsLastEightCharacters) {
  const struct {
    const char* answer;
    const char* want;
  } cases[] = {{"0123456789abcdefghij", "0123456789ab"}, {"01234567", ""}, {"0123", ""},
               {"012345678", "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Fake().texts["ZV_QuerySummary"] = c.answer;
    std::string summary = "old";
    ASSERT_TRUE(device.QuerySummary(&summary));
    EXPECT_EQ(summary, c.want);
  }
}

TEST_F(DeviceQueriesTest, PassThroughCallsHandTheirTextsOver) {
  Fake().texts["ZV_MakeoutInvo:1"] = "issued";
  Fake().texts["ZV_ReadCommonData"] = "common";
  Fake().texts["ZV_GetRand:16"] = "0011223344556677";
  Fake().texts["ZV_ClientGenerateInsideAuth"] = "auth";
  std::string out;
  ASSERT_TRUE(device.MakeoutInvo(1, "record", &out));
  EXPECT_EQ(out, "issued");
  ASSERT_TRUE(device.ReadCommonData("cmd", &out));
  EXPECT_EQ(out, "common");
  ASSERT_TRUE(device.ReadDispersionFactor(&out));
  EXPECT_EQ(out, "0011223344556677");
  ASSERT_TRUE(device.GenerateInsideAuth("server", &out));
  EXPECT_EQ(out, "auth");
  ASSERT_TRUE(device.SignInvo("signed"));
  ASSERT_TRUE(device.WriteManageData("manage"));
  EXPECT_EQ(Fake().inputs, (std::vector<std::string>{"record", "cmd", "server", "signed",
                                                     "manage"}));
  EXPECT_EQ(Fake().calls.at(4), "ZV_SignInvo:1");
  EXPECT_EQ(Fake().calls.at(5), "ZV_WriteManageData:2");
}

TEST_F(DeviceQueriesTest, FailedPassThroughKeepsTheOutText) {
  Fake().results["ZV_ReadCommonData"] = -7;
  std::string out = "kept";
  EXPECT_FALSE(device.ReadCommonData("cmd", &out));
  EXPECT_EQ(out, "kept");
  EXPECT_EQ(device.DeviceErrorMsg, "读通用数据时异常 盘错误代码:-7");
}

}  // namespace
}  // namespace zv
