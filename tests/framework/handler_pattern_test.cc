// The pattern every handler shares, through handlers that only this test binary registers: the
// reading of fields in request order, the field rules and shared validators, the response
// skeleton and the return code.
#include <gtest/gtest.h>

#include <string>

#include "framework/field_rules.h"
#include "framework/function_registry.h"
#include "framework/response_writer.h"
#include "framework/zv_function.h"
#include "device/device_api.h"
#include "support/device_fixture.h"
#include "support/request_helpers.h"

namespace zv {
namespace {

enum class Rules { kCommon, kDeviceAndPin, kTaxNoAndDevice };

// Echoes the fields it read, so a test sees what the reading found.
template <Rules kRules>
class EchoHandler : public ZV_Function {
 public:
  EchoHandler() { SetSuccess(); }
  int64_t ParseInput(XmlDocument& doc) override {
    ReadInputFields(doc, {{"nsrsbh", &nsrsbh}, {"sksbbh", &sksbbh}, {"sksbkl", &sksbkl}, {"fplxdm", &fplxdm}});
    return 0;
  }
  int64_t Validate() override {
    switch (kRules) {
      case Rules::kCommon: return ValidateCommonFields(nsrsbh, sksbbh, sksbkl, fplxdm);
      case Rules::kDeviceAndPin: return ValidateDeviceAndPin(sksbbh, sksbkl);
      case Rules::kTaxNoAndDevice: return ValidateTaxNoAndDevice(nsrsbh, sksbbh);
    }
    return 0;
  }
  int64_t Execute() override { return 0; }
  void BuildOutput(ResponseWriter& out) override {
    if (ErrorCode == 0) {
      out.Add("nsrsbh", nsrsbh);
      out.Add("sksbbh", sksbbh);
      out.Add("sksbkl", sksbkl);
      out.Add("fplxdm", fplxdm);
    }
  }
  std::string nsrsbh, sksbbh, sksbkl, fplxdm;
};

// Takes the four opening steps of Execute in their usual order, then closes.
class OpeningHandler : public EchoHandler<Rules::kCommon> {
 public:
  int64_t Execute() override {
    if (OpenAndCheckPin(sksbkl.c_str(), false) != 0) return ErrorCode;
    if (CompareDeviceNumber(sksbbh) != 0) return ErrorCode;
    if (CompareTaxNumber(nsrsbh) != 0) return ErrorCode;
    if (SelectInvoiceType(fplxdm) != 0) return ErrorCode;
    DeviceLibrary().CloseApp();
    return 0;
  }
};

template <class T>
ZV_Function* Make() {
  return new T();
}

const HandlerEntry kTestHandlers[] = {
    {"TESTCOMMON", &Make<EchoHandler<Rules::kCommon>>, "公共校验"},
    {"TESTDEVPIN", &Make<EchoHandler<Rules::kDeviceAndPin>>, "盘号口令"},
    {"TESTTAXDEV", &Make<EchoHandler<Rules::kTaxNoAndDevice>>, "税号盘号"},
    {"TESTOPEN", &Make<OpeningHandler>, "打开比对"},
};

class HandlerPatternTest : public ::testing::Test {
 protected:
  void SetUp() override { SetTestHandlers(kTestHandlers, 4); }
  void TearDown() override { SetTestHandlers(nullptr, 0); }
};

const char kHead[] = "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n";
const std::string kGoodNsrsbh = "91110000ABCDEFGH12";
const std::string kGoodSksbbh = "661234567890";

std::string Request(const std::string& code, const std::string& inputs) {
  return std::string(kHead) + "<business id=\"" + code + "\"><body><input>" + inputs + "</input></body></business>";
}

std::string Fields(const std::string& nsrsbh, const std::string& sksbbh, const std::string& sksbkl,
                   const std::string& fplxdm) {
  auto field = [](const char* name, const std::string& v) {
    return v.empty() ? "<" + std::string(name) + "/>" : "<" + std::string(name) + ">" + v + "</" + name + ">";
  };
  return field("nsrsbh", nsrsbh) + field("sksbbh", sksbbh) + field("sksbkl", sksbkl) + field("fplxdm", fplxdm);
}

std::string Success(const std::string& code, const std::string& comment, const std::string& nsrsbh,
                    const std::string& sksbbh, const std::string& sksbkl, const std::string& fplxdm) {
  auto line = [](const char* name, const std::string& v) {
    return (v.empty() ? "<" + std::string(name) + "/>" : "<" + std::string(name) + ">" + v + "</" + name + ">") + "\n";
  };
  return std::string(kHead) + "<business comment=\"" + comment + "\" id=\"" + code + "\">\n<body>\n<output>\n" +
         line("nsrsbh", nsrsbh) + line("sksbbh", sksbbh) + line("sksbkl", sksbkl) + line("fplxdm", fplxdm) +
         "<returncode>0</returncode>\n<returnmsg>成功</returnmsg>\n</output>\n</body>\n</business>\n";
}

std::string Failure(const std::string& code, const std::string& comment, const std::string& returncode,
                    const std::string& message) {
  return std::string(kHead) + "<business comment=\"" + comment + "\" id=\"" + code +
         "\">\n<body>\n<output>\n<returncode>" + returncode + "</returncode>\n<returnmsg>" + message +
         "</returnmsg>\n</output>\n</body>\n</business>\n";
}

TEST_F(HandlerPatternTest, FieldRulesOfTheCommonValidator) {
  const struct {
    const char* name;
    std::string nsrsbh, sksbbh, sksbkl, fplxdm;
    const char* returncode;
    const char* message;
  } cases[] = {
      {"nsrsbh of 14", "91110000ABCDEF", kGoodSksbbh, "88888888", "004", "01000004", "纳税人识别号格式有误"},
      {"nsrsbh of 21", "91110000ABCDEFGH12345", kGoodSksbbh, "88888888", "004", "01000004", "纳税人识别号格式有误"},
      {"nsrsbh with a dash", "91110000-BCDEFGH12", kGoodSksbbh, "88888888", "004", "01000004", "纳税人识别号格式有误"},
      {"sksbbh with a letter", kGoodNsrsbh, "12345678901A", "88888888", "004", "01000008", "税控盘编号格式有误"},
      {"sksbbh of 11", kGoodNsrsbh, "12345678901", "88888888", "004", "01000008", "税控盘编号格式有误"},
      {"sksbkl empty", kGoodNsrsbh, kGoodSksbbh, "", "004", "01000001", "税控设备口令长度错误"},
      {"sksbkl of 9", kGoodNsrsbh, kGoodSksbbh, "123456789", "004", "01000001", "税控设备口令长度错误"},
      {"fplxdm of 2", kGoodNsrsbh, kGoodSksbbh, "88888888", "04", "01000005", "发票类型格式有误"},
      {"fplxdm of 4", kGoodNsrsbh, kGoodSksbbh, "88888888", "0041", "01000005", "发票类型格式有误"},
      {"fplxdm with a letter", kGoodNsrsbh, kGoodSksbbh, "88888888", "0a4", "01000005", "发票类型格式有误"},
      {"the first failing rule decides", "91110000ABCDEF", "1", "", "x", "01000004", "纳税人识别号格式有误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(test::Call(Request("TESTCOMMON", Fields(c.nsrsbh, c.sksbbh, c.sksbkl, c.fplxdm))),
              Failure("TESTCOMMON", "公共校验", c.returncode, c.message));
  }
}

TEST_F(HandlerPatternTest, AcceptedEdgesOfTheFieldRules) {
  const struct {
    const char* name;
    std::string nsrsbh, sksbkl, fplxdm;
  } cases[] = {
      {"nsrsbh of 15, PIN of 1", "91110000ABCDEFG", "1", "026"},
      {"nsrsbh of 20, PIN of 8, negative type", "91110000ABCDEFGH1234", "12345678", "-004"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(test::Call(Request("TESTCOMMON", Fields(c.nsrsbh, kGoodSksbbh, c.sksbkl, c.fplxdm))),
              Success("TESTCOMMON", "公共校验", c.nsrsbh, kGoodSksbbh, c.sksbkl, c.fplxdm));
  }
}

TEST_F(HandlerPatternTest, EachSharedValidatorChecksOnlyItsRules) {
  // A bad type and PIN pass the tax-number validator; a bad tax number passes the device one.
  EXPECT_EQ(test::Call(Request("TESTTAXDEV", Fields(kGoodNsrsbh, kGoodSksbbh, "", "x"))),
            Success("TESTTAXDEV", "税号盘号", kGoodNsrsbh, kGoodSksbbh, "", "x"));
  EXPECT_EQ(test::Call(Request("TESTTAXDEV", Fields(kGoodNsrsbh, "1", "", ""))),
            Failure("TESTTAXDEV", "税号盘号", "01000008", "税控盘编号格式有误"));
  EXPECT_EQ(test::Call(Request("TESTDEVPIN", Fields("bad", kGoodSksbbh, "1", "x"))),
            Success("TESTDEVPIN", "盘号口令", "bad", kGoodSksbbh, "1", "x"));
  EXPECT_EQ(test::Call(Request("TESTDEVPIN", Fields("bad", kGoodSksbbh, "", "x"))),
            Failure("TESTDEVPIN", "盘号口令", "01000001", "税控设备口令长度错误"));
}

TEST_F(HandlerPatternTest, FieldsAreReadInRequestOrder) {
  const std::string sksbkl = "<sksbkl>1</sksbkl>";
  const std::string nsr = "<nsrsbh>" + kGoodNsrsbh + "</nsrsbh>";
  const std::string sks = "<sksbbh>" + kGoodSksbbh + "</sksbbh>";
  // sksbbh before nsrsbh: the search for it starts after nsrsbh and does not see it.
  EXPECT_EQ(test::Call(Request("TESTDEVPIN", sks + nsr + sksbkl)),
            Failure("TESTDEVPIN", "盘号口令", "01000008", "税控盘编号格式有误"));
  // A field given twice: the first after the field found last is taken.
  EXPECT_EQ(test::Call(Request("TESTDEVPIN", nsr + sks + "<sksbkl>2</sksbkl>" + sksbkl + "<other/>")),
            Success("TESTDEVPIN", "盘号口令", kGoodNsrsbh, kGoodSksbbh, "2", ""));
  // Unread elements may stand between the fields.
  EXPECT_EQ(test::Call(Request("TESTDEVPIN", "<x/>" + nsr + "<y>1</y>" + sks + "<z/>" + sksbkl)),
            Success("TESTDEVPIN", "盘号口令", kGoodNsrsbh, kGoodSksbbh, "1", ""));
}

TEST_F(HandlerPatternTest, InputWithoutBodyIsReadTheSameWay) {
  const std::string xml = std::string(kHead) + "<business id=\"testdevpin\"><input><sksbbh>" + kGoodSksbbh +
                          "</sksbbh><sksbkl>1</sksbkl></input></business>";
  EXPECT_EQ(test::Call(xml), Success("TESTDEVPIN", "盘号口令", "", kGoodSksbbh, "1", ""));
}

class OpeningStepsTest : public zvtest::DeviceFixture {
 protected:
  void SetUp() override {
    zvtest::DeviceFixture::SetUp();
    SetTestHandlers(kTestHandlers, 4);
  }
  void TearDown() override { SetTestHandlers(nullptr, 0); }
};

TEST_F(OpeningStepsTest, DeviceAndTaxNumbersMustEqualTheDevicesByteForByte) {
  const std::string nsrsbh = kNsrsbh, sksbbh = kSksbbh;
  const std::string lowerNsrsbh = "91110108ma01zv0x9k";
  // The device number compares first; a longer or differently cased text is a different number.
  EXPECT_EQ(test::Call(Request("TESTOPEN", Fields(nsrsbh, "661234567891", kPin, "004"))),
            Failure("TESTOPEN", "打开比对", "01000006", "输入盘号与当前盘号不一致"));
  EXPECT_EQ(test::Call(Request("TESTOPEN", Fields("91110108MA01ZV0X9", "661234567891", kPin, "004"))),
            Failure("TESTOPEN", "打开比对", "01000006", "输入盘号与当前盘号不一致"));
  EXPECT_EQ(test::Call(Request("TESTOPEN", Fields(lowerNsrsbh, sksbbh, kPin, "004"))),
            Failure("TESTOPEN", "打开比对", "01000007", "输入税号与当前税号不一致"));
  EXPECT_EQ(test::Call(Request("TESTOPEN", Fields(nsrsbh + "1", sksbbh, kPin, "004"))),
            Failure("TESTOPEN", "打开比对", "01000007", "输入税号与当前税号不一致"));
  emu().ClearJournal();
  EXPECT_EQ(test::Call(Request("TESTOPEN", Fields(nsrsbh, sksbbh, kPin, "004"))),
            Success("TESTOPEN", "打开比对", nsrsbh, sksbbh, kPin, "004"));
  EXPECT_EQ(Journal(),
            "ZV_OpenApp\nZV_GetClock\nZV_CheckPIN\nZV_ReadManageData\nZV_SelectInvoType\nZV_CloseApp\n");
}

TEST_F(OpeningStepsTest, AFailedComparisonLeavesTheApplicationOpen) {
  test::Call(Request("TESTOPEN", Fields(kNsrsbh, "661234567891", kPin, "004")));
  EXPECT_EQ(Journal(), "ZV_OpenApp\nZV_GetClock\nZV_CheckPIN\nZV_ReadManageData\n");
}

TEST(ReturnCodeTest, LowThirtyTwoBitsAsEightUpperCaseHexDigits) {
  EXPECT_EQ(FormatReturnCode(0), "0");
  EXPECT_EQ(FormatReturnCode(0x1000006), "01000006");
  EXPECT_EQ(FormatReturnCode(0x1013), "00001013");
  EXPECT_EQ(FormatReturnCode(0x2000006), "02000006");
  EXPECT_EQ(FormatReturnCode(0x7FFFFFFF0000ABCDLL), "0000ABCD");
}

}  // namespace
}  // namespace zv
