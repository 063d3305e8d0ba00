// The management-data, type and section readers against hand-written device texts, and every
// truncation of those texts (run under ASan: nothing may read past them).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "device/czovoxx.h"
#include "support/fake_device.h"
#include "support/record_builder.h"

namespace zv {
namespace {

using test::Fake;
using test::HexNumber;
using test::HexOf;
using test::InstallFakeDevice;
using test::PaddedName;
using test::PrefixedName;

class DeviceRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallFakeDevice(); }

  // Calls read with every prefix of text as the device's answer under key; read must succeed.
  void SweepTruncations(const std::string& key, const std::string& text,
                        const std::function<bool(CZovoxx&)>& read) {
    for (size_t n = 0; n <= text.size(); ++n) {
      Fake().texts[key] = text.substr(0, n);
      CZovoxx fresh;
      fresh.CodeDigits = 12;
      fresh.NumberDigits = 8;
      ASSERT_TRUE(read(fresh)) << "prefix of " << n;
    }
  }

  CZovoxx device;
};

// ---- Open application and clock

TEST_F(DeviceRecordsTest, OpenAppTakesDeviceNumberAndVersion) {
  Fake().texts["ZV_OpenApp"] = "661234567890" "01000020250601" "ffff";
  ASSERT_TRUE(device.OpenApp());
  EXPECT_EQ(device.sksbbh, "661234567890");
  EXPECT_EQ(device.bbh, "01000020250601");
  EXPECT_EQ(device.DeviceErrorCode, 0);
  SweepTruncations("ZV_OpenApp", "661234567890" "01000020250601",
                   [](CZovoxx& d) { return d.OpenApp(); });
}

TEST_F(DeviceRecordsTest, ClockSplitsDateAndTime) {
  Fake().texts["ZV_GetClock"] = "20261215093000";
  ASSERT_TRUE(device.ReadClock());
  EXPECT_EQ(device.ClockDate, "20261215");
  EXPECT_EQ(device.ClockTime, "093000");
  Fake().texts["ZV_GetClock"] = "2026121509";
  ASSERT_TRUE(device.ReadClock());
  EXPECT_EQ(device.ClockTime, "09");
  SweepTruncations("ZV_GetClock", "20261215093000", [](CZovoxx& d) { return d.ReadClock(); });
}

TEST_F(DeviceRecordsTest, AnUnterminatedAnswerIsReadOnlyToTheEndOfTheBuffer) {
  Fake().unterminated = true;
  std::string summary;
  ASSERT_TRUE(device.QuerySummary(&summary));
  EXPECT_EQ(summary.size(), CZovoxx::kIoBufferSize - 8);
  ASSERT_TRUE(device.ReadClock());
  EXPECT_EQ(device.ClockDate, "AAAAAAAA");
}

// ---- Management data item 1

std::string TaxpayerText(const std::string& office, const std::string& name) {
  return "010000" "661234567890" "20250601100000" "00" "000a" "10111101000012345678" "01" +
         PaddedName("11101080000", 12) + PaddedName("91110108MA01ZV0X9K", 20) +
         PrefixedName(office) + PrefixedName(name);
}

TEST_F(DeviceRecordsTest, TaxpayerInfoReadsFixedAndPrefixedFields) {
  Fake().texts["ZV_ReadManageData:1"] = TaxpayerText("海淀税务局", "测试公司 ");
  ASSERT_TRUE(device.ReadTaxpayerInfo());
  EXPECT_EQ(device.sksbbh, "661234567890");
  EXPECT_EQ(device.djsj, "20250601100000");
  EXPECT_EQ(device.qylx, "00");
  EXPECT_EQ(device.kpjh, "10");
  EXPECT_EQ(device.djxh, "10111101000012345678");
  EXPECT_EQ(device.kpbz, "01");
  EXPECT_EQ(device.swjgdm, "11101080000");
  EXPECT_EQ(device.nsrsbh, "91110108MA01ZV0X9K");
  EXPECT_EQ(device.swjgmc, "海淀税务局");
  EXPECT_EQ(device.nsrmc, "测试公司");
}

TEST_F(DeviceRecordsTest, TaxpayerInfoWithoutOfficeNameReadsTheNameLengthAt126) {
  Fake().texts["ZV_ReadManageData:1"] = TaxpayerText("", "测试公司");
  ASSERT_TRUE(device.ReadTaxpayerInfo());
  EXPECT_EQ(device.swjgmc, "");
  EXPECT_EQ(device.nsrmc, "测试公司");
}

TEST_F(DeviceRecordsTest, TaxpayerInfoSurvivesEveryTruncation) {
  const std::string text = TaxpayerText("海淀税务局", "测试公司");
  SweepTruncations("ZV_ReadManageData:1", text, [](CZovoxx& d) { return d.ReadTaxpayerInfo(); });
  // A name length that claims more than the text holds reads only what is there.
  Fake().texts["ZV_ReadManageData:1"] = text.substr(0, 126) + "ff";
  ASSERT_TRUE(device.ReadTaxpayerInfo());
  EXPECT_EQ(device.nsrsbh, "91110108MA01ZV0X9K");
}

// ---- Items 17 and 18

const char kPeriodText[] = "11000000" "20250601000000" "20270115235959" "20261201" "20261215";

std::string LimitsText() {
  return "1200000000" + HexNumber(10000000, 12) + HexNumber(500000000, 12) +
         HexNumber(5, 12) + HexNumber(1000, 8) + HexNumber(999, 8) + HexNumber(100, 8) + "00" +
         HexNumber(15, 2) + HexNumber(168, 4) + HexNumber(500, 8) + HexNumber(100000000, 12) +
         HexNumber(10000000, 12);
}

TEST_F(DeviceRecordsTest, PeriodInfoReadsFourDates) {
  Fake().texts["ZV_ReadManageData:17"] = kPeriodText;
  PeriodInfo period;
  ASSERT_TRUE(device.ReadPeriodInfo(&period));
  EXPECT_EQ(period.kpqysj, "20250601000000");
  EXPECT_EQ(period.kpjzsj, "20270115235959");
  EXPECT_EQ(period.bsqsrq, "20261201");
  EXPECT_EQ(period.bszzrq, "20261215");
  SweepTruncations("ZV_ReadManageData:17", kPeriodText,
                   [&](CZovoxx& d) { return d.ReadPeriodInfo(&period); });
}

TEST_F(DeviceRecordsTest, MonitorInfoReadsPeriodThenLimits) {
  Fake().texts["ZV_ReadManageData:17"] = kPeriodText;
  Fake().texts["ZV_ReadManageData:18"] = LimitsText();
  MonitorInfo info;
  info.zxbsrq = "kept";
  ASSERT_TRUE(device.ReadMonitorInfo(&info));
  EXPECT_EQ(info.kpqysj, "20250601000000");
  EXPECT_EQ(info.bszzrq, "20261215");
  EXPECT_EQ(info.dzkpxe, "100000.00");
  EXPECT_EQ(info.zsljxe, "5000000.00");
  EXPECT_EQ(info.fsljxe, "0.05");
  EXPECT_EQ(info.fpljzsxz, "1000");
  EXPECT_EQ(info.zsfpljzsxz, "999");
  EXPECT_EQ(info.fsfpljzsxz, "100");
  EXPECT_EQ(info.scjzrq, "15");
  EXPECT_EQ(info.lxkpsc, "168");
  EXPECT_EQ(info.lxkpzs, "500");
  EXPECT_EQ(info.lxzsljje, "1000000.00");
  EXPECT_EQ(info.lxfsljje, "100000.00");
  EXPECT_EQ(info.zxbsrq, "kept");
  EXPECT_EQ(Fake().calls,
            (std::vector<std::string>{"ZV_ReadManageData:17", "ZV_ReadManageData:18"}));
  MonitorInfo swept;
  SweepTruncations("ZV_ReadManageData:18", LimitsText(),
                   [&](CZovoxx& d) { return d.ReadMonitorInfo(&swept); });
}

TEST_F(DeviceRecordsTest, MonitorInfoKeepsTheRecordWhenTheLimitsFail) {
  Fake().texts["ZV_ReadManageData:17"] = kPeriodText;
  Fake().results["ZV_ReadManageData:18"] = -3;
  MonitorInfo info;
  EXPECT_FALSE(device.ReadMonitorInfo(&info));
  EXPECT_EQ(info.kpqysj, "");
  EXPECT_EQ(device.DeviceErrorMsg, "获取管理信息时异常 盘错误代码:-3");
}

TEST_F(DeviceRecordsTest, EmptyLimitFieldsReadAsZero) {
  Fake().texts["ZV_ReadManageData:17"] = "";
  Fake().texts["ZV_ReadManageData:18"] = "";
  MonitorInfo info;
  ASSERT_TRUE(device.ReadMonitorInfo(&info));
  EXPECT_EQ(info.dzkpxe, "0.00");
  EXPECT_EQ(info.fpljzsxz, "0");
  EXPECT_EQ(info.kpqysj, "");
}

// ---- Item 19

std::string RateRecord(uint64_t rate, int hsbz, const std::string& name) {
  return HexNumber(rate, 6) + HexNumber(hsbz, 2) + PaddedName(name, 20);
}

TEST_F(DeviceRecordsTest, TaxRatesAreRecordsOf48FromCharacter6) {
  struct Case {
    const char* name;
    std::string text;
    size_t records;
  } cases[] = {
      {"header only", "130000", 0},
      {"shorter than the header", "1300", 0},
      {"one record", "130001" + RateRecord(13000, 0, "13%"), 1},
      {"two records", "130002" + RateRecord(13000, 0, "13%") + RateRecord(9000, 1, "9%"), 2},
      {"a short last record", "130002" + RateRecord(13000, 0, "13%") + "0015", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fake().texts["ZV_ReadManageData:19"] = c.text;
    std::vector<TaxRateItem> rates(1);  // appended to, not replaced
    ASSERT_TRUE(device.ReadTaxRates(&rates));
    ASSERT_EQ(rates.size(), 1 + c.records);
    if (c.records > 0) {
      EXPECT_EQ(rates[1].sl, "0.13000");
      EXPECT_EQ(rates[1].hsbz, "0");
      EXPECT_EQ(rates[1].slmc, "13%");
    }
  }
  std::vector<TaxRateItem> rates;
  Fake().texts["ZV_ReadManageData:19"] = "130002" + RateRecord(13000, 0, "13%") + "0015";
  ASSERT_TRUE(device.ReadTaxRates(&rates));
  EXPECT_EQ(rates[1].sl, "0.00021");
  EXPECT_EQ(rates[1].hsbz, "0");
  EXPECT_EQ(rates[1].slmc, "");
  SweepTruncations("ZV_ReadManageData:19",
                   "130002" + RateRecord(13000, 0, "13%") + RateRecord(9000, 1, "九"),
                   [&](CZovoxx& d) { return d.ReadTaxRates(&rates); });
}

// ---- Item 3

std::string OilRecord(const std::string& code, const std::string& sign, uint64_t quantity) {
  return PaddedName(code, 24) + sign + HexNumber(quantity, 16);
}

// Quantities take the whole 64 bits, unsigned: cut to 32 bits or read signed, the first two
// would come out as other numbers.
TEST_F(DeviceRecordsTest, OilStockReadsSerialAndSignedQuantities) {
  const std::string text = "030000" + PaddedName("0000000000000001", 32) +
                           OilRecord("1070101010100000000", "01", 0xFFFFFFFFFFFFFFFF) +
                           OilRecord("1070101020100000000", "00", 0xFEDCBA9876543210) +
                           OilRecord("1070101030100000000", "02", 1) +
                           OilRecord("1070101040100000000", "ff", 0);
  Fake().texts["ZV_ReadManageData:3"] = text;
  std::vector<TextPair> stock;
  std::string lsh;
  ASSERT_TRUE(device.ReadOilStock(&stock, &lsh));
  EXPECT_EQ(lsh, "0000000000000001");
  ASSERT_EQ(stock.size(), 4u);
  EXPECT_EQ(stock[0].first, "1070101010100000000");
  EXPECT_EQ(stock[0].second, "-184467440737095.51615");
  EXPECT_EQ(stock[1].second, "183647585444930.64720");
  EXPECT_EQ(stock[2].second, "0.00001");
  EXPECT_EQ(stock[3].second, "0.00000");
  SweepTruncations("ZV_ReadManageData:3", text,
                   [&](CZovoxx& d) { return d.ReadOilStock(&stock, &lsh); });
}

// ---- Item 2

TEST_F(DeviceRecordsTest, ApprovedCodesReturnEitherPartAsHex) {
  const std::string text = "020000" "03" "aabbcc" "02" "01ff";
  Fake().texts["ZV_ReadManageData:2"] = text;
  std::string part;
  ASSERT_TRUE(device.ReadApprovedCodes(&part, 1));
  EXPECT_EQ(part, "aabbcc");
  ASSERT_TRUE(device.ReadApprovedCodes(&part, 2));
  EXPECT_EQ(part, "01ff");
  SweepTruncations("ZV_ReadManageData:2", text,
                   [&](CZovoxx& d) { return d.ReadApprovedCodes(&part, 2); });
}

TEST_F(DeviceRecordsTest, ApprovedCodesPart3ReadsTheDeviceThenRefuses) {
  Fake().texts["ZV_ReadManageData:2"] = "020000" "00" "00";
  std::string part = "kept";
  EXPECT_FALSE(device.ReadApprovedCodes(&part, 3));
  EXPECT_EQ(Fake().calls, std::vector<std::string>{"ZV_ReadManageData:2"});
  EXPECT_EQ(device.DeviceErrorCode, 0x1047);
  EXPECT_EQ(device.DeviceErrorMsg, "错误的参数");
  EXPECT_EQ(part, "kept");
}

// ---- Item 20

TEST_F(DeviceRecordsTest, PlatformInfoReadsTwoPrefixedNames) {
  const std::string text = "140000" + PrefixedName("云平台") + PrefixedName("V2");
  Fake().texts["ZV_ReadManageData:20"] = text;
  std::string ptlx = "a", ptxh = "b";
  ASSERT_TRUE(device.ReadPlatformInfo(&ptlx, &ptxh));
  EXPECT_EQ(ptlx, "云平台");
  EXPECT_EQ(ptxh, "V2");
  SweepTruncations("ZV_ReadManageData:20", text,
                   [&](CZovoxx& d) { return d.ReadPlatformInfo(&ptlx, &ptxh); });
}

TEST_F(DeviceRecordsTest, PlatformInfoZeroLengthsKeepTheCallersTexts) {
  Fake().texts["ZV_ReadManageData:20"] = "140000" "00" "00";
  std::string ptlx = "a", ptxh = "b";
  ASSERT_TRUE(device.ReadPlatformInfo(&ptlx, &ptxh));
  EXPECT_EQ(ptlx, "a");
  EXPECT_EQ(ptxh, "b");
}

TEST_F(DeviceRecordsTest, PlatformInfoWithdrawsOnlyNoSuchData) {
  struct Case {
    const char* name;
    int result;
    const char* status;
    bool ok;
  } cases[] = {
      {"upper case", -1, "09D106", true},   {"lower case", -1, "09d106", true},
      {"other status", -1, "09D107", false}, {"longer text", -1, "09D1060", false},
      {"other prefix", -1, "0AD106", false}, {"library error", -5, "09D106", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallFakeDevice();
    Fake().results["ZV_ReadManageData:20"] = c.result;
    Fake().lastError = c.status;
    CZovoxx fresh;
    std::string ptlx = "a", ptxh = "b";
    EXPECT_EQ(fresh.ReadPlatformInfo(&ptlx, &ptxh), c.ok);
    EXPECT_EQ(fresh.DeviceErrorCode, c.ok ? 0 : 0x100C);
    if (c.ok) {
      EXPECT_EQ(fresh.DeviceErrorMsg, "成功");
    }
    EXPECT_EQ(ptlx, "a");
    EXPECT_EQ(ptxh, "b");
  }
}

// ---- Invoice types, last declaration, type selection

TEST_F(DeviceRecordsTest, InvoiceTypesBecomeThreeDigitsEach) {
  Fake().texts["ZV_QueryInvoType"] = "0304071a";
  ASSERT_TRUE(device.QueryInvoTypes());
  EXPECT_EQ(device.InvoTypeList, "004007026");
  SweepTruncations("ZV_QueryInvoType", "0304071a", [](CZovoxx& d) { return d.QueryInvoTypes(); });
}

TEST_F(DeviceRecordsTest, LastDeclareDatesAreTheWholeTexts) {
  Fake().texts["ZV_ReadLastDeclareDate:0"] = "20261115";
  Fake().texts["ZV_ReadLastDeclareDate:1"] = "20261115090000";
  Fake().texts["ZV_ReadLastDeclareDate:2"] = "20261115091500 ";
  ASSERT_TRUE(device.ReadLastDeclareDates());
  EXPECT_EQ(device.LastDeclare[0], "20261115");
  EXPECT_EQ(device.LastDeclare[1], "20261115090000");
  EXPECT_EQ(device.LastDeclare[2], "20261115091500 ");
}

TEST_F(DeviceRecordsTest, LastDeclareDatesStopAtTheFirstFailure) {
  Fake().texts["ZV_ReadLastDeclareDate"] = "20261115";
  Fake().results["ZV_ReadLastDeclareDate:1"] = -2;
  device.LastDeclare[0] = "old";
  EXPECT_FALSE(device.ReadLastDeclareDates());
  EXPECT_EQ(device.DeviceErrorCode, 0x1028);
  EXPECT_EQ(device.LastDeclare[0], "old");
  EXPECT_EQ(Fake().calls, (std::vector<std::string>{"ZV_ReadLastDeclareDate:0",
                                                    "ZV_ReadLastDeclareDate:1"}));
}

TEST_F(DeviceRecordsTest, SelectInvoTypeSetsTheDigitCounts) {
  Fake().texts["ZV_SelectInvoType"] = "07000000000000" "06" "00" "0000" "04" "00";
  ASSERT_TRUE(device.SelectInvoType("007"));
  EXPECT_EQ(device.CodeDigits, 12);
  EXPECT_EQ(device.NumberDigits, 8);
  ASSERT_TRUE(device.SelectInvoType("026"));
  EXPECT_EQ(Fake().calls.back(), "ZV_SelectInvoType:26");
  SweepTruncations("ZV_SelectInvoType", "07000000000000" "06" "00" "0000" "04" "00",
                   [](CZovoxx& d) { return d.SelectInvoType("004"); });
}

TEST_F(DeviceRecordsTest, SelectInvoTypeRefusesTypesOutsideOneByte) {
  const char* refused[] = {"0", "256", "260", "-4", "abc", "", "99999999999999999999"};
  for (const char* type : refused) {
    SCOPED_TRACE(type);
    InstallFakeDevice();
    CZovoxx fresh;
    EXPECT_FALSE(fresh.SelectInvoType(type));
    EXPECT_EQ(fresh.DeviceErrorCode, 0x1027);
    EXPECT_EQ(fresh.DeviceErrorMsg, "选择发票类型时错误");
    EXPECT_TRUE(Fake().calls.empty());
  }
  EXPECT_TRUE(device.SelectInvoType("255"));
  EXPECT_EQ(Fake().calls.back(), "ZV_SelectInvoType:255");
}

// ---- Invoice sections (C = 12, N = 8: records of 144 characters)

std::string SectionRecord(const std::string& fpdm, const std::string& current,
                          const std::string& first, uint64_t count, uint64_t left) {
  return fpdm + current + "20261201" + PaddedName("张三", 20) + std::string(12, '0') + first +
         HexNumber(count, 8) + HexNumber(left, 8) + std::string(40, '0');
}

std::string SectionsText(uint64_t count, const std::string& records) {
  return "001100253130" "00001010" + HexNumber(100, 8) + HexNumber(count, 8) + records;
}

// The count is hexadecimal: 0x12 sections, where a decimal reading would take twelve.
TEST_F(DeviceRecordsTest, SectionsReadHeaderAndRecords) {
  std::string records = SectionRecord("001100253130", "00001010", "00001001", 25, 16) +
                        SectionRecord("101100253131", "00000001", "00000001", 100, 100);
  for (int k = 3; k <= 18; ++k) {
    char first[9];
    std::snprintf(first, sizeof first, "%08d", 1000 * k + 1);
    records += SectionRecord("001100253130", first, first, 10, 10);
  }
  const std::string text = SectionsText(0x12, records);
  Fake().texts["ZV_QueryInvoSection:2"] = text;
  device.CodeDigits = 12;
  device.NumberDigits = 8;
  InvoSectionInfo info;
  ASSERT_TRUE(device.QueryInvoSection(&info));
  EXPECT_EQ(info.fplgbw, text);
  EXPECT_EQ(info.dqfpdm, "1100253130");
  EXPECT_EQ(info.dqfphm, "00001010");
  EXPECT_EQ(info.zsyfs, "100");
  ASSERT_EQ(info.sections.size(), 18u);
  const InvoSection& s = info.sections[0];
  EXPECT_EQ(s.fpdm, "1100253130");
  EXPECT_EQ(s.dqdfphm, "00001010");
  EXPECT_EQ(s.lgrq, "20261201");
  EXPECT_EQ(s.lgry, "张三");
  EXPECT_EQ(s.qshm, "00001001");
  EXPECT_EQ(s.fpfs, "25");
  EXPECT_EQ(s.syfs, "16");
  EXPECT_EQ(s.zzhm, "00001025");
  EXPECT_EQ(info.sections[1].fpdm, "101100253131");
  EXPECT_EQ(info.sections[1].zzhm, "00000100");
  EXPECT_EQ(info.sections[17].qshm, "00018001");
  EXPECT_EQ(info.sections[17].zzhm, "00018010");
}

TEST_F(DeviceRecordsTest, SectionCountBeyondTheRecordsReadsOnlyThoseThatStart) {
  device.CodeDigits = 12;
  device.NumberDigits = 8;
  struct Case {
    const char* name;
    uint64_t count;
    std::string records;
    size_t want;
  } cases[] = {
      {"huge count, one record", 0x7fffffff,
       SectionRecord("001100253130", "00001010", "00001001", 25, 16), 1},
      {"negative count", 0xffffffff, SectionRecord("001100253130", "00001010", "00001001", 25, 16),
       0},
      {"a record cut short", 2,
       SectionRecord("001100253130", "00001010", "00001001", 25, 16) + "0011002531", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fake().texts["ZV_QueryInvoSection:2"] = SectionsText(c.count, c.records);
    InvoSectionInfo info;
    ASSERT_TRUE(device.QueryInvoSection(&info));
    EXPECT_EQ(info.sections.size(), c.want);
  }
  InvoSectionInfo info;
  ASSERT_TRUE(device.QueryInvoSection(&info));
  // The cut record has neither a first number nor a count: 0 + 0 - 1.
  EXPECT_EQ(info.sections[1].zzhm, "-0000001");
}

TEST_F(DeviceRecordsTest, SectionLastNumberDoesNotWrapAt32Bits) {
  device.CodeDigits = 12;
  device.NumberDigits = 8;
  Fake().texts["ZV_QueryInvoSection:2"] =
      SectionsText(1, SectionRecord("001100253130", "00000001", "99999999", 0x7fffffff, 1));
  InvoSectionInfo info;
  ASSERT_TRUE(device.QueryInvoSection(&info));
  ASSERT_EQ(info.sections.size(), 1u);
  EXPECT_EQ(info.sections[0].zzhm, "2247483645");
  Fake().texts["ZV_QueryInvoSection:2"] =
      SectionsText(1, SectionRecord("001100253130", "00000001", "00000000", 0, 1));
  ASSERT_TRUE(device.QueryInvoSection(&info));
  EXPECT_EQ(info.sections.back().zzhm, "-0000001");
}

TEST_F(DeviceRecordsTest, SectionsSurviveEveryTruncationAndAnyDigitCounts) {
  const std::string text =
      SectionsText(2, SectionRecord("001100253130", "00001010", "00001001", 25, 16) +
                          SectionRecord("101100253131", "00000001", "00000001", 100, 100));
  InvoSectionInfo info;
  SweepTruncations("ZV_QueryInvoSection:2", text,
                   [&](CZovoxx& d) { return d.QueryInvoSection(&info); });
  const int digits[][2] = {{0, 0}, {-5, 8}, {12, -1}, {510, 510}, {10, 8}};
  for (const auto& pair : digits) {
    device.CodeDigits = pair[0];
    device.NumberDigits = pair[1];
    ASSERT_TRUE(device.QueryInvoSection(&info));
  }
}

}  // namespace
}  // namespace zv
