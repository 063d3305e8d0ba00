// HDBMXXCX end to end: the approval text of the emulated device read as approved refined-oil
// codes (czlx 0) or as its tag-02 data (czlx 1); and the parse of approval texts on their own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/function_registry.h"
#include "handlers/zv_hdbmxxcx.h"
#include "support/device_fixture.h"
#include "support/handler_responses.h"
#include "support/request_helpers.h"

namespace zvtest {
namespace {

const char kComment[] = "核定编码信息查询";

// The refined-oil codes in the order the device numbers them (1 to 21).
const char* const kOilCodes[21] = {
    "1070101010100000000", "1070101010200000000", "1070101010300000000", "1070101010500000000",
    "1070101020100000000", "1070101020200000000", "1070101030100000000", "1070101030200000000",
    "1070101040100000000", "1070101040200000000", "1070101050100000000", "1070101050200000000",
    "1070101060100000000", "1070101070100000000", "1070101070200000000", "1070101010400000000",
    "1070101030400000000", "1070101040300000000", "1070101050300000000", "1070101070300000000",
    "1070101030300000000"};

struct Entry {
  std::string bmdzbs, dyspbm;
};

// An element as the response writes it: an empty text gives an empty element.
std::string Element(const std::string& name, const std::string& text) {
  return text.empty() ? "<" + name + "/>\n" : "<" + name + ">" + text + "</" + name + ">\n";
}

std::string Group(const std::string& lb, const std::string& hdbz, const std::vector<Entry>& entries) {
  std::string text = Element("lb", lb) + Element("hdbz", hdbz);
  if (entries.empty()) return text + "<hdbmdzbsxx count=\"0\"/>\n";
  text += "<hdbmdzbsxx count=\"" + std::to_string(entries.size()) + "\">\n";
  for (size_t i = 0; i < entries.size(); ++i)
    text += "<group xh=\"" + std::to_string(i + 1) + "\">\n" + Element("bmdzbs", entries[i].bmdzbs) +
            Element("dyspbm", entries[i].dyspbm) + "</group>\n";
  return text + "</hdbmdzbsxx>\n";
}

std::string Codes(const std::string& groups) {
  return HandlerResponse("HDBMXXCX", kComment,
                         (groups.empty() ? "<hdbmxx/>\n" : "<hdbmxx>\n" + groups + "</hdbmxx>\n") + SuccessTail());
}

std::string Data(const std::string& sqslhdsj) {
  return HandlerResponse("HDBMXXCX", kComment,
                         Element("sqslhdsj", sqslhdsj) + SuccessTail());
}

std::string Fields(const std::string& czlx) { return CommonFields("") + "<czlx>" + czlx + "</czlx>"; }

std::string Query(const std::string& czlx) { return zv::test::Call(HandlerRequest("HDBMXXCX", Fields(czlx))); }

std::vector<Entry> AllCodes() {
  std::vector<Entry> entries;
  for (int i = 0; i < 21; ++i) entries.push_back({(i < 9 ? "0" : "") + std::to_string(i + 1), kOilCodes[i]});
  return entries;
}

class HdbmxxcxTest : public DeviceFixture {
 protected:
  // Starts the device over with `approval` as the approval text of management data item 2.
  void UseApproval(const std::string& approval) {
    std::string profile = emu().DefaultProfile();
    const size_t at = profile.find("approval = 01FF");
    ASSERT_NE(at, std::string::npos);
    profile.replace(at, 15, "approval = " + approval);
    ASSERT_EQ(emu().LoadProfile(profile.c_str()), 0);
    emu().SetEmuClock(kClock);
    emu().ClearJournal();
  }
};

TEST_F(HdbmxxcxTest, AllCodesApprovedGivesTheTwentyOneCodesInTableOrder) {
  EXPECT_EQ(Query("0"), Codes(Group("01", "02", AllCodes())));
  EXPECT_EQ(Journal(), "ZV_OpenApp\nZV_GetClock\nZV_CheckPIN\nZV_ReadManageData\nZV_ReadManageData\nZV_CloseApp\n");
  EXPECT_EQ(Query("1"), Data(""));
}

TEST_F(HdbmxxcxTest, ApprovalTexts) {
  const struct {
    const char* name;
    const char* approval;
    std::string codes;     // the hdbmxx content for czlx 0
    std::string sqslhdsj;  // for czlx 1
  } cases[] = {
      {"empty", "", Group("", "00", {}), ""},
      {"three listed codes", "010301020A",
       Group("01", "03", {{"01", kOilCodes[0]}, {"02", kOilCodes[1]}, {"10", kOilCodes[9]}}), ""},
      {"none approved", "0100", Group("01", "01", {}), ""},
      {"tag 02 after tag 01", "010301020A0203ABCDEF",
       Group("01", "03", {{"01", kOilCodes[0]}, {"02", kOilCodes[1]}, {"10", kOilCodes[9]}}), "ABCDEF"},
      {"unknown tags stand alone", "05070100", Group("01", "01", {}), ""},
      {"no tag 01", "0201AB", "", "AB"},
      {"numbers without a code", "010400161FFF",
       Group("01", "03", {{"00", ""}, {"22", ""}, {"31", ""}, {"255", ""}}), ""},
      {"each block its own entries", "01010301010C",
       Group("01", "03", {{"03", kOilCodes[2]}}) + Group("01", "03", {{"12", kOilCodes[11]}}), ""},
      {"count beyond the text", "01050102", Group("01", "03", {{"01", kOilCodes[0]}, {"02", kOilCodes[1]}}), ""},
      {"length beyond the text", "0205ABCD", "", "ABCD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UseApproval(c.approval);
    EXPECT_EQ(Query("0"), Codes(c.codes));
    EXPECT_EQ(Query("1"), Data(c.sqslhdsj));
  }
}

TEST_F(HdbmxxcxTest, CzlxIsCheckedBeforeAnyDeviceCallAndReadAsAnInteger) {
  for (const char* czlx : {"2", "-1", "10"}) {
    SCOPED_TRACE(czlx);
    EXPECT_EQ(Query(czlx), HandlerFailure("HDBMXXCX", kComment, "0100002A", "操作类型格式有误"));
  }
  EXPECT_EQ(Journal(), "");
  const std::string codes = Codes(Group("01", "02", AllCodes()));
  EXPECT_EQ(zv::test::Call(HandlerRequest("HDBMXXCX", CommonFields(""))), codes);
  EXPECT_EQ(Query("abc"), codes);
  EXPECT_EQ(Query(" 1x"), Data(""));
}

TEST_F(HdbmxxcxTest, FailuresAnswerNoData) {
  const struct {
    const char* name;
    std::string fields;
    const char* fail;
    const char* returncode;
    const char* message;
  } cases[] = {
      {"nsrsbh with a dash", "<nsrsbh>91110108-A01ZV0X9K</nsrsbh><sksbbh>661234567890</sksbbh><sksbkl>8</sksbkl>",
       nullptr, "01000004", "纳税人识别号格式有误"},
      {"pin of 9", "<nsrsbh>91110108MA01ZV0X9K</nsrsbh><sksbbh>661234567890</sksbbh><sksbkl>123456789</sksbkl>",
       nullptr, "01000001", "税控设备口令长度错误"},
      {"other device", "<nsrsbh>91110108MA01ZV0X9K</nsrsbh><sksbbh>661234567891</sksbbh><sksbkl>88888888</sksbkl>",
       nullptr, "01000006", "输入盘号与当前盘号不一致"},
      {"approval read fails", Fields("0"), "ZV_ReadManageData:2", "0000100C", "获取管理信息时异常 盘错误代码:4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (c.fail) emu().FailNext(c.fail, 4, 0);
    EXPECT_EQ(zv::test::Call(HandlerRequest("HDBMXXCX", c.fields)),
              HandlerFailure("HDBMXXCX", kComment, c.returncode, c.message));
    EXPECT_EQ(Journal().find("ZV_CloseApp"), std::string::npos);
  }
}

// Every cut of an approval text, odd ones included, is read within the text.
TEST(HdbmxxcxParseTest, EveryPrefixOfAnApprovalTextIsReadWithinIt) {
  const std::string text = "0105010216FF0A0203ABCDEF01FF0100090204AB";
  for (size_t n = 0; n <= text.size(); ++n) {
    std::unique_ptr<zv::ZV_Function> base(zv::CreateFunction("HDBMXXCX"));
    auto* handler = static_cast<zv::ZV_Hdbmxxcx*>(base.get());
    const std::string cut = text.substr(0, n);
    handler->ParseApprovalText(cut);
    EXPECT_LE(handler->sqslhdsj.size(), cut.size());
  }
}

}  // namespace
}  // namespace zvtest
