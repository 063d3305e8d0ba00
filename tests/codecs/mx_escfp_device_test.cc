// Used-car invoices end to end against the emulated device and signing key: issued (FPKJ),
// queried (FPCX) and verified (FPQMYQ), the answers compared with what the device stored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/device_fixture.h"
#include "support/emu_key_helpers.h"
#include "support/invoice_requests.h"
#include "support/request_helpers.h"

namespace zvtest {
namespace {

const char kHead[] = "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n";
const char kFpdm[] = "011002500611";  // the used-car stock of the emulated device
constexpr size_t kQmzLengthAt = 282;
constexpr size_t kSkmChars = 20;

std::string Element(const std::string& name, const std::string& text) {
  return text.empty() ? "<" + name + "/>" : "<" + name + ">" + text + "</" + name + ">";
}

// The invoice's fields in the order the used-car codec reads them; the seller's tax number is
// the dealer's (kpflx 1), which is the device's taxpayer.
std::string UsedCarFields(const std::string& fphm, bool red) {
  const std::vector<std::pair<const char*, std::string>> fields = {
      {"fpdm", kFpdm},
      {"fphm", fphm},
      {"kplx", red ? "1" : "0"},
      {"gfmc", "上海购车人"},
      {"gfdm", "310101198001010011"},
      {"kpflx", "1"},
      {"xfmc", "张三"},
      {"xfdm", "110101199001011234"},
      {"cpzh", "京A12345"},
      {"cllx", "轿车"},
      {"clsbh", "LSVAM4187C2184851"},
      {"cpxh", "大众牌SVW7180"},
      {"jypmdwmc", "北京仿真测试科技有限公司"},
      {"jypmdwsbh", "91110108MA01ZV0X9K"},
      {"cjhj", red ? "-56000.00" : "56000.00"},
      {"hjse", "0"},
      {"kpr", "李四"},
      {"zzsbz", "ZZ9"},
      {"yfpdm", red ? kFpdm : ""},
      {"yfphm", red ? "00000001" : ""},
  };
  std::string xml;
  for (const auto& field : fields) xml += Element(field.first, field.second);
  return xml;
}

std::string IssueRequest(const std::string& fphm, bool red) {
  return std::string(kHead) + "<business id=\"FPKJ\"><body><input><sksbbh>661234567890</sksbbh>" +
         "<sksbkl>88888888</sksbkl><certpwd>12345678</certpwd><qmfs>0</qmfs>" +
         "<fplxdm>006</fplxdm>" + UsedCarFields(fphm, red) + "</input></body></business>";
}

std::string QueryRequest(const std::string& first, const std::string& last) {
  return std::string(kHead) +
         "<business id=\"FPCX\"><body><input><nsrsbh>91110108MA01ZV0X9K</nsrsbh>"
         "<sksbbh>661234567890</sksbbh><sksbkl>88888888</sksbkl><fplxdm>006</fplxdm>"
         "<cxfs>0</cxfs><cxtj>" + std::string(kFpdm) + first + last +
         "</cxtj><cxlx>0</cxlx></input></body></business>";
}

// The signature and the tax-control code in front of it, at the end of the stored record.
StoredTrailer UsedCarTrailer(const std::string& record) {
  StoredTrailer trailer;
  if (record.size() < kQmzLengthAt + 4) return trailer;
  const size_t qmzLength = std::strtoul(record.substr(kQmzLengthAt, 4).c_str(), nullptr, 16);
  if (record.size() < qmzLength + kSkmChars) return trailer;
  trailer.skm = record.substr(record.size() - qmzLength - kSkmChars, kSkmChars);
  trailer.qmz = record.substr(record.size() - qmzLength);
  return trailer;
}

// The group of an issued invoice, with the request's fields and the device's own.
std::string Group(int xh, const std::string& fphm, bool red, const StoredTrailer& stored) {
  return "<group xh=\"" + std::to_string(xh) + "\">\n<fpdm>" + kFpdm + "</fpdm>\n<fphm>" + fphm +
         "</fphm>\n<fpzt>" + (red ? "1" : "0") +
         "</fpzt>\n<ptlx/>\n<ptxh/>\n<scbz>0</scbz>\n<kprq>20261215</kprq>\n<kpsj>093000</kpsj>\n"
         "<sksbbh>661234567890</sksbbh>\n<skm>" + stored.skm +
         "</skm>\n<gfmc>上海购车人</gfmc>\n<gfdm>310101198001010011</gfdm>\n<gfdz/>\n<gfdh/>\n"
         "<kpflx>1</kpflx>\n<xfmc>张三</xfmc>\n<xfdm>110101199001011234</xfdm>\n<xfdz/>\n<xfdh/>\n"
         "<cpzh>京A12345</cpzh>\n<djzh/>\n<cllx>轿车</cllx>\n<clsbh>LSVAM4187C2184851</clsbh>\n"
         "<cpxh>大众牌SVW7180</cpxh>\n<zrdclglsmc/>\n<jypmdwmc>北京仿真测试科技有限公司</jypmdwmc>\n"
         "<jypmdwdz/>\n<jypmdwsbh>91110108MA01ZV0X9K</jypmdwsbh>\n<jypmdwyhzh/>\n<jypmdwdh/>\n"
         "<escscmc/>\n<escscdz/>\n<escscsbh/>\n<escscyhzh/>\n<escscdh/>\n<cjhj>" +
         (red ? "-56000.00" : "56000.00") +
         "</cjhj>\n<hjse>0.00</hjse>\n<kpr>李四</kpr>\n<bz/>\n<cgswspzhm/>\n<kpbs/>\n"
         "<zzsbz>ZZ9</zzsbz>\n<ykfpdm/>\n<ykfphm/>\n<ykpxse/>\n<ykpsl/>\n<ykpse/>\n<kjwspzbs/>\n"
         "<zzswspzhm/>\n<wspzxse/>\n<wspzsl/>\n<wspzse/>\n<bmbbbh/>\n<spbm/>\n<zxbm/>\n<yhzcbs/>\n"
         "<slbs/>\n<zzstsgl/>\n" +
         (red ? "<yfpdm>" + std::string(kFpdm) + "</yfpdm>\n<yfphm>00000001</yfphm>\n"
              : "<yfpdm/>\n<yfphm/>\n") +
         "<zfrq/>\n<zfr/>\n<qmcs/>\n<qmz>" + stored.qmz + "</qmz>\n<ykfsje>" +
         (red ? "0.00" : "56000.00") + "</ykfsje>\n</group>\n";
}

class MxEscfpDeviceTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    ASSERT_TRUE(zv::test::BindEmulatedKey());
    ASSERT_TRUE(key.Ready());
    key.Reset();
  }

  StoredTrailer Stored(const std::string& fphm) {
    return UsedCarTrailer(StoredInvoiceRecord("006", kFpdm, fphm));
  }

  zv::test::EmuKeyControl key;
};

TEST_F(MxEscfpDeviceTest, IssuesQueriesAndVerifiesABlueAndARedInvoice) {
  const std::string blue = zv::test::Call(IssueRequest("00000001", false));
  const StoredTrailer blueStored = Stored("00000001");
  ASSERT_EQ(blueStored.skm.size(), kSkmChars);
  EXPECT_TRUE(zv::test::IsKeySignature(blueStored.qmz)) << blueStored.qmz;
  EXPECT_EQ(blue, HandlerResponse("FPKJ", "发票开具",
                                  "<fplxdm>006</fplxdm>\n<fpdm>" + std::string(kFpdm) +
                                      "</fpdm>\n<fphm>00000001</fphm>\n<kprq>20261215</kprq>\n"
                                      "<skm>" + blueStored.skm + "</skm>\n<qmz>" + blueStored.qmz +
                                      "</qmz>\n" + SuccessTail()));

  const std::string red = zv::test::Call(IssueRequest("00000002", true));
  const StoredTrailer redStored = Stored("00000002");
  EXPECT_NE(red.find("<skm>" + redStored.skm + "</skm>\n<qmz>" + redStored.qmz + "</qmz>\n"),
            std::string::npos)
      << red;
  // The device took it as the reversal of the first: a second one would exceed the original.
  const std::string again = zv::test::Call(IssueRequest("00000003", true));
  EXPECT_NE(again.find("<returncode>00001013</returncode>"), std::string::npos) << again;

  const std::string listed = zv::test::Call(QueryRequest("00000001", "00000003"));
  EXPECT_EQ(listed, HandlerResponse("FPCX", "发票查询",
                                    "<fplxdm>006</fplxdm>\n" + SuccessTail() +
                                        "<fpxx count=\"2\">\n" +
                                        Group(1, "00000001", false, blueStored) +
                                        Group(2, "00000002", true, redStored) + "</fpxx>\n"));

  for (const char* fphm : {"00000001", "00000002"}) {
    SCOPED_TRACE(fphm);
    FpqmyqFields fields;
    fields.fplxdm = "006";
    fields.fpdm = kFpdm;
    fields.fphm = fphm;
    fields.czlx = "1";
    key.Reset();
    EXPECT_EQ(zv::test::Call(FpqmyqRequest(fields)),
              HandlerResponse("FPQMYQ", "发票签名验签",
                              "<qmz>" + Stored(fphm).qmz + "</qmz>\n" + SuccessTail()));
    EXPECT_EQ(key.Journal(), "OpenUsbkey 0\nVerifySign 0\nCloseUsbkey 0\n");
  }
}

std::string Request(const std::string& code, const std::string& fields) {
  return std::string(kHead) + "<business id=\"" + code + "\"><body><input>" + fields +
         "</input></body></business>";
}

const char kDevice[] =
    "<nsrsbh>91110108MA01ZV0X9K</nsrsbh><sksbbh>661234567890</sksbbh><sksbkl>88888888</sksbkl>"
    "<fplxdm>006</fplxdm>";

// The void checks and the void data take the vehicle price, which the codec keeps as the
// invoice's amount; the month's per-rate totals have nothing to count for this type.
TEST_F(MxEscfpDeviceTest, VoidsAnIssuedInvoiceByItsPriceAndTotalsNothing) {
  ASSERT_NE(zv::test::Call(IssueRequest("00000001", false)).find("<returncode>0</returncode>"),
            std::string::npos);
  const std::string voidFields = std::string(kDevice) + "<zflx>1</zflx><fpdm>" + kFpdm +
                                 "</fpdm><fphm>00000001</fphm><hjje>%s</hjje><zfr>王五</zfr>";
  auto withAmount = [&](const std::string& amount) {
    std::string fields = voidFields;
    return fields.replace(fields.find("%s"), 2, amount);
  };
  EXPECT_EQ(zv::test::Call(Request("FPZF", withAmount("1120"))),
            HandlerResponse("FPZF", "发票作废",
                            FailureTail("0200000E", "作废金额不等于原发票金额")));
  EXPECT_EQ(zv::test::Call(Request("FPZF", withAmount("56000"))),
            HandlerResponse("FPZF", "发票作废",
                            "<fplxdm>006</fplxdm>\n<fpdm>" + std::string(kFpdm) +
                                "</fpdm>\n<fphm>00000001</fphm>\n<zfrq>20261215</zfrq>\n" +
                                SuccessTail()));
  const std::string listed = zv::test::Call(QueryRequest("00000001", "00000001"));
  EXPECT_NE(listed.find("<fpzt>3</fpzt>"), std::string::npos) << listed;
  EXPECT_NE(listed.find("<zfrq>20261215</zfrq>\n<zfr>王五</zfr>"), std::string::npos) << listed;

  EXPECT_EQ(zv::test::Call(Request("SLTJXX", std::string(kDevice) + "<tjyf>202612</tjyf>")),
            HandlerResponse("SLTJXX", "税率统计信息",
                            "<fplxdm>006</fplxdm>\n<tjyf>202612</tjyf>\n<tjxx count=\"0\"/>\n" +
                                SuccessTail()));
}

}  // namespace
}  // namespace zvtest
