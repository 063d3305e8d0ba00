// SKSBXXCX end to end on a device whose qualification text gives every value its own non-zero
// characters, and whose enterprise type and machine number are not zero either, so that a value
// cut from the wrong place of management data item 1 or 2 shows in the answer.
#include <gtest/gtest.h>

#include <string>

#include "support/device_fixture.h"
#include "support/handler_responses.h"
#include "support/request_helpers.h"

namespace zvtest {
namespace {

// tdqy 11, ncpqy 22, dxqy 33, xgmkjzpbs 44, esjdcbz 55, cpybs 66, cpybsyxq, cpybmdbs 77,
// cpybmdbsyxq, xtqy 88: 48 characters, no two neighbouring values alike.
const char kQualification[] = "qualification = 112233445566202507012028063077202508022029073188";

class SksbxxcxQualificationAnswerTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    std::string profile = emu().DefaultProfile();
    Replace(profile, "qualification = 000000000001202506012027123100000000000000000000", kQualification);
    Replace(profile, "taxpayer.qylx = 00", "taxpayer.qylx = 09");
    Replace(profile, "taxpayer.kpjh = 0", "taxpayer.kpjh = 300");
    ASSERT_EQ(emu().LoadProfile(profile.c_str()), 0);
    emu().SetEmuClock(kClock);
    emu().ClearJournal();
  }

  static void Replace(std::string& profile, const std::string& line, const std::string& by) {
    const size_t at = profile.find(line);
    ASSERT_NE(at, std::string::npos) << line;
    profile.replace(at, line.size(), by);
  }
};

TEST_F(SksbxxcxQualificationAnswerTest, EveryValueComesFromItsOwnPlace) {
  const std::string want =
      "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n"
      "<business comment=\"税控设备信息查询\" id=\"SKSBXXCX\">\n<body>\n<output>\n"
      "<sksbbh>661234567890</sksbbh>\n"
      "<nsrsbh>91110108MA01ZV0X9K</nsrsbh>\n"
      "<nsrmc>北京仿真测试科技有限公司</nsrmc>\n"
      "<swjgdm>11101080000</swjgdm>\n"
      "<swjgmc>国家税务总局北京市海淀区税务局</swjgmc>\n"
      "<fplxdm>004005006007025026</fplxdm>\n"
      "<dqsz>20261215093000</dqsz>\n"
      "<djsj>20250601100000</djsj>\n"
      "<bbh>01000020250601</bbh>\n"
      "<kpjh>300</kpjh>\n"
      "<qylx>09</qylx>\n"
      "<djxh>10111101000012345678</djxh>\n"
      "<kpbz>01</kpbz>\n"
      "<tdqy>11</tdqy>\n"
      "<ncpqy>22</ncpqy>\n"
      "<dxqy>33</dxqy>\n"
      "<xgmkjzpbs>44</xgmkjzpbs>\n"
      "<esjdcbz>55</esjdcbz>\n"
      "<cpybs>66</cpybs>\n"
      "<cpybsyxq>2025070120280630</cpybsyxq>\n"
      "<cpybmdbs>77</cpybmdbs>\n"
      "<cpybmdbsyxq>2025080220290731</cpybmdbsyxq>\n"
      "<xtqy>88</xtqy>\n"
      "<hydm/>\n"
      "<hymc/>\n"
      "<returncode>0</returncode>\n"
      "<returnmsg>成功</returnmsg>\n"
      "</output>\n</body>\n</business>\n";
  EXPECT_EQ(zv::test::Call(HandlerRequest("SKSBXXCX", "<sksbkl>88888888</sksbkl>")), want);
}

}  // namespace
}  // namespace zvtest
