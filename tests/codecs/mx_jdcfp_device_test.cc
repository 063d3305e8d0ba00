// Motor-vehicle invoices ("005") on the emulated device and signing key, request by request
// through ZV_OperateDisk: issue, query, verify, void and the month's totals. Responses are
// compared whole; the tax-control code and the signature come from the record the device stored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/device_fixture.h"
#include "support/emu_key_helpers.h"
#include "support/invoice_requests.h"
#include "support/request_helpers.h"

namespace zvtest {
namespace {

const char kHead[] = "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n";
const char kDeviceFields[] =
    "<nsrsbh>91110108MA01ZV0X9K</nsrsbh><sksbbh>661234567890</sksbbh><sksbkl>88888888</sksbkl>";
const char kFpdm[] = "011002500511";  // the device's stock of motor-vehicle invoices
constexpr size_t kSkmLength = 190;
constexpr size_t kQmzLengthAt = 282;

struct MotorInvoice {
  std::string fphm, kplx = "0", jshj = "113000.00", bhsj = "100000.00", zzsse = "13000.00";
  std::string yfpdm, yfphm;
};

MotorInvoice Blue(const std::string& fphm) {
  MotorInvoice v;
  v.fphm = fphm;
  return v;
}

MotorInvoice Red(const MotorInvoice& blue, const std::string& fphm) {
  MotorInvoice v;
  v.fphm = fphm;
  v.kplx = "1";
  v.jshj = "-" + blue.jshj;
  v.bhsj = "-" + blue.bhsj;
  v.zzsse = "-" + blue.zzsse;
  v.yfpdm = kFpdm;
  v.yfphm = blue.fphm;
  return v;
}

std::string In(const std::string& name, const std::string& text) {
  return text.empty() ? "<" + name + "/>" : "<" + name + ">" + text + "</" + name + ">";
}

std::string Out(const std::string& name, const std::string& text) {
  return text.empty() ? "<" + name + "/>\n" : "<" + name + ">" + text + "</" + name + ">\n";
}

std::string Request(const std::string& code, const std::string& fields) {
  return std::string(kHead) + "<business id=\"" + code + "\"><body><input>" + fields +
         "</input></body></business>";
}

std::string IssueRequest(const MotorInvoice& v) {
  return Request("FPKJ",
                 In("sksbbh", "661234567890") + In("sksbkl", "88888888") + In("certpwd", "12345678") +
                     In("qmfs", "0") + In("fplxdm", "005") + In("fpdm", kFpdm) + In("fphm", v.fphm) +
                     In("kplx", v.kplx) + In("ptlx", "") + In("ptxh", "") +
                     In("ghfmc", "上海购方贸易有限公司") + In("sfzhm", "310101199001011234") +
                     In("ghfsbh", "91310000MA1K000002") + In("scqymc", "上汽大众汽车有限公司") +
                     In("cllx", "轿车") + In("cpxh", "大众牌SVW7141") + In("cd", "上海") +
                     In("hgzh", "WBC123456789") + In("jkzmsh", "") + In("sjdh", "SD20261215") +
                     In("fdjhm", "E123456") + In("cjhm", "LSVAA4182E2123456") + In("jshj", v.jshj) +
                     In("xhdwmc", "北京仿真测试科技有限公司") + In("nsrsbh", "91110108MA01ZV0X9K") +
                     In("dh", "010-12345678") + In("zh", "6222000011112222") +
                     In("dz", "北京市海淀区") + In("khyh", "工商银行海淀支行") + In("zzssl", "0.13") +
                     In("zzsse", v.zzsse) + In("bhsj", v.bhsj) + In("wspzhm", "") + In("dw", "辆") +
                     In("xcrs", "5") + In("bmbbbh", "33.0") + In("spbm", "1090301010000000000") +
                     In("zxbm", "") + In("yhzcbs", "0") + In("slbs", "") + In("zzstsgl", "") +
                     In("bz", "备注") + In("kpr", "张三") + In("yfpdm", v.yfpdm) +
                     In("yfphm", v.yfphm) + In("qmcs", ""));
}

std::string QueryRequest(const std::string& first, const std::string& last) {
  return Request("FPCX", std::string(kDeviceFields) + "<fplxdm>005</fplxdm><cxfs>0</cxfs><cxtj>" +
                             kFpdm + first + last + "</cxtj><cxlx>0</cxlx>");
}

std::string VerifyRequest(const std::string& fphm) {
  FpqmyqFields fields;
  fields.fplxdm = "005";
  fields.fpdm = kFpdm;
  fields.fphm = fphm;
  fields.czlx = "1";
  return FpqmyqRequest(fields);
}

// The tax-control code and the signature at the end of the device's record.
StoredTrailer Trailer(const std::string& fphm) {
  const std::string record = StoredInvoiceRecord("005", kFpdm, fphm);
  StoredTrailer trailer;
  if (record.size() < kQmzLengthAt + 4) return trailer;
  const size_t qmzLength = std::strtoul(record.substr(kQmzLengthAt, 4).c_str(), nullptr, 16);
  if (record.size() < qmzLength + kSkmLength) return trailer;
  trailer.skm = record.substr(record.size() - qmzLength - kSkmLength, kSkmLength);
  trailer.qmz = record.substr(record.size() - qmzLength);
  return trailer;
}

std::string IssueAnswer(const std::string& fphm) {
  const StoredTrailer t = Trailer(fphm);
  return HandlerResponse("FPKJ", "发票开具",
                         Out("fplxdm", "005") + Out("fpdm", kFpdm) + Out("fphm", fphm) +
                             Out("kprq", "20261215") + Out("skm", t.skm) + Out("qmz", t.qmz) +
                             SuccessTail());
}

// One group of the query answer, written out field by field.
std::string QueryGroup(int xh, const MotorInvoice& v, const std::string& fpzt,
                       const std::string& ykfsje) {
  const StoredTrailer t = Trailer(v.fphm);
  return "<group xh=\"" + std::to_string(xh) + "\">\n" + Out("fpdm", kFpdm) + Out("fphm", v.fphm) +
         Out("fpzt", fpzt) + Out("ptlx", "") + Out("ptxh", "") + Out("scbz", "0") +
         Out("kprq", "20261215") + Out("kpsj", "093000") + Out("skm", t.skm) +
         Out("ghfmc", "上海购方贸易有限公司") + Out("sfzhm", "310101199001011234") +
         Out("ghfsbh", "91310000MA1K000002") + Out("scqymc", "上汽大众汽车有限公司") +
         Out("cllx", "轿车") + Out("cpxh", "大众牌SVW7141") + Out("cd", "上海") +
         Out("hgzh", "WBC123456789") + Out("jkzmsh", "") + Out("sjdm", "SD20261215") +
         Out("fdjhm", "E123456") + Out("cjhm", "LSVAA4182E2123456") + Out("jshj", v.jshj) +
         Out("xhdwmc", "北京仿真测试科技有限公司") + Out("nsrsbh", "91110108MA01ZV0X9K") +
         Out("dh", "010-12345678") + Out("zh", "6222000011112222") + Out("dz", "北京市海淀区") +
         Out("khyh", "工商银行海淀支行") + Out("zzssl", "0.13") + Out("zzsse", v.zzsse) +
         Out("swjgdm", "11101080000") + Out("swjgmc", "国家税务总局北京市海淀区税务局") +
         Out("bhsj", v.bhsj) + Out("wspzhm", "") + Out("dw", "辆") + Out("xcrs", "5") +
         Out("bmbbbh", "33.0") + Out("spbm", "1090301010000000000") + Out("zxbm", "") +
         Out("yhzcbs", "0") + Out("slbs", "") + Out("zzstsgl", "") + Out("bz", "备注") +
         Out("kpr", "张三") + Out("yfpdm", v.yfpdm) + Out("yfphm", v.yfphm) + Out("zfrq", "") +
         Out("zfr", "") + Out("qmcs", "") + Out("qmz", t.qmz) + Out("ykfsje", ykfsje) +
         "</group>\n";
}

class MotorInvoiceDeviceTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    ASSERT_TRUE(zv::test::BindEmulatedKey());
    ASSERT_TRUE(key.Ready());
    key.Reset();
  }

  zv::test::EmuKeyControl key;
};

TEST_F(MotorInvoiceDeviceTest, IssuedInvoicesAreQueriedAndVerifiedFromTheirStoredRecords) {
  const MotorInvoice blue = Blue("00000001");
  const MotorInvoice red = Red(blue, "00000002");
  const std::string issuedBlue = zv::test::Call(IssueRequest(blue));
  EXPECT_EQ(issuedBlue, IssueAnswer("00000001"));
  const std::string issuedRed = zv::test::Call(IssueRequest(red));
  EXPECT_EQ(issuedRed, IssueAnswer("00000002"));
  EXPECT_EQ(Trailer("00000001").skm.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_TRUE(zv::test::IsKeySignature(Trailer("00000002").qmz)) << Trailer("00000002").qmz;

  EXPECT_EQ(zv::test::Call(QueryRequest("00000001", "00000002")),
            HandlerResponse("FPCX", "发票查询",
                            Out("fplxdm", "005") + SuccessTail() + "<fpxx count=\"2\">\n" +
                                QueryGroup(1, blue, "0", "113000.00") +
                                QueryGroup(2, red, "1", "0.00") + "</fpxx>\n"));

  // Verification rebuilds the signed text from the stored record: it must be the one signed.
  for (const char* fphm : {"00000001", "00000002"}) {
    SCOPED_TRACE(fphm);
    key.Reset();
    EXPECT_EQ(zv::test::Call(VerifyRequest(fphm)),
              HandlerResponse("FPQMYQ", "发票签名验签", Out("qmz", Trailer(fphm).qmz) + SuccessTail()));
    EXPECT_EQ(key.Journal(), "OpenUsbkey 0\nVerifySign 0\nCloseUsbkey 0\n");
  }
  EXPECT_EQ(emu().HeldResults(), 0);
}

TEST_F(MotorInvoiceDeviceTest, VoidComparesThePriceAndTotalsFollowTheKinds) {
  const MotorInvoice kept = Blue("00000001"), voided = Blue("00000002");
  const MotorInvoice credited = Blue("00000003"), red = Red(credited, "00000004");
  for (const MotorInvoice* v : {&kept, &voided, &credited, &red}) {
    const std::string issued = zv::test::Call(IssueRequest(*v));
    ASSERT_EQ(issued, IssueAnswer(v->fphm)) << v->fphm;
  }

  const std::string voidFields = std::string(kDeviceFields) +
                                 "<fplxdm>005</fplxdm><zflx>1</zflx><fpdm>" + kFpdm +
                                 "</fpdm><fphm>00000002</fphm><hjje>";
  // The amount to confirm is the price without tax; the device is sent the total with it.
  EXPECT_NE(zv::test::Call(Request("FPZF", voidFields + "113000.00</hjje><zfr>张三</zfr>"))
                .find("<returncode>0200000E</returncode>"),
            std::string::npos);
  EXPECT_EQ(zv::test::Call(Request("FPZF", voidFields + "100000</hjje><zfr>张三</zfr>")),
            HandlerResponse("FPZF", "发票作废",
                            Out("fplxdm", "005") + Out("fpdm", kFpdm) + Out("fphm", "00000002") +
                                Out("zfrq", "20261215") + SuccessTail()));

  const std::string totals =
      "<group xh=\"1\">\n" + Out("sl", "13%") + Out("zsfpljje", "200000.00") +
      Out("zsfpljse", "26000.00") + Out("zffpljje", "100000.00") + Out("zffpljse", "13000.00") +
      Out("fsfpljje", "-100000.00") + Out("fsfpljse", "-13000.00") + Out("fffpljje", "0.00") +
      Out("fffpljse", "0.00") + "</group>\n";
  EXPECT_EQ(zv::test::Call(Request("SLTJXX", std::string(kDeviceFields) +
                                                 "<fplxdm>005</fplxdm><tjyf>202612</tjyf>")),
            HandlerResponse("SLTJXX", "税率统计信息",
                            Out("fplxdm", "005") + Out("tjyf", "202612") + "<tjxx count=\"1\">\n" +
                                totals + "</tjxx>\n" + SuccessTail()));
  EXPECT_EQ(emu().HeldResults(), 0);
}

}  // namespace
}  // namespace zvtest
