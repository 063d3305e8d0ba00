#include <gtest/gtest.h>

#include "support/codec_harness.h"
#include "support/fixtures.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "codecs/mx_jdcfp.h"
#include "codecs/mx_messages.h"
#include "codecs/mx_registry.h"
#include "util/text/convert.h"
#include "util/xml/xml_document.h"

namespace zv {
namespace {

using zvtest::Element;
using zvtest::Issued;
using zvtest::ParseRequest;

// ---------------------------------------------------------------- helpers

// The tax-control codes of the hand-written records.
const char kRedSkm[] =
    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123"
    "456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789";
const char kUploadedSkm[] =
    "9876543210987654321098765432109876543210987654321098765432109876543210987654321098765432109876"
    "543210987654321098765432109876543210987654321098765432109876543210987654321098765432109876543210";
const char kRedQmz[] = "MEQCIGZpeHR1cmUtc2lnbmF0dXJlMDE=";
constexpr int kCodeDigits = 12;
constexpr int kNumberDigits = 8;
constexpr size_t kSkmChars = 190;

std::unique_ptr<ZV_MxJdcfp> MakeCodec() {
  return std::unique_ptr<ZV_MxJdcfp>(dynamic_cast<ZV_MxJdcfp*>(CreateMxFunction("005")));
}

std::unique_ptr<ZV_MxJdcfp> MakeReader() {
  auto codec = MakeCodec();
  codec->CodeDigits = kCodeDigits;
  codec->NumberDigits = kNumberDigits;
  return codec;
}

// An issuing request's invoice fields, in the order in which the codec reads them. The texts
// carry spaces and the amounts a third decimal, which the record does not keep.
struct Motor {
  std::string fpdm = "011002500511", fphm = "00000007", kplx = "0";
  std::string ghfmc = " 上海购方贸易有限公司 ", sfzhm = "310101199001011234",
              ghfsbh = "91310000MA1K000002";
  std::string scqymc = "上汽大众汽车有限公司", cllx = "轿车", cpxh = "大众牌SVW7141", cd = "上海",
              hgzh = "WBC123456789", jkzmsh = "", sjdh = "SD20261215", fdjhm = "E123456",
              cjhm = "LSVAA4182E2123456";
  std::string jshj = "113000.005", xhdwmc = "北京仿真测试科技有限公司",
              nsrsbh = "91110108MA01ZV0X9K";
  std::string dh = "010-12345678", zh = "6222000011112222", dz = "北京市海淀区 ",
              khyh = "工商银行海淀支行";
  std::string zzssl = "0.13", zzsse = "13000", bhsj = "100000.009";
  std::string wspzhm, dw = "辆", xcrs = "5";
  std::string spbm = "1090301010000000000", yhzcbs = "0";
  std::string bz = "备注 ", kpr = "张三", yfpdm, yfphm;
};

Motor RedMotor() {
  Motor v;
  v.kplx = "1";
  v.fphm = "00000008";
  v.jshj = "-113000.00";
  v.bhsj = "-100000.00";
  v.zzsse = "-13000.00";
  v.yfpdm = "011002500511";
  v.yfphm = "00000007";
  return v;
}

std::string MotorFields(const Motor& v) {
  return Element("fpdm", v.fpdm) + Element("fphm", v.fphm) + Element("kplx", v.kplx) +
         Element("ptlx", "") + Element("ptxh", "") + Element("ghfmc", v.ghfmc) +
         Element("sfzhm", v.sfzhm) + Element("ghfsbh", v.ghfsbh) + Element("scqymc", v.scqymc) +
         Element("cllx", v.cllx) + Element("cpxh", v.cpxh) + Element("cd", v.cd) +
         Element("hgzh", v.hgzh) + Element("jkzmsh", v.jkzmsh) + Element("sjdh", v.sjdh) +
         Element("fdjhm", v.fdjhm) + Element("cjhm", v.cjhm) + Element("jshj", v.jshj) +
         Element("xhdwmc", v.xhdwmc) + Element("nsrsbh", v.nsrsbh) + Element("dh", v.dh) +
         Element("zh", v.zh) + Element("dz", v.dz) + Element("khyh", v.khyh) +
         Element("zzssl", v.zzssl) + Element("zzsse", v.zzsse) + Element("bhsj", v.bhsj) +
         Element("wspzhm", v.wspzhm) + Element("dw", v.dw) + Element("xcrs", v.xcrs) +
         Element("bmbbbh", "33.0") + Element("spbm", v.spbm) + Element("zxbm", "") +
         Element("yhzcbs", v.yhzcbs) + Element("slbs", "") + Element("zzstsgl", "") +
         Element("bz", v.bz) + Element("kpr", v.kpr) + Element("yfpdm", v.yfpdm) +
         Element("yfphm", v.yfphm) + Element("qmcs", "");
}

// The device of these issuings.
const zvtest::IssuingDevice kIssuing{"20261215", "093000", " 国家税务总局北京市海淀区税务局 ", "11101080000", kRedSkm};

Issued Issue(ZV_MxJdcfp& codec, const std::string& xml) {
  return zvtest::IssueThroughCodec(codec, "<input>" + xml + "</input>", kIssuing);
}

// The record as the device stores it: its two bytes, the status byte and the body length in
// front of the body, the tax-control code and the signature behind it.
std::string StoredRecord(const std::string& body, int status, const std::string& qmz = "") {
  const std::string tail = body + kRedSkm + qmz;
  return zvtest::FramedRecord(tail, status);
}

// ---------------------------------------------------------------- the whole road

TEST(MxJdcfpRoad, IssuedRecordReadsBackToTheSignedTextAndTheSameBytes) {
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    auto issuer = MakeCodec();
    Issued issued = Issue(*issuer, MotorFields(kind ? RedMotor() : Motor()));
    ASSERT_EQ(issued.code, 0) << issuer->ErrorMsg;
    const std::string signature(0x768, 'M');  // the length the writer announces at 282
    issuer->SetQmz(signature);

    const std::string record = StoredRecord(issued.body, kind, signature);
    auto reader = MakeReader();
    ASSERT_EQ(reader->ParseDeviceInvoice(record.c_str()), 0) << reader->ErrorMsg;
    EXPECT_EQ(reader->RecordLength, static_cast<int>(record.size()));
    EXPECT_EQ(reader->qmz, signature);
    EXPECT_EQ(reader->skm, kRedSkm);

    // Verification rebuilds the text from the stored record: it must be the one signed.
    std::string rebuilt;
    ASSERT_EQ(reader->BuildSignData(rebuilt), 0);
    EXPECT_EQ(rebuilt, issued.sign);

    std::string rewritten;
    ASSERT_EQ(reader->BuildDeviceInvoice(rewritten), 0) << reader->ErrorMsg;
    EXPECT_EQ(rewritten, issued.body);
  }
}

TEST(MxJdcfpRoad, SignedTextOfAnIssuingTakesTheStoredForms) {
  auto codec = MakeCodec();
  Motor v;
  v.nsrsbh = "91110108MA01ZV0X9K-EXTRA";  // wider than its 20 bytes
  v.cjhm = "LSVAA4182E2123456-TOO-LONG";  // wider than its 23 bytes
  Issued issued = Issue(*codec, MotorFields(v));
  ASSERT_EQ(issued.code, 0) << codec->ErrorMsg;
  EXPECT_EQ(codec->ghdwmc, "上海购方贸易有限公司");
  EXPECT_EQ(codec->dz, "北京市海淀区");
  EXPECT_EQ(codec->swjgmc, "国家税务总局北京市海淀区税务局");
  EXPECT_EQ(codec->jshj, "113000.00");
  EXPECT_EQ(codec->hjje, "100000.00");
  EXPECT_EQ(codec->zzsse, "13000.00");
  EXPECT_EQ(codec->xhdwsbh, "91110108MA01ZV0X9K-E");
  EXPECT_EQ(codec->cjhm, "LSVAA4182E2123456-TOO-L");
  EXPECT_EQ(codec->yfpdm, "");
  EXPECT_EQ(issued.sign,
            "011002500511" "00000007" "20261215" + std::string(kRedSkm) + "661234567890"
            "上海购方贸易有限公司" "310101199001011234" "91310000MA1K000002" "轿车" "大众牌SVW7141"
            "上海" "WBC123456789" "" "SD20261215" "E123456" "LSVAA4182E2123456-TOO-L"
            "113000.00" "北京仿真测试科技有限公司" "91110108MA01ZV0X9K-E" "010-12345678"
            "6222000011112222" "北京市海淀区" "工商银行海淀支行" "0.13" "13000.00"
            "国家税务总局北京市海淀区税务局" "11101080000" "100000.00" "" "辆" "5" "张三" "N");
}

TEST(MxJdcfpRoad, PositiveInvoiceStoresNoReversedInvoiceAndSignsNone) {
  auto codec = MakeCodec();
  Motor v;
  v.yfpdm = "011002500511";  // given, but a positive invoice has no reversed invoice
  v.yfphm = "00000001";
  Issued issued = Issue(*codec, MotorFields(v));
  ASSERT_EQ(issued.code, 0) << codec->ErrorMsg;
  EXPECT_EQ(issued.body.substr(310 - 14, 20), std::string(20, '0'));
  EXPECT_EQ(issued.sign.substr(issued.sign.size() - 5), "张三" "N");
}

TEST(MxJdcfpRoad, RedInvoiceWithAnAllZeroReversedCodeKeepsItsDigits) {
  auto codec = MakeCodec();
  Motor v = RedMotor();
  v.yfpdm = "000000000000";
  v.yfphm = "00000005";
  Issued issued = Issue(*codec, MotorFields(v));
  ASSERT_EQ(issued.code, 0) << codec->ErrorMsg;
  EXPECT_EQ(issued.body.substr(310 - 14, 20), "000000000000" "00000005");
  auto reader = MakeReader();
  ASSERT_EQ(reader->ParseDeviceInvoice(StoredRecord(issued.body, 1).c_str()), 0);
  EXPECT_EQ(reader->yfpdm, "");
  EXPECT_EQ(reader->yfphm, "");
  std::string rebuilt;
  reader->BuildSignData(rebuilt);
  EXPECT_EQ(rebuilt, issued.sign);
}

// ---------------------------------------------------------------- hand-written records

TEST(MxJdcfpFixture, RedInvoiceReadsFieldByField) {
  const std::string record = zvtest::LoadRecordFixture("jdcfp_005_red.rec");
  auto codec = MakeReader();
  ASSERT_EQ(codec->ParseDeviceInvoice(record.c_str()), 0) << codec->ErrorMsg;
  EXPECT_EQ(codec->RecordLength, static_cast<int>(record.size()));
  EXPECT_EQ(codec->StatusByte, 0x01);
  EXPECT_EQ(codec->KplxValue, 1);
  const struct {
    const char* name;
    const std::string& value;
    const char* want;
  } kFields[] = {
      {"kprq", codec->kprq, "20261215"},
      {"jshj", codec->jshj, "-113000.00"},
      {"bhsj", codec->hjje, "-100000.00"},
      {"swjgdm", codec->swjgdm, "11101080000"},
      {"nsrsbh", codec->xhdwsbh, "91110108MA01ZV0X9K"},
      {"kpsj", codec->kpsj, "093000"},
      {"zfrq", codec->zfrq, ""},
      {"zfr", codec->zfr, ""},
      {"sksbbh", codec->sksbbh, "661234567890"},
      {"ykfsje", codec->ykfsje, "0.00"},
      {"fpdm", codec->fpdm, "011002500511"},
      {"fphm", codec->fphm, "00000002"},
      {"yfpdm", codec->yfpdm, "011002500511"},
      {"yfphm", codec->yfphm, "00000001"},
      {"ghfsbh", codec->ghdwsbh, "91310000MA1K000002"},
      {"zzsse", codec->zzsse, "-13000.00"},
      {"zzssl", codec->zzssl, "0.13"},
      {"cjhm", codec->cjhm, "LSVAA4182E2123456"},
      {"ghfmc", codec->ghdwmc, "上海购方贸易有限公司"},
      {"scqymc", codec->scqymc, "上汽大众汽车有限公司"},
      {"cllx", codec->cllx, "轿车"},
      {"cpxh", codec->cpxh, "大众牌SVW7141"},
      {"cd", codec->cd, "上海"},
      {"hgzh", codec->hgzh, "WBC123456789"},
      {"jkzmsh", codec->jkzmsh, ""},
      {"sjdh", codec->sjdh, "SD20261215"},
      {"fdjhm", codec->fdjhm, "E123456"},
      {"xhdwmc", codec->xhdwmc, "北京仿真测试科技有限公司"},
      {"dh", codec->dh, "010-12345678"},
      {"zh", codec->zh, "6222000011112222"},
      {"dz", codec->dz, "北京市海淀区"},
      {"khyh", codec->khyh, "工商银行海淀支行"},
      {"swjgmc", codec->swjgmc, "国家税务总局北京市海淀区税务局"},
      {"dw", codec->dw, "辆"},
      {"xcrs", codec->xcrs, "5"},
      {"bz", codec->bz, "红字"},
      {"kpr", codec->kpr, "张三"},
      {"sfzhm", codec->sfzhm, "310101199001011234"},
      {"wspzhm", codec->wspzhm, ""},
      {"bmbbbh", codec->bmbbbh, "33.0"},
      {"spbm", codec->spbm, "1090301010000000000"},
      {"yhzcbs", codec->yhzcbs, "0"},
      {"ptlx", codec->ptlx, ""},
      {"skm", codec->skm, kRedSkm},
      {"qmz", codec->qmz, kRedQmz},
  };
  for (const auto& f : kFields) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(f.value, f.want);
  }
}

TEST(MxJdcfpFixture, RedInvoiceSignTextAndGroup) {
  auto codec = MakeReader();
  ASSERT_EQ(codec->ParseDeviceInvoice(zvtest::LoadRecordFixture("jdcfp_005_red.rec").c_str()), 0);
  std::string sign = "replaced";
  ASSERT_EQ(codec->BuildSignData(sign), 0);
  EXPECT_EQ(sign,
            "011002500511" "00000002" "20261215" + std::string(kRedSkm) + "661234567890"
            "上海购方贸易有限公司" "310101199001011234" "91310000MA1K000002" "轿车" "大众牌SVW7141"
            "上海" "WBC123456789" "" "SD20261215" "E123456" "LSVAA4182E2123456" "-113000.00"
            "北京仿真测试科技有限公司" "91110108MA01ZV0X9K" "010-12345678" "6222000011112222"
            "北京市海淀区" "工商银行海淀支行" "0.13" "-13000.00" "国家税务总局北京市海淀区税务局"
            "11101080000" "-100000.00" "" "辆" "5" "张三" "011002500511" "00000001" "N");

  codec->Xh = 2;
  codec->qmcs = "P1";
  std::string group = "before\n";
  ASSERT_EQ(codec->BuildGroupXml(group), 0);
  EXPECT_EQ(group,
            "before\n"
            "<group xh=\"2\">\n<fpdm>011002500511</fpdm>\n<fphm>00000002</fphm>\n<fpzt>1</fpzt>\n"
            "<ptlx/>\n<ptxh/>\n<scbz>0</scbz>\n<kprq>20261215</kprq>\n<kpsj>093000</kpsj>\n"
            "<skm>" + std::string(kRedSkm) + "</skm>\n"
            "<ghfmc>上海购方贸易有限公司</ghfmc>\n<sfzhm>310101199001011234</sfzhm>\n"
            "<ghfsbh>91310000MA1K000002</ghfsbh>\n<scqymc>上汽大众汽车有限公司</scqymc>\n"
            "<cllx>轿车</cllx>\n<cpxh>大众牌SVW7141</cpxh>\n<cd>上海</cd>\n"
            "<hgzh>WBC123456789</hgzh>\n<jkzmsh/>\n<sjdm>SD20261215</sjdm>\n"
            "<fdjhm>E123456</fdjhm>\n<cjhm>LSVAA4182E2123456</cjhm>\n<jshj>-113000.00</jshj>\n"
            "<xhdwmc>北京仿真测试科技有限公司</xhdwmc>\n<nsrsbh>91110108MA01ZV0X9K</nsrsbh>\n"
            "<dh>010-12345678</dh>\n<zh>6222000011112222</zh>\n<dz>北京市海淀区</dz>\n"
            "<khyh>工商银行海淀支行</khyh>\n<zzssl>0.13</zzssl>\n<zzsse>-13000.00</zzsse>\n"
            "<swjgdm>11101080000</swjgdm>\n<swjgmc>国家税务总局北京市海淀区税务局</swjgmc>\n"
            "<bhsj>-100000.00</bhsj>\n<wspzhm/>\n<dw>辆</dw>\n<xcrs>5</xcrs>\n"
            "<bmbbbh>33.0</bmbbbh>\n<spbm>1090301010000000000</spbm>\n<zxbm/>\n"
            "<yhzcbs>0</yhzcbs>\n<slbs/>\n<zzstsgl/>\n<bz>红字</bz>\n<kpr>张三</kpr>\n"
            "<yfpdm>011002500511</yfpdm>\n<yfphm>00000001</yfphm>\n<zfrq/>\n<zfr/>\n"
            "<qmcs>P1</qmcs>\n<qmz>" + std::string(kRedQmz) + "</qmz>\n<ykfsje>0.00</ykfsje>\n"
            "</group>\n");
}

// The fixture holds every field as the issuing writes it, so writing what was read gives its
// bytes back: from the issue date to the end of the body, with the writer's signature width.
TEST(MxJdcfpFixture, RedInvoiceWrittenAgainGivesItsBytes) {
  const std::string record = zvtest::LoadRecordFixture("jdcfp_005_red.rec");
  auto codec = MakeReader();
  ASSERT_EQ(codec->ParseDeviceInvoice(record.c_str()), 0);
  std::string expected = record.substr(14, record.size() - 14 - kSkmChars - 32);
  expected.replace(282 - 14, 4, "0768");
  std::string written;
  ASSERT_EQ(codec->BuildDeviceInvoice(written), 0) << codec->ErrorMsg;
  EXPECT_EQ(written, expected);
}

TEST(MxJdcfpFixture, UploadedInvoiceWithoutSignatureStepsOverWhatItDoesNotRead) {
  const std::string record = zvtest::LoadRecordFixture("jdcfp_005_uploaded.rec");
  auto codec = MakeReader();
  codec->qmz = "previous";
  codec->yfpdm = "kept?";
  ASSERT_EQ(codec->ParseDeviceInvoice(record.c_str()), 0) << codec->ErrorMsg;
  EXPECT_EQ(codec->RecordLength, static_cast<int>(record.size()));
  EXPECT_EQ(codec->StatusByte, 0x80);
  EXPECT_EQ(codec->KplxValue, 0);
  EXPECT_EQ(codec->qmz, "previous");  // no signature in the record
  EXPECT_EQ(codec->jshj, "117000.00");
  EXPECT_EQ(codec->hjje, "100000.00");
  EXPECT_EQ(codec->zzsse, "17000.00");
  EXPECT_EQ(codec->zzssl, "0.17");
  EXPECT_EQ(codec->xhdwsbh, "91110108MA01ZV0X9K");
  EXPECT_EQ(codec->xhdwmc, "北京仿真测试科技有限公司");  // not the text at 110, nor "xyz"
  EXPECT_EQ(codec->yfpdm, "");
  EXPECT_EQ(codec->yfphm, "");
  EXPECT_EQ(codec->cjhm, "LSVAA4182E2123456ABCDEF");
  EXPECT_EQ(codec->bz, "备注");
  EXPECT_EQ(codec->sfzhm, "110101199003077777");
  EXPECT_EQ(codec->wspzhm, "WS01");
  EXPECT_EQ(codec->bmbbbh, "");  // after the two stepped-over texts
  EXPECT_EQ(codec->ptlx, "1");
  EXPECT_EQ(codec->ptxh, "A");
  EXPECT_EQ(codec->skm, kUploadedSkm);

  codec->Xh = 1;
  std::string group;
  ASSERT_EQ(codec->BuildGroupXml(group), 0);
  EXPECT_EQ(group.rfind("<group xh=\"1\">\n<fpdm>011002500511</fpdm>\n<fphm>00000003</fphm>\n"
                        "<fpzt>0</fpzt>\n<ptlx>1</ptlx>\n<ptxh>A</ptxh>\n<scbz>1</scbz>\n",
                        0),
            0u)
      << group;
  EXPECT_NE(group.find("<sjdm>SJ001</sjdm>\n"), std::string::npos);
  EXPECT_EQ(group.find("<sjdh>"), std::string::npos);
  EXPECT_NE(group.find("<qmz>previous</qmz>\n"), std::string::npos);

  std::string sign;
  codec->BuildSignData(sign);
  EXPECT_EQ(sign.substr(sign.size() - 9), "WS01" "李四" "N") << sign;
}

TEST(MxJdcfpFixture, KindDecidesTheVoidFlagAndTheSigns) {
  const struct {
    const char* status;
    const char* flag;
    const char* jshj;
    const char* zzsse;
  } kCases[] = {
      {"00", "N", "117000.00", "17000.00"},   {"01", "N", "-117000.00", "-17000.00"},
      {"03", "Y", "117000.00", "17000.00"},   {"04", "Y", "-117000.00", "-17000.00"},
      {"83", "Y", "117000.00", "17000.00"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.status);
    std::string record = zvtest::LoadRecordFixture("jdcfp_005_uploaded.rec");
    record.replace(4, 2, c.status);
    auto codec = MakeReader();
    ASSERT_EQ(codec->ParseDeviceInvoice(record.c_str()), 0);
    EXPECT_EQ(codec->jshj, c.jshj);
    EXPECT_EQ(codec->zzsse, c.zzsse);
    EXPECT_EQ(codec->zzssl, "0.17");  // a rate is never signed
    std::string sign;
    codec->BuildSignData(sign);
    EXPECT_EQ(sign.back(), c.flag[0]);
  }
}

TEST(MxJdcfpFixture, ZeroAmountsOfARedInvoiceStayUnsigned) {
  std::string record = zvtest::LoadRecordFixture("jdcfp_005_red.rec");
  record.replace(22, 12, "000000000000");  // jshj
  record.replace(384, 10, "0000000000");   // zzsse
  record.replace(394, 2, "00");            // zzssl
  auto codec = MakeReader();
  ASSERT_EQ(codec->ParseDeviceInvoice(record.c_str()), 0);
  EXPECT_EQ(codec->jshj, "0.00");
  EXPECT_EQ(codec->zzsse, "0.00");
  EXPECT_EQ(codec->zzssl, "0.00");
  EXPECT_EQ(codec->hjje, "-100000.00");
  ASSERT_EQ(codec->CountTaxRates(record.c_str()), 0);
  ASSERT_EQ(codec->TaxRateTotals.size(), 1u);
  EXPECT_EQ(codec->TaxRateTotals[0].RateText, "0%");
  EXPECT_DOUBLE_EQ(codec->TaxRateTotals[0].NegativeAmount, -100000);
  EXPECT_DOUBLE_EQ(codec->TaxRateTotals[0].NegativeTax, 0);
}

TEST(MxJdcfpFixture, BlankPaperRecordEndsAfterItsNumber) {
  const std::string record = zvtest::LoadRecordFixture("jdcfp_005_blank.rec");
  auto codec = MakeReader();
  codec->ghdwmc = "kept";
  codec->skm = "previous";
  codec->zzssl = "0.13";
  ASSERT_EQ(codec->ParseDeviceInvoice(record.c_str()), 0) << codec->ErrorMsg;
  EXPECT_EQ(codec->KplxValue, 2);
  EXPECT_EQ(codec->RecordLength, 290 + kCodeDigits + kNumberDigits);
  EXPECT_EQ(codec->zfrq, "20261215");
  EXPECT_EQ(codec->zfr, "王五");
  EXPECT_EQ(codec->fpdm, "011002500511");
  EXPECT_EQ(codec->fphm, "00000009");
  EXPECT_EQ(codec->jshj, "0.00");
  // The rest of the invoice is not in the record: what the codec held stays.
  EXPECT_EQ(codec->ghdwmc, "kept");
  EXPECT_EQ(codec->skm, "previous");
  EXPECT_EQ(codec->zzssl, "0.13");
}

// ---------------------------------------------------------------- reader

TEST(MxJdcfpReader, RecordsFollowOneAnother) {
  const std::string all = zvtest::LoadRecordFixture("jdcfp_005_red.rec") +
                          zvtest::LoadRecordFixture("jdcfp_005_blank.rec") +
                          zvtest::LoadRecordFixture("jdcfp_005_uploaded.rec");
  auto codec = MakeReader();
  size_t at = 0;
  std::vector<std::string> numbers;
  while (at < all.size()) {
    ASSERT_EQ(codec->ParseDeviceInvoice(all.c_str() + at), 0) << at;
    numbers.push_back(codec->fphm);
    at += codec->RecordLength;
    codec->ResetRecord();
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"00000002", "00000009", "00000003"}));
}

TEST(MxJdcfpReader, TrailerAndLeadingChecks) {
  const std::string red = zvtest::LoadRecordFixture("jdcfp_005_red.rec");
  const std::string unsignedRed = red.substr(0, red.size() - 32);
  std::string shortSignature = red.substr(0, red.size() - 2);
  const struct {
    const char* name;
    std::string record;
    int codeDigits, numberDigits;
    int64_t code;
  } kCases[] = {
      {"signed", red, 12, 8, 0},
      {"signature cut off, length unchanged", shortSignature, 12, 8, kMxRecordLength},
      {"record followed by more text", red + "0000", 12, 8, 0},
      {"code width not set", red, 0, 8, kMxNoCodeDigits},
      {"number width not set", red, 12, -1, kMxNoNumberDigits},
      {"code wider than the record expects", red, 13, 8, kMxRecordLength},
      {"three characters", "000", 12, 8, kMxRecordLength},
      {"empty", "", 12, 8, kMxRecordLength},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto codec = MakeCodec();
    codec->CodeDigits = c.codeDigits;
    codec->NumberDigits = c.numberDigits;
    EXPECT_EQ(codec->ParseDeviceInvoice(c.record.c_str()), c.code);
    EXPECT_EQ(codec->ErrorCode, c.code);
    EXPECT_EQ(codec->ErrorMsg, c.code ? MxMessageText(c.code) : "");
    if (!c.code) {
      EXPECT_EQ(codec->RecordLength, static_cast<int>(red.size()));
    }
  }
  // The body length at 6 shortened by the signature: the record ends with its skm.
  std::string ended = unsignedRed;
  ended.replace(6, 8, "00000272");
  auto codec = MakeReader();
  codec->qmz = "previous";
  ASSERT_EQ(codec->ParseDeviceInvoice(ended.c_str()), 0);
  EXPECT_EQ(codec->qmz, "previous");
  EXPECT_EQ(codec->RecordLength, static_cast<int>(ended.size()));
}

TEST(MxJdcfpReader, LengthClaimBeyondTheTextSetsOnlyTheLeadingFields) {
  std::string record = zvtest::LoadRecordFixture("jdcfp_005_red.rec");
  record.replace(6, 8, "00000283");
  auto codec = MakeReader();
  EXPECT_EQ(codec->ParseDeviceInvoice(record.c_str()), kMxRecordLength);
  EXPECT_EQ(codec->KplxValue, 1);
  EXPECT_EQ(codec->RecordLength, 0x283);
  EXPECT_EQ(codec->kprq, "");
  EXPECT_EQ(codec->fpdm, "");
}

TEST(MxJdcfpReader, SurvivesEveryTruncation) {
  for (const char* name : {"jdcfp_005_red.rec", "jdcfp_005_uploaded.rec", "jdcfp_005_blank.rec"}) {
    SCOPED_TRACE(name);
    const std::string record = zvtest::LoadRecordFixture(name);
    for (size_t n = 0; n < record.size(); ++n) {
      const std::string cut = record.substr(0, n);
      auto codec = MakeReader();
      ASSERT_EQ(codec->ParseDeviceInvoice(cut.c_str()), kMxRecordLength) << n;
      ASSERT_EQ(codec->CountTaxRates(cut.c_str()), kMxRecordLength) << n;
      EXPECT_TRUE(codec->TaxRateTotals.empty());
    }
  }
}

TEST(MxJdcfpReader, SurvivesByteMutations) {
  for (const char* name : {"jdcfp_005_red.rec", "jdcfp_005_uploaded.rec", "jdcfp_005_blank.rec"}) {
    SCOPED_TRACE(name);
    const std::string record = zvtest::LoadRecordFixture(name);
    for (size_t i = 0; i < record.size(); ++i) {
      for (char replacement : {'0', 'f', 'F', '8', '-', ' ', 'z', '\x81'}) {
        std::string mutated = record;
        mutated[i] = replacement;
        auto codec = MakeReader();
        const int64_t code = codec->ParseDeviceInvoice(mutated.c_str());
        ASSERT_TRUE(code == 0 || code == kMxRecordLength) << i << " " << code;
        if (code == 0) {
          ASSERT_LE(codec->RecordLength, static_cast<int>(mutated.size()));
          std::string out;
          codec->Xh = 1;
          codec->BuildGroupXml(out);
          codec->BuildSignData(out);
          codec->BuildDeviceInvoice(out);
        }
        const int64_t counted = codec->CountTaxRates(mutated.c_str());
        ASSERT_TRUE(counted == 0 || counted == kMxRecordLength) << i;
        if (counted) {
          EXPECT_TRUE(codec->TaxRateTotals.empty()) << i;
        }
      }
    }
  }
}

// ---------------------------------------------------------------- per-rate totals

TEST(MxJdcfpTotals, PriceAndTaxAddUpByRateAndKind) {
  std::string voided = zvtest::LoadRecordFixture("jdcfp_005_uploaded.rec");
  voided.replace(4, 2, "03");
  std::string voidedRed = zvtest::LoadRecordFixture("jdcfp_005_red.rec");
  voidedRed.replace(4, 2, "84");
  const std::vector<std::string> records = {
      zvtest::LoadRecordFixture("jdcfp_005_red.rec"),       // 13%, negative
      zvtest::LoadRecordFixture("jdcfp_005_uploaded.rec"),  // 17%, positive
      zvtest::LoadRecordFixture("jdcfp_005_blank.rec"),     // no amounts, no entry
      voided,                                       // 17%, voided positive, unsigned
      voidedRed,                                    // 13%, voided negative
  };
  auto codec = MakeReader();
  codec->ghdwmc = "unchanged";
  codec->kprq = "unchanged";
  for (const std::string& record : records) {
    ASSERT_EQ(codec->CountTaxRates(record.c_str()), 0) << codec->ErrorMsg;
    EXPECT_EQ(codec->RecordLength, static_cast<int>(record.size()));
    codec->ResetRecord();
  }
  EXPECT_EQ(codec->ghdwmc, "unchanged");
  EXPECT_EQ(codec->kprq, "unchanged");
  EXPECT_EQ(codec->qmz, "");  // stepped over, not kept
  EXPECT_EQ(codec->KplxValue, 4);
  EXPECT_EQ(codec->hjje, "-100000.00");
  EXPECT_EQ(codec->zzsse, "-13000.00");
  EXPECT_EQ(codec->zzssl, "0.13");
  ASSERT_EQ(codec->TaxRateTotals.size(), 2u);
  const TaxRateTotal& t13 = codec->TaxRateTotals[0];
  EXPECT_EQ(t13.RateText, "13%");
  EXPECT_DOUBLE_EQ(t13.NegativeAmount, -100000);
  EXPECT_DOUBLE_EQ(t13.NegativeTax, -13000);
  EXPECT_DOUBLE_EQ(t13.VoidedNegativeAmount, -100000);
  EXPECT_DOUBLE_EQ(t13.VoidedNegativeTax, -13000);
  EXPECT_DOUBLE_EQ(t13.PositiveAmount, 0);
  const TaxRateTotal& t17 = codec->TaxRateTotals[1];
  EXPECT_EQ(t17.RateText, "17%");
  EXPECT_DOUBLE_EQ(t17.PositiveAmount, 100000);
  EXPECT_DOUBLE_EQ(t17.PositiveTax, 17000);
  EXPECT_DOUBLE_EQ(t17.VoidedPositiveAmount, 100000);
  EXPECT_DOUBLE_EQ(t17.VoidedPositiveTax, 17000);
  EXPECT_DOUBLE_EQ(t17.NegativeAmount, 0);
}

TEST(MxJdcfpTotals, CountsNeedTheDigitWidthsAndAWholeRecord) {
  auto codec = MakeCodec();
  const std::string record = zvtest::LoadRecordFixture("jdcfp_005_red.rec");
  EXPECT_EQ(codec->CountTaxRates(record.c_str()), kMxNoCodeDigits);
  codec->CodeDigits = kCodeDigits;
  EXPECT_EQ(codec->CountTaxRates(record.c_str()), kMxNoNumberDigits);
  EXPECT_EQ(codec->ErrorMsg, MxMessageText(kMxNoNumberDigits));
  codec->NumberDigits = kNumberDigits;
  // A signature of another length than announced: the record does not add up, nothing counts.
  std::string otherLength = record;
  otherLength.replace(282, 4, "0022");
  EXPECT_EQ(codec->CountTaxRates(otherLength.c_str()), kMxRecordLength);
  EXPECT_TRUE(codec->TaxRateTotals.empty());
  ASSERT_EQ(codec->CountTaxRates(record.c_str()), 0);
  EXPECT_EQ(codec->ErrorMsg, "");
  ASSERT_EQ(codec->TaxRateTotals.size(), 1u);
}

TEST(MxJdcfpTotals, RecordsFollowOneAnother) {
  const std::string all = zvtest::LoadRecordFixture("jdcfp_005_uploaded.rec") +
                          zvtest::LoadRecordFixture("jdcfp_005_blank.rec") +
                          zvtest::LoadRecordFixture("jdcfp_005_uploaded.rec");
  auto codec = MakeReader();
  size_t at = 0;
  int records = 0;
  while (at < all.size()) {
    ASSERT_EQ(codec->CountTaxRates(all.c_str() + at), 0) << at;
    at += codec->RecordLength;
    codec->ResetRecord();
    ++records;
  }
  EXPECT_EQ(records, 3);
  ASSERT_EQ(codec->TaxRateTotals.size(), 1u);
  EXPECT_DOUBLE_EQ(codec->TaxRateTotals[0].PositiveAmount, 200000);
}

// ---------------------------------------------------------------- writer

TEST(MxJdcfpWriter, LayoutOfAPositiveInvoice) {
  auto codec = MakeCodec();
  Motor v;
  v.zzssl = "0.17";
  v.zzsse = "17000";
  v.jshj = "117000";
  Issued issued = Issue(*codec, MotorFields(v));
  ASSERT_EQ(issued.code, 0) << codec->ErrorMsg;
  const std::string& body = issued.body;
  auto at = [&](size_t position, size_t count) { return body.substr(position - 14, count); };
  const std::string seller = "39313131303130384d4130315a563058394b2020";
  EXPECT_EQ(at(14, 8), "20261215");
  EXPECT_EQ(at(22, 24), "000000b28720" "000000989680");  // jshj, then bhsj
  EXPECT_EQ(at(46, 24), "313131303130383030303020");
  EXPECT_EQ(at(70, 120), seller + seller + seller);
  EXPECT_EQ(at(190, 22), "00" "093000" "00000000000000");
  EXPECT_EQ(at(252, 38), "00" "0001" "661234567890" "000000000000" "0768" "0000");
  EXPECT_EQ(at(290, 40), "011002500511" "00000007" "00000000000000000000");
  EXPECT_EQ(at(374, 22), "0000b28720" "000019f0a0" "11");  // jshj, zzsse, zzssl 0.17
  EXPECT_EQ(at(396, 46), "4c53564141343138324532313233343536202020202020");
  EXPECT_EQ(at(442, 42), "14c9cfbaa3b9bab7bdc3b3d2d7d3d0cfdeb9abcbbe");  // ghfmc, trimmed
  EXPECT_EQ(body.substr(body.size() - 16), "0000000000000000");
  // A stored record with the device's skm is exactly what the reader consumes.
  auto reader = MakeReader();
  ASSERT_EQ(reader->ParseDeviceInvoice(StoredRecord(body, 0).c_str()), 0);
  EXPECT_EQ(reader->zzssl, "0.17");
}

TEST(MxJdcfpWriter, FieldsTheRecordCannotHoldAreRefused) {
  const std::string longText(256, 'x');
  const struct {
    const char* name;
    void (*spoil)(ZV_MxJdcfp&, const std::string&);
    int64_t code;
  } kCases[] = {
      {"nothing spoiled", [](ZV_MxJdcfp&, const std::string&) {}, 0},
      {"kind 2", [](ZV_MxJdcfp& c, const std::string&) { c.KplxValue = 2; },
       kMxRecordFieldRefused},
      {"kind 4", [](ZV_MxJdcfp& c, const std::string&) { c.KplxValue = 4; },
       kMxRecordFieldRefused},
      {"buyer name over 255 bytes", [](ZV_MxJdcfp& c, const std::string& t) { c.ghdwmc = t; },
       kMxRecordFieldRefused},
      {"ptxh over 255 bytes", [](ZV_MxJdcfp& c, const std::string& t) { c.ptxh = t; },
       kMxRecordFieldRefused},
      {"255 bytes fit", [](ZV_MxJdcfp& c, const std::string& t) { c.bz = t.substr(1); }, 0},
      {"total too wide for the body field",
       [](ZV_MxJdcfp& c, const std::string&) { c.jshj = "10995116277.76"; },
       kMxRecordFieldRefused},
      {"total at the body field's limit",
       [](ZV_MxJdcfp& c, const std::string&) { c.jshj = "10995116277.75"; }, 0},
      {"tax too wide", [](ZV_MxJdcfp& c, const std::string&) { c.zzsse = "10995116277.76"; },
       kMxRecordFieldRefused},
      {"price too wide",
       [](ZV_MxJdcfp& c, const std::string&) { c.hjje = "2814749767106.56"; },
       kMxRecordFieldRefused},
      {"rate 2.56", [](ZV_MxJdcfp& c, const std::string&) { c.zzssl = "2.56"; },
       kMxRecordFieldRefused},
      {"rate 2.55", [](ZV_MxJdcfp& c, const std::string&) { c.zzssl = "2.55"; }, 0},
      {"code of another width", [](ZV_MxJdcfp& c, const std::string&) { c.fpdm = "1100250051"; },
       kMxRecordFieldRefused},
      {"number of another width",
       [](ZV_MxJdcfp& c, const std::string&) { c.fphm = "000000070"; }, kMxRecordFieldRefused},
      {"red invoice without the reversed invoice",
       [](ZV_MxJdcfp& c, const std::string&) {
         c.KplxValue = 1;
         c.yfpdm.clear();
         c.yfphm.clear();
       },
       kMxRecordFieldRefused},
      {"issue date of 7 digits", [](ZV_MxJdcfp& c, const std::string&) { c.kprq = "2026121"; },
       kMxRecordFieldRefused},
      {"issue time of 4 digits", [](ZV_MxJdcfp& c, const std::string&) { c.kpsj = "0930"; },
       kMxRecordFieldRefused},
      {"device number of 11 digits",
       [](ZV_MxJdcfp& c, const std::string&) { c.sksbbh = "66123456789"; },
       kMxRecordFieldRefused},
      {"digit widths not set", [](ZV_MxJdcfp& c, const std::string&) { c.CodeDigits = 0; },
       kMxRecordFieldRefused},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto codec = MakeCodec();
    ASSERT_EQ(Issue(*codec, MotorFields(Motor())).code, 0);
    c.spoil(*codec, longText);
    std::string body = "old";
    EXPECT_EQ(codec->BuildDeviceInvoice(body), c.code);
    EXPECT_EQ(codec->ErrorCode, c.code);
    EXPECT_EQ(codec->ErrorMsg, c.code ? MxMessageText(c.code) : "");
    EXPECT_EQ(body.empty(), c.code != 0);
  }
}

// ---------------------------------------------------------------- request

TEST(MxJdcfpRequest, ElementsFillTheirFieldsUnderThisTypesNames) {
  auto codec = MakeCodec();
  Motor v = RedMotor();
  v.fpdm = "1100250051";  // kept as it comes: no widening for this type
  ASSERT_EQ(ParseRequest(*codec, "<input>" + MotorFields(v) + "</input>"), 0);
  EXPECT_EQ(codec->ErrorMsg, "");
  EXPECT_EQ(codec->fpdm, "1100250051");
  EXPECT_EQ(codec->kplx, "1");
  EXPECT_EQ(codec->KplxValue, 1);
  EXPECT_EQ(codec->ghdwmc, " 上海购方贸易有限公司 ");  // kept as sent until the record is written
  EXPECT_EQ(codec->ghdwsbh, "91310000MA1K000002");
  EXPECT_EQ(codec->xhdwsbh, "91110108MA01ZV0X9K");
  EXPECT_EQ(codec->GetXhdwsbh(), "91110108MA01ZV0X9K");
  EXPECT_EQ(codec->hjje, "-100000.00");
  EXPECT_EQ(codec->jshj, "-113000.00");
  EXPECT_EQ(codec->sjdh, "SD20261215");
  EXPECT_EQ(codec->spbm, "1090301010000000000");
  EXPECT_EQ(codec->yfpdm, "011002500511");
  EXPECT_EQ(codec->yfphm, "00000007");
  EXPECT_EQ(codec->bz, "备注 ");
}

TEST(MxJdcfpRequest, ElementsAreReadOnlyInTheirOrder) {
  auto codec = MakeCodec();
  codec->cjhm = "kept";
  ParseRequest(*codec, "<input><bhsj>5</bhsj><kplx>1</kplx><nsrsbh>N</nsrsbh><cjhm>VIN</cjhm>"
                       "<jshj>9</jshj></input>");
  EXPECT_EQ(codec->KplxValue, 1);
  EXPECT_EQ(codec->cjhm, "VIN");
  EXPECT_EQ(codec->jshj, "9");
  EXPECT_EQ(codec->xhdwsbh, "");  // looked up after jshj, and it stands before it
  EXPECT_EQ(codec->hjje, "");     // looked up after nsrsbh, and it stands first
  auto empty = MakeCodec();
  ParseRequest(*empty, "<input/>");
  EXPECT_EQ(empty->KplxValue, 0);
}

// ---------------------------------------------------------------- the rest of the interface

TEST(MxJdcfpCodec, FixedOperationsAndReset) {
  auto codec = MakeCodec();
  ASSERT_TRUE(codec);
  EXPECT_EQ(codec->fplxdm, "005");
  EXPECT_EQ(codec->GetFplxdm(), "005");
  EXPECT_EQ(codec->GetBufferSize(), 8192);
  EXPECT_EQ(codec->CheckInvoice(), 0);
  EXPECT_EQ(codec->ReservedOperation(), 0);
  XmlDocument doc;
  EXPECT_EQ(codec->ParseInvoiceXml(doc), 0);

  ASSERT_EQ(codec->ParseInputXml(doc), 0);
  codec->Xh = 3;
  codec->RecordLength = 99;
  codec->hjje = "1.00";
  codec->AddTaxRateTotal("0.13", "1", "1", 0);
  codec->ResetRecord();
  EXPECT_EQ(codec->Xh + codec->RecordLength, 0);
  EXPECT_EQ(codec->hjje, "1.00");
  EXPECT_EQ(codec->TaxRateTotals.size(), 1u);

  std::string out = "kept";
  EXPECT_EQ(codec->BuildGroupXml(out), kMxNoSequence);
  EXPECT_EQ(codec->ErrorMsg, MxMessageText(kMxNoSequence));
  EXPECT_EQ(out, "kept");
}

TEST(MxJdcfpCodec, VoidChecksThePriceAndSendsTheTotal) {
  auto codec = MakeReader();
  ASSERT_EQ(codec->ParseDeviceInvoice(zvtest::LoadRecordFixture("jdcfp_005_uploaded.rec").c_str()), 0);
  codec->SetZfrqZfr("20261220", "王五");
  codec->SetLastDeclareTime("20261115090000");
  EXPECT_EQ(codec->CheckBlankout("117000.00", "20261115"), kMxVoidAmount);
  EXPECT_EQ(codec->CheckBlankout("100000", "20261115"), 0);
  std::string data;
  ASSERT_EQ(codec->BuildBlankoutData(data), 0);
  EXPECT_EQ(data, "20261220" "000000b28720" + TextToHexPadded("王五", 20) + "011002500511" "00000003");
  codec->IsBlankVoid = true;
  ASSERT_EQ(codec->BuildBlankoutData(data), 0);
  EXPECT_EQ(data.substr(8, 12), "000000000000");
}

}  // namespace
}  // namespace zv
