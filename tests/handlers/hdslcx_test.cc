// HDSLCX end to end against the emulated device.
#include <gtest/gtest.h>

#include <string>

#include "support/device_fixture.h"
#include "support/handler_responses.h"
#include "support/request_helpers.h"

namespace zvtest {
namespace {

const char kOpen[] = "ZV_OpenApp\nZV_GetClock\nZV_CheckPIN\nZV_ReadManageData\n";
const char kRates[] = "核定税率查询";

std::string Rate(int xh, const std::string& sl, const std::string& slmc) {
  return "<group xh=\"" + std::to_string(xh) + "\">\n<sl>" + sl + "</sl>\n<hsbz>0</hsbz>\n<slmc>" + slmc +
         "</slmc>\n</group>\n";
}

class HdslcxTest : public DeviceFixture {};

TEST_F(HdslcxTest, AnswersTheRatesOfTheSelectedTypeInRecordOrder) {
  EXPECT_EQ(zv::test::Call(HandlerRequest("HDSLCX", CommonFields("004"))),
            HandlerResponse("HDSLCX", kRates,
                            "<fplxdm>004</fplxdm>\n<hdslxx count=\"3\">\n" + Rate(1, "0.13000", "13%") +
                                Rate(2, "0.09000", "9%") + Rate(3, "0.06000", "6%") + "</hdslxx>\n" +
                                SuccessTail()));
  EXPECT_EQ(Journal(), std::string(kOpen) + "ZV_SelectInvoType\nZV_ReadManageData\nZV_CloseApp\n");
  EXPECT_EQ(zv::test::Call(HandlerRequest("HDSLCX", CommonFields("006"))),
            HandlerResponse("HDSLCX", kRates,
                            "<fplxdm>006</fplxdm>\n<hdslxx count=\"1\">\n" + Rate(1, "0.02000", "2%") +
                                "</hdslxx>\n" + SuccessTail()));
}

TEST_F(HdslcxTest, AnItemWithoutRecordsAnswersAnEmptyList) {
  emu().SetAnswer("ZV_ReadManageData", ReadDeviceItem(emu(), 1, 0).c_str());
  emu().SetAnswer("ZV_ReadManageData", "130400");
  EXPECT_EQ(zv::test::Call(HandlerRequest("HDSLCX", CommonFields("004"))),
            HandlerResponse("HDSLCX", kRates, "<fplxdm>004</fplxdm>\n<hdslxx count=\"0\"/>\n" + SuccessTail()));
}

TEST_F(HdslcxTest, DeviceFailuresStopWithTheirCode) {
  const struct {
    const char* name;
    std::string fplxdm;
    const char* fail;
    const char* returncode;
    const char* message;
  } cases[] = {
      {"type not held", "003", nullptr, "00001027", "选择发票类型时错误 盘错误代码:09D110 盘错误信息:发票类型错误、发票类型不存在"},
      {"selection fails", "004", "ZV_SelectInvoType", "00001027", "选择发票类型时错误 盘错误代码:4"},
      {"rates read fails", "004", "ZV_ReadManageData:19", "0000100C", "获取管理信息时异常 盘错误代码:4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (c.fail) emu().FailNext(c.fail, 4, 0);
    EXPECT_EQ(zv::test::Call(HandlerRequest("HDSLCX", CommonFields(c.fplxdm))),
              HandlerFailure("HDSLCX", kRates, c.returncode, c.message));
    EXPECT_EQ(Journal().find("ZV_CloseApp"), std::string::npos);
  }
}

TEST_F(HdslcxTest, ValidatesTheCommonFieldsInOrder) {
  EXPECT_EQ(zv::test::Call(HandlerRequest("HDSLCX", "<nsrsbh>1</nsrsbh><sksbbh>1</sksbbh><sksbkl></sksbkl>")),
            HandlerFailure("HDSLCX", kRates, "01000004", "纳税人识别号格式有误"));
  EXPECT_EQ(zv::test::Call(HandlerRequest("HDSLCX", CommonFields("0a4"))),
            HandlerFailure("HDSLCX", kRates, "01000005", "发票类型格式有误"));
  EXPECT_EQ(Journal(), "");
}

}  // namespace
}  // namespace zvtest
