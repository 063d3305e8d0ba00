// FPSC and FPGX end to end against the emulated device.
#include <gtest/gtest.h>

#include <string>

#include "support/device_fixture.h"
#include "support/handler_responses.h"
#include "support/request_helpers.h"

namespace zvtest {
namespace {

std::string Request(const std::string& code, const std::string& tail) {
  return HandlerRequest(code, CommonFields("004") + tail);
}

const std::string kOk = SuccessTail();

class FpscTest : public DeviceFixture {};

TEST_F(FpscTest, CountsComeFromTheFirstEightHexDigits) {
  emu().SetAnswer("ZV_QueryInvo", "0000001aFFFF");
  EXPECT_EQ(zv::test::Call(Request("FPSC", "<czlx>1</czlx>")),
            HandlerResponse("FPSC", "发票上传", "<fpzs>26</fpzs>\n" + kOk));
  EXPECT_EQ(emu().HeldResults(), 0);
  // Nothing issued yet: the device counts no invoice awaiting upload.
  EXPECT_EQ(zv::test::Call(Request("FPSC", "<czlx>1</czlx>")),
            HandlerResponse("FPSC", "发票上传", "<fpzs>0</fpzs>\n" + kOk));
}

TEST_F(FpscTest, RawTextIsSplitFromItsBatchTrailer) {
  // 12-digit codes and 8-digit numbers: the trailer is 2 x (12 + 8) + 16 = 56 characters.
  const std::string trailer = "001100253130000000010011002531300000000200000002" "00000007";
  emu().SetAnswer("ZV_QueryInvo", ("RECORDS" + trailer).c_str());
  EXPECT_EQ(zv::test::Call(Request("FPSC", "<fpzs>12</fpzs><czlx>0</czlx>")),
            HandlerResponse("FPSC", "发票上传", "<fpmx>RECORDS</fpmx>\n<wsclsh>" + trailer + "</wsclsh>\n" + kOk));
  EXPECT_EQ(emu().HeldResults(), 0);
}

TEST_F(FpscTest, AnAnswerShorterThanItsTrailerIsAQueryFailure) {
  emu().SetAnswer("ZV_QueryInvo", "0011002531");
  EXPECT_EQ(zv::test::Call(Request("FPSC", "<czlx>0</czlx>")),
            HandlerResponse("FPSC", "发票上传", "<returncode>0000104B</returncode>\n<returnmsg>查询指令错误</returnmsg>\n"));
  EXPECT_EQ(emu().HeldResults(), 0);
}

TEST_F(FpscTest, RefusesAnUnknownOperationTypeAndReportsDeviceFailures) {
  EXPECT_EQ(zv::test::Call(Request("FPSC", "<czlx>3</czlx>")),
            HandlerResponse("FPSC", "发票上传", "<returncode>0100002A</returncode>\n<returnmsg>操作类型格式有误</returnmsg>\n"));
  EXPECT_EQ(Journal(), "");
  emu().FailNext("ZV_QueryInvo", 4, 0);
  EXPECT_EQ(zv::test::Call(Request("FPSC", "<czlx>2</czlx>")),
            HandlerResponse("FPSC", "发票上传",
                     "<returncode>0000104B</returncode>\n<returnmsg>查询指令错误 盘错误代码:4</returnmsg>\n"));
}

class FpgxTest : public DeviceFixture {};

TEST_F(FpgxTest, PassesTheConfirmationAndAnswersOnlyTheOutcome) {
  // The emulator refuses a confirmation of no batch it handed out.
  const std::string refused = zv::test::Call(Request("FPGX", "<czlx>0</czlx><scqrbw>00</scqrbw>"));
  EXPECT_NE(refused.find("<returncode>00001037</returncode>"), std::string::npos) << refused;
  EXPECT_EQ(Journal().find("ZV_CloseApp"), std::string::npos);
  emu().SetAnswer("ZV_UpdateUploadInfo", "");
  EXPECT_EQ(zv::test::Call(Request("FPGX", "<czlx>1</czlx><scqrbw>00</scqrbw>")), HandlerResponse("FPGX", "发票更新", kOk));
  EXPECT_EQ(zv::test::Call(Request("FPGX", "<czlx>2</czlx>")),
            HandlerResponse("FPGX", "发票更新", "<returncode>0100002A</returncode>\n<returnmsg>操作类型格式有误</returnmsg>\n"));
}

}  // namespace
}  // namespace zvtest
