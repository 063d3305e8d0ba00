// How a failed device call becomes DeviceErrorCode and DeviceErrorMsg.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/czovoxx.h"
#include "support/fake_device.h"

namespace zv {
namespace {

using test::Fake;
using test::InstallFakeDevice;

class DeviceErrorTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallFakeDevice(); }
  CZovoxx device;
};

struct ErrorCase {
  const char* name;
  int result;
  const char* statusText;  // what ZV_GetLastErr writes
  int code;
  const char* wantStatusText;
  const char* wantMsg;
};

TEST_F(DeviceErrorTest, ComposesCodeAndMessageFromTheResult) {
  const ErrorCase cases[] = {
      {"library error", -5, "", 0x1005, "-5", "获取税控设备时钟异常 盘错误代码:-5"},
      {"positive library error", 7, "", 0x1027, "7", "选择发票类型时错误 盘错误代码:7"},
      {"device status", -1, "09D106", 0x1013, "09D106",
       "税控设备开具发票时异常 盘错误代码:09D106 盘错误信息:没有找到指定的数据"},
      {"lower-case status", -1, "09d10b", 0x1006, "09d10b",
       "税控设备密码错误 盘错误代码:09d10b 盘错误信息:口令锁定"},
      {"two characters only", -1, "0A", 0x100C, "0A", "获取管理信息时异常 盘错误代码:0A 盘错误信息:成功"},
      {"empty status text", -1, "", 0x100C, "", "获取管理信息时异常 盘错误代码: 盘错误信息:成功"},
      {"status without a text", -1, "091234", 0x1019, "091234",
       "税控设备查询发票段信息时异常 盘错误代码:091234 盘错误信息:"},
      {"last entry", -1, "09FFFE", 0x1020, "09FFFE",
       "获取发票统计信息时异常 盘错误代码:09FFFE 盘错误信息:最大错误数"},
      {"status above the table", -1, "09FFFFF", 0x1020, "09FFFFF",
       "获取发票统计信息时异常 盘错误代码:09FFFFF 盘错误信息:"},
      {"status 0xFFFF", -1, "09FFFF", 0x1020, "09FFFF",
       "获取发票统计信息时异常 盘错误代码:09FFFF 盘错误信息:"},
      {"transport error", -1, "090003", 0x1005, "090003",
       "获取税控设备时钟异常 盘错误代码:090003 盘错误信息:USB通信错误"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fake().lastError = c.statusText;
    Fake().calls.clear();
    device.SetDeviceError(c.result, c.code);
    EXPECT_EQ(device.DeviceErrorCode, c.code);
    EXPECT_EQ(device.DeviceErrorMsg, c.wantMsg);
    EXPECT_EQ(device.DeviceStatusText, c.wantStatusText);
    // Only a device-reported failure asks the device for its status.
    EXPECT_EQ(Fake().calls.size(), c.result == -1 ? 1u : 0u);
  }
}

TEST_F(DeviceErrorTest, LabelsAreGbkWithAsciiSpaceAndColon) {
  device.SetDeviceError(-5, 0x1005);
  // "获取税控设备时钟异常" is 20 GBK bytes; " 盘错误代码:" follows: space, 5 GBK chars, colon.
  const std::string msg = device.DeviceErrorMsg;
  ASSERT_EQ(msg.size(), 20u + 1 + 10 + 1 + 2);
  EXPECT_EQ(msg.substr(20, 1), " ");
  EXPECT_EQ(msg.substr(21, 2), "\xC5\xCC");  // 盘
  EXPECT_EQ(msg.substr(31), ":-5");
}

struct OpenCase {
  const char* name;
  int result;
  int64_t code;
  const char* msg;
};

TEST_F(DeviceErrorTest, OpenFailuresCarryTheirTextAlone) {
  const OpenCase cases[] = {
      {"no device", -1, 0x1000, "没有USB设备"},
      {"not a tax device", -2, 0x1001, "非税控设备"},
      {"not a tax device either", -3, 0x1002, "非税控设备"},
      {"unexpected result", 5, 0x1003, "非税控设备"},
      {"unexpected negative result", -9, 0x1003, "非税控设备"},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fake().results["ZV_OpenApp"] = c.result;
    Fake().lastError = "09D106";
    Fake().calls.clear();
    device.DeviceStatusText = "kept";
    EXPECT_FALSE(device.OpenApp());
    EXPECT_EQ(device.DeviceErrorCode, c.code);
    EXPECT_EQ(device.DeviceErrorMsg, c.msg);
    EXPECT_EQ(device.DeviceStatusText, "kept");
    EXPECT_EQ(Fake().calls, std::vector<std::string>{"ZV_OpenApp:1"});
  }
}

TEST_F(DeviceErrorTest, StartsWithSuccessAndKeepsAFailureAfterASuccess) {
  EXPECT_EQ(device.DeviceErrorCode, 0);
  EXPECT_EQ(device.DeviceErrorMsg, "成功");
  Fake().results["ZV_GetClock"] = -5;
  EXPECT_FALSE(device.ReadClock());
  Fake().results["ZV_GetClock"] = 0;
  Fake().texts["ZV_GetClock"] = "20261215093000";
  EXPECT_TRUE(device.ReadClock());
  EXPECT_EQ(device.DeviceErrorCode, 0x1005);
  EXPECT_EQ(device.DeviceErrorMsg, "获取税控设备时钟异常 盘错误代码:-5");
}

// Each method records its own operation code through SetDeviceError.
struct MethodCase {
  const char* name;
  const char* failing;  // fake key that fails
  int64_t code;
  bool (*call)(CZovoxx&);
};

TEST_F(DeviceErrorTest, EveryMethodRecordsItsOperationCode) {
  static std::string text;
  static int number;
  static unsigned count;
  static PeriodInfo period;
  static MonitorInfo monitor;
  static std::vector<TaxRateItem> rates;
  static std::vector<TextPair> stock;
  static InvoSectionInfo sections;
  static UploadedInvoList uploaded;
  static std::vector<InvoStatistics> statistics;
  const MethodCase cases[] = {
      {"clock", "ZV_GetClock", 0x1005, [](CZovoxx& d) { return d.ReadClock(); }},
      {"taxpayer", "ZV_ReadManageData:1", 0x100C, [](CZovoxx& d) { return d.ReadTaxpayerInfo(); }},
      {"period", "ZV_ReadManageData:17", 0x100C,
       [](CZovoxx& d) { return d.ReadPeriodInfo(&period); }},
      {"monitor limits", "ZV_ReadManageData:18", 0x100C,
       [](CZovoxx& d) { return d.ReadMonitorInfo(&monitor); }},
      {"tax rates", "ZV_ReadManageData:19", 0x100C,
       [](CZovoxx& d) { return d.ReadTaxRates(&rates); }},
      {"oil stock", "ZV_ReadManageData:3", 0x100C,
       [](CZovoxx& d) { return d.ReadOilStock(&stock, &text); }},
      {"approved codes", "ZV_ReadManageData:2", 0x100C,
       [](CZovoxx& d) { return d.ReadApprovedCodes(&text, 1); }},
      {"platform", "ZV_ReadManageData:20", 0x100C,
       [](CZovoxx& d) { return d.ReadPlatformInfo(&text, &text); }},
      {"invoice types", "ZV_QueryInvoType", 0x1021, [](CZovoxx& d) { return d.QueryInvoTypes(); }},
      {"last declaration", "ZV_ReadLastDeclareDate", 0x1028,
       [](CZovoxx& d) { return d.ReadLastDeclareDates(); }},
      {"select type", "ZV_SelectInvoType", 0x1027,
       [](CZovoxx& d) { return d.SelectInvoType("004"); }},
      {"sections", "ZV_QueryInvoSection", 0x1019,
       [](CZovoxx& d) { return d.QueryInvoSection(&sections); }},
      {"issue", "ZV_MakeoutInvo", 0x1013, [](CZovoxx& d) { return d.MakeoutInvo(0, "r", &text); }},
      {"sign", "ZV_SignInvo", 0x104F, [](CZovoxx& d) { return d.SignInvo("s"); }},
      {"invoice status", "ZV_QueryInvo:16", 0x101E,
       [](CZovoxx& d) { return d.QueryInvoStatus("1", "2", &number); }},
      {"unuploaded count", "ZV_QueryInvo:51", 0x104C,
       [](CZovoxx& d) { return d.QueryUnuploadedCount(&count); }},
      {"query text", "ZV_QueryInvo:1", 0x104B,
       [](CZovoxx& d) { return d.QueryInvoText(1, "q", &number); }},
      {"uploaded list", "ZV_QueryInvo:52", 0x104B,
       [](CZovoxx& d) { return d.QueryUploadedList(52, &uploaded); }},
      {"statistics", "ZV_QueryInvo:64", 0x1020,
       [](CZovoxx& d) { return d.QueryInvoStatistics(&statistics, true); }},
      {"other statistics", "ZV_QueryInvo:65", 0x1020,
       [](CZovoxx& d) { return d.QueryInvoStatistics(&statistics, false); }},
      {"summary", "ZV_QuerySummary", 0x101B, [](CZovoxx& d) { return d.QuerySummary(&text); }},
      {"write management data", "ZV_WriteManageData:2", 0x102D,
       [](CZovoxx& d) { return d.WriteManageData("d"); }},
      {"read common data", "ZV_ReadCommonData", 0x1031,
       [](CZovoxx& d) { return d.ReadCommonData("c", &text); }},
      {"dispersion factor", "ZV_GetRand:16", 0x104D,
       [](CZovoxx& d) { return d.ReadDispersionFactor(&text); }},
      {"inside authentication", "ZV_ClientGenerateInsideAuth", 0x1051,
       [](CZovoxx& d) { return d.GenerateInsideAuth("r", &text); }},
  };
  for (const MethodCase& c : cases) {
    SCOPED_TRACE(c.name);
    InstallFakeDevice();
    Fake().results[c.failing] = -1;
    Fake().lastError = "09D103";
    CZovoxx fresh;
    EXPECT_FALSE(c.call(fresh));
    EXPECT_EQ(fresh.DeviceErrorCode, c.code);
    const std::string want =
        std::string(DeviceMessage(c.code)) + " 盘错误代码:09D103 盘错误信息:发票已用完";
    EXPECT_EQ(fresh.DeviceErrorMsg, want);
    EXPECT_EQ(fresh.QueryResult, nullptr);
  }
}


// The calls that handlers once made on the library table themselves: each reaches its function
// with the caller's texts in order, records its own operation code, and succeeds on 0.
struct PassThroughCase {
  const char* name;
  const char* key;  // fake key of the function reached
  int64_t code;
  std::vector<std::string> inputs;
  bool (*call)(CZovoxx&);
};

TEST_F(DeviceErrorTest, EveryPassThroughReachesItsFunctionAndRecordsItsCode) {
  static std::string text;
  static const unsigned char block[4] = {1, 2, 3, 4};
  const PassThroughCase cases[] = {
      {"check PIN", "ZV_CheckPIN", 0x1006, {"88888888"}, [](CZovoxx& d) { return d.CheckPin("88888888"); }},
      {"null PIN", "ZV_CheckPIN", 0x1006, {""}, [](CZovoxx& d) { return d.CheckPin(nullptr); }},
      {"modify PIN", "ZV_ModifyPIN", 0x100D, {"old", "new"},
       [](CZovoxx& d) { return d.ModifyPin("old", "new"); }},
      {"set clock", "ZV_SetClock", 0x104E, {"clock"}, [](CZovoxx& d) { return d.SetClock("clock"); }},
      {"management item 2", "ZV_ReadManageData:2", 0x100C, {},
       [](CZovoxx& d) { return d.ReadManageData(2, &text); }},
      {"void", "ZV_BlankoutInvo", 0x1015, {"void"}, [](CZovoxx& d) { return d.BlankoutInvo("void"); }},
      {"write section", "ZV_WriteInvoSection", 0x1017, {"section"},
       [](CZovoxx& d) { return d.WriteInvoSection("section"); }},
      {"upload confirmation", "ZV_UpdateUploadInfo", 0x1037, {"batch"},
       [](CZovoxx& d) { return d.UpdateUploadInfo(1, "batch"); }},
      {"send management data", "ZV_SendManageData", 0x102E, {"monitor"},
       [](CZovoxx& d) { return d.SendManageData("monitor"); }},
      {"stock update", "ZV_UpdateStockInfo", 0x1049, {"stock"},
       [](CZovoxx& d) { return d.UpdateStockInfo("stock"); }},
      {"write common data", "ZV_WriteCommonData", 0x1030, {"common"},
       [](CZovoxx& d) { return d.WriteCommonData("common"); }},
      {"secure command", "ZV_ClientExeSafeCmd", 0x1053, {"command"},
       [](CZovoxx& d) { return d.ExeSafeCmd("command"); }},
      {"key update", "ZV_ClientUpdateKey", 0x1052, {"key"}, [](CZovoxx& d) { return d.UpdateKey("key"); }},
      {"encrypt block", "ZV_DataEnDecrypt", 0x104A, {},
       [](CZovoxx& d) { return d.EncryptBlock(block, sizeof block, &text); }},
  };
  for (const PassThroughCase& c : cases) {
    SCOPED_TRACE(c.name);
    InstallFakeDevice();
    CZovoxx device;
    EXPECT_TRUE(c.call(device));
    EXPECT_EQ(device.DeviceErrorCode, 0);
    EXPECT_EQ(Fake().calls, std::vector<std::string>{c.key});
    EXPECT_EQ(Fake().inputs, c.inputs);
    Fake().results[c.key] = 9;
    EXPECT_FALSE(c.call(device));
    EXPECT_EQ(device.DeviceErrorCode, c.code);
    EXPECT_EQ(device.DeviceErrorMsg, std::string(DeviceMessage(c.code)) + " 盘错误代码:9");
  }
}

TEST_F(DeviceErrorTest, ALibraryWritingIntoItsInputLeavesTheCallersTextAlone) {
  DeviceApi api = DeviceLibrary();
  api.WriteCommonData = [](char* data) {
    data[0] = 'X';
    return 0;
  };
  UseDeviceApiForTest(api);
  std::string command = "common";
  EXPECT_TRUE(device.WriteCommonData(command));
  EXPECT_EQ(command, "common");
}

}  // namespace
}  // namespace zv
