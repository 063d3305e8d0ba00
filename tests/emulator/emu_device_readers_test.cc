// The product's device reader over the emulated device: both sides follow the same record
// layouts, so every value of the default profile comes back as the profile states it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "device/czovoxx.h"
#include "device/device_api.h"
#include "support/device_fixture.h"

namespace {

std::string Hex(unsigned long long value, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*llx", width, value);
  return text;
}

std::string Spaces(size_t bytes) {
  std::string hex;
  for (size_t i = 0; i < bytes; ++i) hex += "20";
  return hex;
}

// A VAT invoice of 100.00 + 13.00 under the default stock, in the issuing framing.
std::string FramedInvoice(const std::string& fphm) {
  std::string body = "20261215" + Hex(10000, 12) + Hex(1300, 12) + Spaces(12) + Spaces(20) +
                     Spaces(20) + Spaces(20) + "00" + "093000" + "00000000" + "000000" + Spaces(20) +
                     "00" + "0001" + "661234567890" + Hex(0, 12) + "0768" + "0000" + "001100253130" +
                     fphm + std::string(20, '0') + "0001";
  return Hex(body.size() / 2, 8) + body + "00000000";
}

class EmuDeviceReaders : public zvtest::DeviceFixture {
 protected:
  void OpenWithPin() {
    ASSERT_TRUE(device_.OpenApp());
    ASSERT_TRUE(device_.ReadClock());
    ASSERT_EQ(zv::DeviceLibrary().CheckPIN(const_cast<char*>(kPin)), 0);
    ASSERT_TRUE(device_.ReadTaxpayerInfo());
  }
  zv::CZovoxx device_;
};

TEST_F(EmuDeviceReaders, OpenSequenceReadsTheProfile) {
  OpenWithPin();
  EXPECT_EQ(device_.sksbbh, kSksbbh);
  EXPECT_EQ(device_.bbh, "01000020250601");
  EXPECT_EQ(device_.ClockDate + device_.ClockTime, kClock);
  EXPECT_EQ(device_.nsrsbh, kNsrsbh);
  EXPECT_EQ(device_.nsrmc, "北京仿真测试科技有限公司");
  EXPECT_EQ(device_.swjgdm, "11101080000");
  EXPECT_EQ(device_.swjgmc, "国家税务总局北京市海淀区税务局");
  EXPECT_EQ(device_.djsj, "20250601100000");
  EXPECT_EQ(device_.kpjh, "0");
  EXPECT_EQ(device_.djxh, "10111101000012345678");
  EXPECT_EQ(device_.kpbz, "01");
  EXPECT_EQ(device_.qylx, "00");
  ASSERT_TRUE(device_.QueryInvoTypes());
  EXPECT_EQ(device_.InvoTypeList, "004005006007025026");
  ASSERT_TRUE(device_.ReadLastDeclareDates());
  EXPECT_EQ(device_.LastDeclare[0], "20261115");
  EXPECT_EQ(device_.LastDeclare[1], "20261115090000");
}

TEST_F(EmuDeviceReaders, ManagementItemsReadAsTheProfileStates) {
  OpenWithPin();
  ASSERT_TRUE(device_.SelectInvoType("004"));
  EXPECT_EQ(device_.CodeDigits, 12);
  EXPECT_EQ(device_.NumberDigits, 8);
  zv::MonitorInfo monitor;
  ASSERT_TRUE(device_.ReadMonitorInfo(&monitor));
  EXPECT_EQ(monitor.kpqysj, "20250601000000");
  EXPECT_EQ(monitor.kpjzsj, "20270115235959");
  EXPECT_EQ(monitor.bsqsrq, "20261201");
  EXPECT_EQ(monitor.bszzrq, "20261215");
  EXPECT_EQ(monitor.dzkpxe, "100000.00");
  EXPECT_EQ(monitor.zsljxe, "5000000.00");
  EXPECT_EQ(monitor.fpljzsxz, "1000");
  EXPECT_EQ(monitor.scjzrq, "15");
  EXPECT_EQ(monitor.lxkpsc, "168");
  EXPECT_EQ(monitor.lxfsljje, "100000.00");
  std::vector<zv::TaxRateItem> rates;
  ASSERT_TRUE(device_.ReadTaxRates(&rates));
  ASSERT_EQ(rates.size(), 3u);
  EXPECT_EQ(rates[0].sl, "0.13000");
  EXPECT_EQ(rates[0].hsbz, "0");
  EXPECT_EQ(rates[2].slmc, "6%");
  std::vector<zv::TextPair> stock;
  std::string lsh;
  ASSERT_TRUE(device_.ReadOilStock(&stock, &lsh));
  EXPECT_EQ(lsh, "0000000000000001");
  ASSERT_EQ(stock.size(), 2u);
  EXPECT_EQ(stock[1].first, "1070101020100000000");
  EXPECT_EQ(stock[1].second, "250.50000");
  std::string part1, part2;
  ASSERT_TRUE(device_.ReadApprovedCodes(&part1, 1));
  ASSERT_TRUE(device_.ReadApprovedCodes(&part2, 2));
  EXPECT_EQ(part1.size(), 48u);
  EXPECT_EQ(part2, "01FF");
  std::string ptlx = "kept", ptxh = "kept";
  EXPECT_TRUE(device_.ReadPlatformInfo(&ptlx, &ptxh));
  EXPECT_EQ(device_.DeviceErrorCode, 0);
  EXPECT_EQ(ptlx, "kept");
}

TEST_F(EmuDeviceReaders, IssuedInvoiceShowsInSectionsListsAndStatistics) {
  OpenWithPin();
  ASSERT_TRUE(device_.SelectInvoType("004"));
  std::string answer;
  ASSERT_TRUE(device_.MakeoutInvo(0, FramedInvoice("00000001"), &answer)) << device_.DeviceErrorMsg;
  EXPECT_EQ(answer.size(), 112u + 12 + 8 + 14);
  zv::InvoSectionInfo sections;
  ASSERT_TRUE(device_.QueryInvoSection(&sections));
  EXPECT_EQ(sections.dqfpdm, "1100253130");
  EXPECT_EQ(sections.dqfphm, "00000002");
  EXPECT_EQ(sections.zsyfs, "99");
  ASSERT_EQ(sections.sections.size(), 1u);
  const zv::InvoSection& section = sections.sections[0];
  EXPECT_EQ(section.fpdm, "1100253130");
  EXPECT_EQ(section.qshm, "00000001");
  EXPECT_EQ(section.zzhm, "00000100");
  EXPECT_EQ(section.dqdfphm, "00000002");
  EXPECT_EQ(section.fpfs, "100");
  EXPECT_EQ(section.syfs, "99");
  EXPECT_EQ(section.lgrq, "20261201");
  EXPECT_EQ(section.lgry, "张三");

  int status = -1;
  ASSERT_TRUE(device_.QueryInvoStatus("001100253130", "00000001", &status));
  EXPECT_EQ(status, 0);
  unsigned count = 0;
  ASSERT_TRUE(device_.QueryUnuploadedCount(&count));
  EXPECT_EQ(count, 1u);
  zv::UploadedInvoList list;
  ASSERT_TRUE(device_.QueryUploadedList(0x31, &list));
  EXPECT_EQ(list.fpsl, "1");
  ASSERT_EQ(list.items.size(), 1u);
  EXPECT_EQ(list.items[0].fpdm, "1100253130");
  EXPECT_EQ(list.items[0].fphm, "00000001");
  EXPECT_EQ(list.items[0].kprq, "20261215");
  std::vector<zv::InvoStatistics> statistics;
  ASSERT_TRUE(device_.QueryInvoStatistics(&statistics, true));
  ASSERT_EQ(statistics.size(), 1u);
  EXPECT_EQ(statistics[0].qsrq, "20261201");
  EXPECT_EQ(statistics[0].jzrq, "20261215");
  EXPECT_EQ(statistics[0].lgfpfs, "100");
  EXPECT_EQ(statistics[0].zsfpfs, "1");
  EXPECT_EQ(statistics[0].qmkcfs, "99");
  EXPECT_EQ(statistics[0].zsfpljje, "100.00");
  EXPECT_EQ(statistics[0].zsfpljse, "13.00");
  std::string summary;
  ASSERT_TRUE(device_.QuerySummary(&summary));
  EXPECT_EQ(summary.size(), 2u + 184);
  EXPECT_EQ(emu().HeldResults(), 0);  // every query result went back to the device library
}

TEST_F(EmuDeviceReaders, PlatformDataWrittenIsReadBack) {
  OpenWithPin();
  // Item 20: four characters after the item byte, then two length-prefixed names.
  std::string record = "14" "0000" "04" + Hex(0x50544c58, 8) + "02" "3031";
  ASSERT_TRUE(device_.WriteManageData(record)) << device_.DeviceErrorMsg;
  std::string ptlx, ptxh;
  ASSERT_TRUE(device_.ReadPlatformInfo(&ptlx, &ptxh));
  EXPECT_EQ(ptlx, "PTLX");
  EXPECT_EQ(ptxh, "01");
}

TEST_F(EmuDeviceReaders, DeviceRefusalBecomesCodeAndMessage) {
  OpenWithPin();
  EXPECT_FALSE(device_.SelectInvoType("008"));
  EXPECT_EQ(device_.DeviceErrorCode, 0x1027);
  EXPECT_EQ(device_.DeviceErrorMsg,
            "选择发票类型时错误 盘错误代码:09D110 盘错误信息:发票类型错误、发票类型不存在");
}

}  // namespace
