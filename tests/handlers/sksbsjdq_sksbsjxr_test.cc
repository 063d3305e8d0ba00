// SKSBSJDQ and SKSBSJXR end to end against the emulated device: common data written and read
// back, with and without the command of the device's own slot.
#include <gtest/gtest.h>

#include <string>

#include "device/device_api.h"
#include "handlers/zv_sksbsjdq.h"
#include "support/device_fixture.h"
#include "support/invoice_requests.h"
#include "support/request_helpers.h"

namespace zvtest {
namespace {

const char kHead[] = "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n";
const char kOpened[] = "ZV_OpenApp\nZV_GetClock\nZV_CheckPIN\nZV_ReadManageData\n";

std::string Request(const std::string& code, const std::string& fields) {
  return std::string(kHead) + "<business id=\"" + code + "\"><body><input>" + fields + "</input></body></business>";
}

std::string Device(const std::string& sksbbh = "661234567890", const std::string& sksbkl = "88888888") {
  return "<sksbbh>" + sksbbh + "</sksbbh><sksbkl>" + sksbkl + "</sksbkl>";
}

std::string Read(const std::string& sjlx) { return zv::test::Call(Request("SKSBSJDQ", Device() + sjlx)); }
std::string Write(const std::string& sjlx, const std::string& sj) {
  return zv::test::Call(Request("SKSBSJXR", Device() + sjlx + sj));
}

std::string ReadAnswer(const std::string& output) { return HandlerResponse("SKSBSJDQ", "税控设备数据读取", output); }
std::string WriteAnswer(const std::string& output) { return HandlerResponse("SKSBSJXR", "税控设备数据写入", output); }
std::string ReadData(const std::string& sj) { return ReadAnswer("<sj>" + sj + "</sj>\n" + SuccessTail()); }

TEST(CommonDataCommandTest, IsTheDeviceNumberThenFF01AndEightZeros) {
  EXPECT_EQ(zv::CommonDataCommand("661234567890"), "661234567890FF0100000000");
}

class CommonDataTest : public DeviceFixture {};

TEST_F(CommonDataTest, DataOfTypeOneGoesToTheDevicesOwnSlot) {
  EXPECT_EQ(Write("<sjlx>1</sjlx>", "<sj>ABCD</sj>"), WriteAnswer(SuccessTail()));
  EXPECT_EQ(Journal(), std::string(kOpened) + "ZV_WriteCommonData\nZV_CloseApp\n");
  emu().ClearJournal();
  EXPECT_EQ(Read("<sjlx>1</sjlx>"), ReadData("ABCD"));
  EXPECT_EQ(Journal(), std::string(kOpened) + "ZV_ReadCommonData\nZV_CloseApp\n");
  // Without the command the device reads and writes its default slot.
  EXPECT_EQ(Read(""), ReadAnswer("<sj/>\n" + SuccessTail()));
}

TEST_F(CommonDataTest, AnyOtherTypeSendsTheDataAsItStands) {
  const struct {
    const char* name;
    std::string sjlx, data;
    bool ownSlot;  // the type reads as 1
  } cases[] = {
      {"absent", "", "A0", false},
      {"zero", "<sjlx>0</sjlx>", "A1", false},
      {"two", "<sjlx>2</sjlx>", "A2", false},
      {"letters", "<sjlx>x</sjlx>", "A3", false},
      {"one then letters", "<sjlx>01x</sjlx>", "A4", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Write(c.sjlx, "<sj>" + c.data + "</sj>"), WriteAnswer(SuccessTail()));
    EXPECT_EQ(Read(c.ownSlot ? "<sjlx>1</sjlx>" : ""), ReadData(c.data));
  }
  // An empty text is written too: the slot is emptied.
  EXPECT_EQ(Write("<sjlx>0</sjlx>", "<sj></sj>"), WriteAnswer(SuccessTail()));
  EXPECT_EQ(Read("<sjlx>0</sjlx>"), ReadAnswer("<sj/>\n" + SuccessTail()));
}

TEST_F(CommonDataTest, ReadsTheDataBeforeTheTypeAsAbsent) {
  // The type is read before the data: data given first is not seen, so an empty text goes to
  // the device slot that sjlx names.
  EXPECT_EQ(Write("<sjlx>1</sjlx>", "<sj>ABCD</sj>"), WriteAnswer(SuccessTail()));
  EXPECT_EQ(zv::test::Call(Request("SKSBSJXR", Device() + "<sj>EF</sj><sjlx>1</sjlx>")), WriteAnswer(SuccessTail()));
  EXPECT_EQ(Read("<sjlx>1</sjlx>"), ReadAnswer("<sj/>\n" + SuccessTail()));
}

// The texts that reach the device, seen on their way to the emulated device.
std::string g_sent;
int (*g_readCommon)(char*, char*) = nullptr;
int (*g_writeCommon)(char*) = nullptr;

TEST_F(CommonDataTest, TheDeviceReceivesTheCommandAndTheDataAsOneText) {
  zv::DeviceApi api = zv::DeviceLibrary();
  g_readCommon = api.ReadCommonData;
  g_writeCommon = api.WriteCommonData;
  api.ReadCommonData = [](char* command, char* out) {
    g_sent += std::string(command) + "|";
    return g_readCommon(command, out);
  };
  api.WriteCommonData = [](char* text) {
    g_sent += std::string(text) + "|";
    return g_writeCommon(text);
  };
  zv::UseDeviceApiForTest(api);
  g_sent.clear();
  const std::string write = Write("<sjlx>1</sjlx>", "<sj>ABCD</sj>");
  const std::string read = Read("<sjlx>1</sjlx>");
  const std::string plainWrite = Write("<sjlx>0</sjlx>", "<sj></sj>");
  const std::string plainRead = Read("");
  ASSERT_TRUE(zv::BindDeviceLibraryForTest(EmuDevicePath()));
  EXPECT_EQ(write, WriteAnswer(SuccessTail()));
  EXPECT_EQ(read, ReadData("ABCD"));
  EXPECT_EQ(plainWrite, WriteAnswer(SuccessTail()));
  EXPECT_EQ(plainRead, ReadAnswer("<sj/>\n" + SuccessTail()));
  EXPECT_EQ(g_sent, "661234567890FF0100000000ABCD|661234567890FF0100000000|||");
}

TEST_F(CommonDataTest, ValidatesTheDeviceNumberThenThePin) {
  const struct {
    const char* name;
    std::string fields, returncode, returnmsg;
  } cases[] = {
      {"device of 11", Device("66123456789"), "01000008", "税控盘编号格式有误"},
      {"device and pin malformed", Device("66123456789A", ""), "01000008", "税控盘编号格式有误"},
      {"empty pin", Device("661234567890", ""), "01000001", "税控设备口令长度错误"},
      {"pin of 9", Device("661234567890", "888888888"), "01000001", "税控设备口令长度错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zv::test::Call(Request("SKSBSJDQ", c.fields)), ReadAnswer(FailureTail(c.returncode, c.returnmsg)));
    EXPECT_EQ(zv::test::Call(Request("SKSBSJXR", c.fields)), WriteAnswer(FailureTail(c.returncode, c.returnmsg)));
    EXPECT_EQ(Journal(), "");
  }
}

TEST_F(CommonDataTest, AnotherDevicesNumberStopsAfterThePinCheck) {
  const std::string fields = Device("661234567891") + "<sjlx>1</sjlx><sj>ABCD</sj>";
  EXPECT_EQ(zv::test::Call(Request("SKSBSJDQ", fields)),
            ReadAnswer(FailureTail("01000006", "输入盘号与当前盘号不一致")));
  EXPECT_EQ(zv::test::Call(Request("SKSBSJXR", fields)),
            WriteAnswer(FailureTail("01000006", "输入盘号与当前盘号不一致")));
  EXPECT_EQ(Journal(), std::string(kOpened) + kOpened);
}

TEST_F(CommonDataTest, DeviceFailuresAreReportedWithTheirDetail) {
  emu().FailNext("ZV_ReadCommonData", -1, 0xD106);
  EXPECT_EQ(Read("<sjlx>1</sjlx>"),
            ReadAnswer(FailureTail("00001031", "读通用数据时异常 盘错误代码:09D106 盘错误信息:没有找到指定的数据")));
  emu().FailNext("ZV_WriteCommonData", 7, 0);
  EXPECT_EQ(Write("<sjlx>1</sjlx>", "<sj>ABCD</sj>"),
            WriteAnswer(FailureTail("00001030", "写通用数据时异常 盘错误代码:7")));
  emu().FailNext("ZV_CheckPIN", 2, 0);
  const std::string response = Read("");
  EXPECT_NE(response.find("<returncode>00001006</returncode>"), std::string::npos) << response;
  EXPECT_EQ(response.find("<sj>"), std::string::npos) << response;
  // Nothing was written by the failed write.
  EXPECT_EQ(Read("<sjlx>1</sjlx>"), ReadAnswer("<sj/>\n" + SuccessTail()));
}

}  // namespace
}  // namespace zvtest
