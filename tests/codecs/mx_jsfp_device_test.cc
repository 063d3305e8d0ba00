// Roll invoices end to end against the emulated device and signing key: issued (FPKJ), queried
// (FPCX) and verified (FPQMYQ) from the record the device stored.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "codecs/mx_jsfp.h"
#include "support/device_fixture.h"
#include "support/emu_key_helpers.h"
#include "support/invoice_requests.h"
#include "support/request_helpers.h"

namespace zvtest {
namespace {

const char kHead[] = "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n";
const char kRollFpdm[] = "011002500411";  // the roll stock of the emulated device
const char kVerified[] = "OpenUsbkey 0\nVerifySign 0\nCloseUsbkey 0\n";

std::string Element(const std::string& name, const std::string& text) {
  return text.empty() ? "<" + name + "/>" : "<" + name + ">" + text + "</" + name + ">";
}

// A roll invoice of one line: 100.00 with tax at 3%; negative when red, reversing blueFphm.
std::string RollFields(const std::string& fphm, bool red, const std::string& blueFphm = "") {
  const std::string minus = red ? "-" : "";
  std::string xml = Element("fpdm", kRollFpdm) + Element("fphm", fphm) + Element("cpyqybs", "") +
                    Element("kplx", red ? "1" : "0") + Element("ptlx", "") + Element("ptxh", "") +
                    Element("tspz", "") + Element("xhdwsbh", "91110108MA01ZV0X9K") +
                    Element("xhdwmc", "北京仿真测试科技有限公司") +
                    Element("xhdwdzdh", "北京市海淀区 010-1") + Element("xhdwyhzh", "工行 6222") +
                    Element("ghdwsbh", "") + Element("ghdwmc", "个人") + Element("ghdwdzdh", "") +
                    Element("ghdwyhzh", "") + Element("bmbbbh", "33.0") + Element("fppy", "JP01");
  xml += "<fyxm count=\"1\"><group xh=\"1\">" + Element("fphxz", "0") + Element("spmc", "餐费") +
         Element("spsm", "") + Element("ggxh", "") + Element("dw", "") +
         Element("spsl", minus + "1") + Element("dj", "97.09") + Element("je", minus + "97.09") +
         Element("sl", "0.03") + Element("se", minus + "2.91") + Element("hsbz", "1") +
         Element("hsdj", "100") + Element("hsje", minus + "100") +
         Element("spbm", "3070401000000000000") + Element("zxbm", "") + Element("yhzcbs", "0") +
         Element("slbs", "") + Element("zzstsgl", "") + "</group></fyxm>";
  xml += "<qtxm count=\"1\"><group xh=\"1\">" + Element("sl", "0.03") +
         Element("je", minus + "97.09") + Element("se", minus + "2.91") + "</group></qtxm>";
  xml += Element("zhsl", "0.03") + Element("hjje", minus + "97.09") +
         Element("hjse", minus + "2.91") + Element("jshj", minus + "100.00") + Element("bz", "") +
         Element("skr", "收款人") + Element("fhr", "") + Element("kpr", "开票人") +
         Element("jmbbh", "") + Element("zyspmc", "") + Element("spsm", "") + Element("qdbz", "0") +
         Element("ssyf", "202612") + Element("kpjh", "0") + Element("tzdbh", "") +
         Element("yfpdm", red ? kRollFpdm : "") + Element("yfphm", blueFphm) + Element("qmcs", "");
  return xml;
}

std::string FpkjRoll(const std::string& fields) {
  return std::string(kHead) +
         "<business id=\"FPKJ\"><body><input><sksbbh>661234567890</sksbbh><sksbkl>88888888"
         "</sksbkl><certpwd>12345678</certpwd><qmfs>0</qmfs><fplxdm>025</fplxdm>" +
         fields + "</input></body></business>";
}

std::string FpcxRoll(const std::string& fphm) {
  return std::string(kHead) +
         "<business id=\"FPCX\"><body><input><nsrsbh>91110108MA01ZV0X9K</nsrsbh><sksbbh>"
         "661234567890</sksbbh><sksbkl>88888888</sksbkl><fplxdm>025</fplxdm><cxfs>0</cxfs>"
         "<cxtj>" +
         std::string(kRollFpdm) + fphm + fphm +
         "</cxtj><cxlx>0</cxlx></input>"
         "</body></business>";
}

// The stored record read with the roll codec: the device's skm and the stored signature.
std::unique_ptr<zv::ZV_MxJsfp> ReadStored(const std::string& fphm) {
  const std::string record = StoredInvoiceRecord("025", kRollFpdm, fphm);
  auto codec = std::make_unique<zv::ZV_MxJsfp>();
  codec->CodeDigits = 12;
  codec->NumberDigits = 8;
  EXPECT_EQ(codec->ParseDeviceInvoice(record.c_str()), 0) << record;
  return codec;
}

// The issuing answer for the invoice the device now holds as `stored`.
std::string IssuedRoll(const std::string& fphm, const zv::ZV_MxJsfp& stored) {
  return HandlerResponse("FPKJ", "发票开具",
                         std::string("<fplxdm>025</fplxdm>\n<fpdm>") + kRollFpdm + "</fpdm>\n<fphm>" + fphm +
                             "</fphm>\n<kprq>20261215</kprq>\n<skm>" + stored.skm + "</skm>\n<qmz>" +
                             stored.qmz + "</qmz>\n" + SuccessTail());
}

class JsfpDeviceTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    ASSERT_TRUE(zv::test::BindEmulatedKey());
    ASSERT_TRUE(key.Ready());
    key.Reset();
  }

  zv::test::EmuKeyControl key;
};

TEST_F(JsfpDeviceTest, IssuesQueriesAndVerifiesABlueAndARedRollInvoice) {
  for (const auto& [fphm, red] : {std::pair<const char*, bool>{"00000001", false},
                                  std::pair<const char*, bool>{"00000002", true}}) {
    SCOPED_TRACE(fphm);
    const std::string issued = zv::test::Call(FpkjRoll(RollFields(fphm, red, "00000001")));
    auto stored = ReadStored(fphm);
    ASSERT_EQ(stored->skm.size(), 20u);
    ASSERT_FALSE(stored->qmz.empty());
    EXPECT_EQ(issued, IssuedRoll(fphm, *stored));
    EXPECT_EQ(stored->fppy, "JP01");
    EXPECT_EQ(stored->jshj, red ? "-100.00" : "100.00");
    EXPECT_EQ(stored->yfphm, red ? "00000001" : "");

    const std::string queried = zv::test::Call(FpcxRoll(fphm));
    stored->Xh = 1;
    std::string group;
    ASSERT_EQ(stored->BuildGroupXml(group), 0);
    EXPECT_EQ(queried, std::string(kHead) +
                           "<business comment=\"发票查询\" id=\"FPCX\">\n<body>\n<output>\n"
                           "<fplxdm>025</fplxdm>\n" +
                           SuccessTail() + "<fpxx count=\"1\">\n" + group +
                           "</fpxx>\n</output>\n</body>\n</business>\n");
    EXPECT_NE(queried.find(std::string("<hjje>") + (red ? "-" : "") + "97.09</hjje>"),
              std::string::npos)
        << queried;
    EXPECT_NE(queried.find("<spmc>餐费</spmc>"), std::string::npos);

    // The signature made at issuing verifies against the text rebuilt from the stored record.
    FpqmyqFields verify;
    verify.fplxdm = "025";
    verify.fpdm = kRollFpdm;
    verify.fphm = fphm;
    verify.czlx = "1";
    key.Reset();
    EXPECT_EQ(zv::test::Call(FpqmyqRequest(verify)),
              HandlerResponse("FPQMYQ", "发票签名验签",
                              "<qmz>" + stored->qmz + "</qmz>\n" + SuccessTail()));
    EXPECT_EQ(key.Journal(), kVerified);
  }
}

std::string VoidRoll(const std::string& fphm, const std::string& hjje) {
  return std::string(kHead) +
         "<business id=\"FPZF\"><body><input><nsrsbh>91110108MA01ZV0X9K</nsrsbh><sksbbh>"
         "661234567890</sksbbh><sksbkl>88888888</sksbkl><fplxdm>025</fplxdm><zflx>1</zflx>"
         "<fpdm>" +
         std::string(kRollFpdm) + "</fpdm><fphm>" + fphm + "</fphm><hjje>" + hjje +
         "</hjje><zfr>张三</zfr></input></body></business>";
}

TEST_F(JsfpDeviceTest, VoidedAndRedRollInvoicesCountUnderTheirRate) {
  key.Reset();
  for (const char* fphm : {"00000001", "00000002"}) {
    ASSERT_NE(zv::test::Call(FpkjRoll(RollFields(fphm, false))).find("<returncode>0<"),
              std::string::npos);
  }
  ASSERT_NE(
      zv::test::Call(FpkjRoll(RollFields("00000003", true, "00000001"))).find("<returncode>0<"),
      std::string::npos);

  // The void compares the amount without tax of the stored record.
  EXPECT_NE(zv::test::Call(VoidRoll("00000002", "100.00")).find("<returncode>0200000E<"),
            std::string::npos);
  EXPECT_EQ(zv::test::Call(VoidRoll("00000002", "97.09")),
            HandlerResponse("FPZF", "发票作废",
                            std::string("<fplxdm>025</fplxdm>\n<fpdm>") + kRollFpdm +
                                "</fpdm>\n<fphm>00000002</fphm>\n<zfrq>20261215</zfrq>\n" +
                                SuccessTail()));
  EXPECT_EQ(ReadStored("00000002")->KplxValue, 3);

  EXPECT_EQ(zv::test::Call(std::string(kHead) +
                           "<business id=\"SLTJXX\"><body><input><nsrsbh>91110108MA01ZV0X9K"
                           "</nsrsbh><sksbbh>661234567890</sksbbh><sksbkl>88888888</sksbkl>"
                           "<fplxdm>025</fplxdm><tjyf>202612</tjyf></input></body></business>"),
            HandlerResponse("SLTJXX", "税率统计信息",
                            "<fplxdm>025</fplxdm>\n<tjyf>202612</tjyf>\n<tjxx count=\"1\">\n"
                            "<group xh=\"1\">\n<sl>3%</sl>\n<zsfpljje>97.09</zsfpljje>\n"
                            "<zsfpljse>2.91</zsfpljse>\n<zffpljje>97.09</zffpljje>\n"
                            "<zffpljse>2.91</zffpljse>\n<fsfpljje>-97.09</fsfpljje>\n"
                            "<fsfpljse>-2.91</fsfpljse>\n<fffpljje>0.00</fffpljje>\n"
                            "<fffpljse>0.00</fffpljse>\n</group>\n</tjxx>\n" +
                                SuccessTail()));
}

// A roll invoice of refined oil: tspz 08 and its line's quantity in litres.
std::string OilRollFields(const std::string& spsl) {
  std::string xml = RollFields("00000001", false);
  xml.replace(xml.find("<tspz/>"), 7, "<tspz>08</tspz>");
  xml.replace(xml.find("<dw/>"), 5, "<dw>升</dw>");
  xml.replace(xml.find("<spsl>1</spsl>"), 14, "<spsl>" + spsl + "</spsl>");
  return xml;
}

// A sign in front is part of the quantity: "+5" litres is one entry of the block that follows
// jshj, after the marker 001b at 286. A quantity that atoi counts but that cannot be read
// exactly is refused before the device is opened.
TEST_F(JsfpDeviceTest, RefinedOilQuantityIsReadWithItsSignOrRefused) {
  const std::string issued = zv::test::Call(FpkjRoll(OilRollFields("+5")));
  EXPECT_EQ(Journal(), "ZV_OpenApp\nZV_GetClock\nZV_CheckPIN\nZV_ReadManageData\nZV_SelectInvoType\n"
                       "ZV_MakeoutInvo\nZV_SignInvo\nZV_CloseApp\n");
  EXPECT_EQ(issued, IssuedRoll("00000001", *ReadStored("00000001")));
  const std::string record = StoredInvoiceRecord("025", kRollFpdm, "00000001");
  ASSERT_GT(record.size(), 412u);
  EXPECT_EQ(record.substr(286, 4), "001b");
  EXPECT_EQ(record.substr(344, 68),
            "0101" "333037303430313030303030303030303030302020202020" "000000000007a120");

  for (const std::string& spsl :
       {std::string("1e3"), std::string("1,5"), std::string("5 L"), std::string(101, '9')}) {
    SCOPED_TRACE(spsl);
    emu().ClearJournal();
    key.Reset();
    EXPECT_EQ(zv::test::Call(FpkjRoll(OilRollFields(spsl))),
              HandlerResponse("FPKJ", "发票开具",
                              FailureTail("02000019", "成品油发票数量不能为负或为空")));
    EXPECT_EQ(Journal(), "");
    EXPECT_EQ(key.Journal(), "");
  }
}

}  // namespace
}  // namespace zvtest
