// The device access object against the emulated device and the emulated signing key: the open
// sequence and the readers on the device's own texts, its failures, the return of every query
// result to the device library, and the five key wrappers.
#include <gtest/gtest.h>

#include <string>

#include "device/czovoxx.h"
#include "device/device_api.h"
#include "support/device_fixture.h"
#include "support/emu_key_helpers.h"

namespace zv {
namespace {

class CZovoxxOnEmulatedDevice : public zvtest::DeviceFixture {
 protected:
  void OpenAndCheckPin() {
    ASSERT_TRUE(device.OpenApp()) << device.DeviceErrorMsg;
    ASSERT_TRUE(device.ReadClock()) << device.DeviceErrorMsg;
    std::string pin = kPin;
    ASSERT_EQ(DeviceLibrary().CheckPIN(&pin[0]), 0);
    ASSERT_TRUE(device.ReadTaxpayerInfo()) << device.DeviceErrorMsg;
  }
  CZovoxx device;
};

TEST_F(CZovoxxOnEmulatedDevice, OpenSequenceReadsDeviceAndTaxpayer) {
  OpenAndCheckPin();
  EXPECT_EQ(device.sksbbh, kSksbbh);
  EXPECT_EQ(device.bbh, "01000020250601");
  EXPECT_EQ(device.ClockDate, "20261215");
  EXPECT_EQ(device.ClockTime, "093000");
  EXPECT_EQ(device.nsrsbh, kNsrsbh);
  EXPECT_EQ(device.nsrmc, "北京仿真测试科技有限公司");
  EXPECT_EQ(device.swjgdm, "11101080000");
  EXPECT_EQ(device.swjgmc, "国家税务总局北京市海淀区税务局");
  EXPECT_EQ(device.djsj, "20250601100000");
  EXPECT_EQ(device.djxh, "10111101000012345678");
  EXPECT_EQ(device.kpjh, "0");
  EXPECT_EQ(device.kpbz, "01");
  EXPECT_EQ(device.qylx, "00");
  EXPECT_EQ(device.DeviceErrorCode, 0);
}

TEST_F(CZovoxxOnEmulatedDevice, TypesSectionsAndManagementData) {
  OpenAndCheckPin();
  ASSERT_TRUE(device.QueryInvoTypes());
  EXPECT_EQ(device.InvoTypeList, "004005006007025026");
  ASSERT_TRUE(device.SelectInvoType("004"));
  EXPECT_EQ(device.CodeDigits, 12);
  EXPECT_EQ(device.NumberDigits, 8);

  InvoSectionInfo info;
  ASSERT_TRUE(device.QueryInvoSection(&info)) << device.DeviceErrorMsg;
  ASSERT_EQ(info.sections.size(), 1u);
  EXPECT_EQ(info.sections[0].fpdm, "1100253130");
  EXPECT_EQ(info.sections[0].qshm, "00000001");
  EXPECT_EQ(info.sections[0].fpfs, "100");
  EXPECT_EQ(info.sections[0].zzhm, "00000100");
  EXPECT_EQ(info.sections[0].lgry, "张三");

  std::vector<TaxRateItem> rates;
  ASSERT_TRUE(device.ReadTaxRates(&rates));
  ASSERT_EQ(rates.size(), 3u);
  EXPECT_EQ(rates[0].sl, "0.13000");
  EXPECT_EQ(rates[2].slmc, "6%");

  MonitorInfo monitor;
  ASSERT_TRUE(device.ReadMonitorInfo(&monitor));
  EXPECT_EQ(monitor.kpjzsj, "20270115235959");
  EXPECT_EQ(monitor.dzkpxe, "100000.00");
  EXPECT_EQ(monitor.lxkpsc, "168");

  std::vector<TextPair> stock;
  std::string lsh;
  ASSERT_TRUE(device.ReadOilStock(&stock, &lsh));
  ASSERT_EQ(stock.size(), 2u);
  EXPECT_EQ(stock[1].first, "1070101020100000000");
  EXPECT_EQ(stock[1].second, "250.50000");

  // The profile holds no platform data: the device's "not found" is no failure.
  std::string ptlx = "a", ptxh = "b";
  EXPECT_TRUE(device.ReadPlatformInfo(&ptlx, &ptxh));
  EXPECT_EQ(device.DeviceErrorCode, 0);
  EXPECT_EQ(ptlx, "a");

  ASSERT_TRUE(device.ReadLastDeclareDates());
  EXPECT_EQ(device.LastDeclare[0], "20261115");
}

TEST_F(CZovoxxOnEmulatedDevice, DeviceFailuresCarryTheStatusText) {
  OpenAndCheckPin();
  emu().FailNext("ZV_GetClock", -1, 0xD106);
  EXPECT_FALSE(device.ReadClock());
  EXPECT_EQ(device.DeviceErrorCode, 0x1005);
  EXPECT_EQ(device.DeviceErrorMsg,
            "获取税控设备时钟异常 盘错误代码:09D106 盘错误信息:没有找到指定的数据");
  emu().FailNext("ZV_OpenApp", -1, 0);
  EXPECT_FALSE(device.OpenApp());
  EXPECT_EQ(device.DeviceErrorMsg, "没有USB设备");
  emu().FailNext("ZV_OpenApp", -3, 0);
  EXPECT_FALSE(device.OpenApp());
  EXPECT_EQ(device.DeviceErrorCode, 0x1002);
}

TEST_F(CZovoxxOnEmulatedDevice, EveryQueryResultGoesBackToTheDevice) {
  OpenAndCheckPin();
  ASSERT_TRUE(device.SelectInvoType("004"));
  unsigned count = 99;
  ASSERT_TRUE(device.QueryUnuploadedCount(&count)) << device.DeviceErrorMsg;
  EXPECT_EQ(count, 0u);
  std::vector<InvoStatistics> periods;
  ASSERT_TRUE(device.QueryInvoStatistics(&periods, true)) << device.DeviceErrorMsg;
  ASSERT_TRUE(device.QueryInvoStatistics(&periods, false)) << device.DeviceErrorMsg;
  EXPECT_EQ(emu().HeldResults(), 0);
  {
    CZovoxx other;
    int length = -1;
    ASSERT_TRUE(other.QueryInvoText(51, "", &length)) << other.DeviceErrorMsg;
    EXPECT_EQ(emu().HeldResults(), 1);
  }
  EXPECT_EQ(emu().HeldResults(), 0);
}

TEST(CZovoxxWithoutDeviceLibrary, OpeningFailsAsNoDevice) {
  EXPECT_FALSE(BindDeviceLibraryForTest("/nonexistent/" + std::string(kDeviceLibraryFileName)));
  CZovoxx device;
  EXPECT_FALSE(device.OpenApp());
  EXPECT_EQ(device.DeviceErrorCode, 0x1000);
  EXPECT_EQ(device.DeviceErrorMsg, "没有USB设备");
  // The stand-ins answer every other call without a crash, too.
  EXPECT_FALSE(device.ReadClock());
  int length = 0;
  EXPECT_FALSE(device.QueryInvoText(0, "", &length));
  EXPECT_EQ(device.QueryResult, nullptr);
}

TEST(CZovoxxWithoutDeviceLibrary, ALibraryWithoutTheDeviceFunctionsIsNotBound) {
  EXPECT_FALSE(BindDeviceLibraryForTest(test::EmulatedKeyLibraryPath()));
  CZovoxx device;
  EXPECT_FALSE(device.OpenApp());
  EXPECT_EQ(device.DeviceErrorCode, 0x1000);
}

// ---- The key wrappers over the emulated signing key

class CZovoxxOnEmulatedKey : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::BindEmulatedKey());
    ASSERT_TRUE(control.Ready());
    control.Reset();
  }
  void TearDown() override { control.Reset(); }
  static constexpr const char* kKeyPin = "12345678";
  test::EmuKeyControl control;
};

TEST_F(CZovoxxOnEmulatedKey, SignThenVerify) {
  CZovoxx device;  // made after the key library is bound: its key object comes from it
  const std::string text = "发票数据0123456789";
  ASSERT_TRUE(device.SignByCert(kKeyPin, text)) << device.DeviceErrorMsg;
  EXPECT_FALSE(device.Signature.empty());
  EXPECT_TRUE(device.VerifyByCert(text, device.Signature)) << device.DeviceErrorMsg;
  EXPECT_FALSE(device.VerifyByCert(text + "x", device.Signature));
  EXPECT_EQ(device.DeviceErrorCode, 0x1050);
}

TEST_F(CZovoxxOnEmulatedKey, KeyFailuresAppendTheKeyText) {
  struct Case {
    const char* name;
    bool (*call)(CZovoxx&);
    int64_t code;
    const char* msg;
  } cases[] = {
      {"empty text to verify", [](CZovoxx& d) { return d.VerifyByCert("", "AAAA"); }, 0x1050,
       "发票数据验签时异常签名信息为空！"},
      {"selector 8", [](CZovoxx& d) { std::string t; return d.GetCertItem(8, &t); }, 0x102F,
       "获取证书信息时异常解析证书数据索引号错误！"},
      {"wrong PIN", [](CZovoxx& d) { return d.VerifyCertPin("00000000"); }, 0x102B,
       "校验证书口令时异常证书口令错误"},
      {"sign with a wrong PIN", [](CZovoxx& d) { return d.SignByCert("00000000", "t"); }, 0x102A,
       "发票数据签名时异常证书口令错误"},
      {"change with a wrong PIN",
       [](CZovoxx& d) { return d.ChangeCertPin("00000000", "87654321"); }, 0x1048,
       "修改证书口令失败证书口令错误"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    control.Reset();
    CZovoxx fresh;
    fresh.Signature = "kept";
    EXPECT_FALSE(c.call(fresh));
    EXPECT_EQ(fresh.DeviceErrorCode, c.code);
    EXPECT_EQ(fresh.DeviceErrorMsg, c.msg);
    EXPECT_EQ(fresh.Signature, "kept");
    EXPECT_EQ(fresh.DeviceStatusText, "");
  }
}

TEST_F(CZovoxxOnEmulatedKey, PinCheckAndChange) {
  CZovoxx device;
  EXPECT_TRUE(device.VerifyCertPin(kKeyPin)) << device.DeviceErrorMsg;
  EXPECT_TRUE(device.ChangeCertPin(kKeyPin, "87654321")) << device.DeviceErrorMsg;
  EXPECT_TRUE(device.VerifyCertPin("87654321")) << device.DeviceErrorMsg;
  EXPECT_EQ(device.DeviceErrorCode, 0);
}

TEST_F(CZovoxxOnEmulatedKey, CertificateIsReadOnceForTwoItems) {
  CZovoxx device;
  std::string first, second;
  ASSERT_TRUE(device.GetCertItem(0, &first)) << device.DeviceErrorMsg;
  ASSERT_TRUE(device.GetCertItem(1, &second)) << device.DeviceErrorMsg;
  EXPECT_FALSE(first.empty());
  EXPECT_STREQ(device.IoBuffer, second.c_str());
  const std::string journal = control.Journal();
  size_t reads = 0;
  for (size_t at = journal.find("ReadCert"); at != std::string::npos;
       at = journal.find("ReadCert", at + 1))
    ++reads;
  EXPECT_EQ(reads, 1u);
}

}  // namespace
}  // namespace zv
