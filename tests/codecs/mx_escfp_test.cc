#include <gtest/gtest.h>

#include "support/codec_harness.h"
#include "support/fixtures.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codecs/mx_escfp.h"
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

constexpr int kCodeDigits = 12;
constexpr int kNumberDigits = 8;
const char kSkm[] = "0a1b2c3d4e5f60718293";

std::unique_ptr<ZV_MxEscfp> MakeCodec() {
  return std::unique_ptr<ZV_MxEscfp>(dynamic_cast<ZV_MxEscfp*>(CreateMxFunction("006")));
}

std::unique_ptr<ZV_MxEscfp> MakeReader() {
  auto codec = MakeCodec();
  codec->CodeDigits = kCodeDigits;
  codec->NumberDigits = kNumberDigits;
  return codec;
}

// An issuing request's invoice fields, in the order in which the codec reads them.
struct UsedCar {
  std::vector<std::pair<std::string, std::string>> fields = {
      {"fpdm", "011001900611"},
      {"fphm", "00000021"},
      {"kplx", "0"},
      {"ptlx", "1"},
      {"ptxh", "P01"},
      {"gfmc", " 上海购车人 "},
      {"gfdm", "310101198001010011"},
      {"gfdz", "上海市黄浦区1号"},
      {"gfdh", "021-12345678"},
      {"kpflx", "1"},
      {"xfmc", "张三"},
      {"xfdm", "110101199001011234"},
      {"xfdz", "北京市海淀区"},
      {"xfdh", "13800000000"},
      {"cpzh", "京A12345"},
      {"djzh", "110000123456"},
      {"cllx", "轿车"},
      {"clsbh", "LSVAM4187C2184851"},
      {"cpxh", "大众牌SVW7180"},
      {"zrdclglsmc", "上海市公安局车辆管理所"},
      {"jypmdwmc", "北京仿真测试科技有限公司"},
      {"jypmdwdz", "北京市海淀区2号"},
      {"jypmdwsbh", "91110108MA01ZV0X9K"},
      {"jypmdwyhzh", "工行 6222"},
      {"jypmdwdh", "010-8888"},
      {"escscmc", "北京二手车市场"},
      {"escscsbh", "91110000MA00ESC001"},
      {"escscdz", "北京市丰台区3号"},
      {"escscyhzh", "建行 6217"},
      {"escscdh", "010-6666"},
      {"cjhj", "56000.505"},
      {"hjse", "1120"},
      {"kpr", "李四"},
      {"bz", "备注 "},
      {"cgswspzhm", "CG001"},
      {"kpbs", "1"},
      {"zzsbz", "ZZ9"},
      {"ykfpdm", ""},
      {"ykfphm", ""},
      {"ykpxse", "100.00"},
      {"ykpsl", "0.02"},
      {"ykpse", "2.00"},
      {"kjwspzbs", "0"},
      {"zzswspzhm", ""},
      {"wspzxse", ""},
      {"wspzsl", ""},
      {"wspzse", ""},
      {"bmbbbh", "33.0"},
      {"spbm", "1090305990000000000"},
      {"zxbm", ""},
      {"yhzcbs", "0"},
      {"slbs", ""},
      {"zzstsgl", ""},
      {"yfpdm", "011001900611"},  // a positive invoice stores zeros whatever the request says
      {"yfphm", "00000020"},
      {"qmcs", ""},
  };

  UsedCar& Set(const std::string& name, const std::string& value) {
    for (auto& field : fields) {
      if (field.first == name) field.second = value;
    }
    return *this;
  }
  UsedCar& Drop(const std::string& name) {
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      if (it->first == name) {
        fields.erase(it);
        break;
      }
    }
    return *this;
  }
  std::string Xml() const {
    std::string xml = "<input>";
    for (const auto& field : fields) xml += Element(field.first, field.second);
    return xml + "</input>";
  }
};

UsedCar RedCar() {
  return UsedCar()
      .Set("kplx", "1")
      .Set("fphm", "00000022")
      .Set("cjhj", "-56000")
      .Set("hjse", "-1120.00")
      .Set("yfphm", "00000021");
}

// The device of these issuings.
const zvtest::IssuingDevice kIssuing{"20241210", "093000", "国家税务总局北京市税务局", "11100000000", kSkm};

Issued Issue(ZV_MxEscfp& codec, const std::string& xml) {
  return zvtest::IssueThroughCodec(codec, xml, kIssuing);
}

// The record as the device stores it: its two bytes, the status byte and the body length in
// front of the body; the filler byte, the tax-control code and the signature behind it.
std::string StoredRecord(const std::string& body, int status, const std::string& qmz = "") {
  const std::string tail = body + "00" + kSkm + qmz;
  return zvtest::FramedRecord(tail, status);
}

// A record written by hand from the layout tables, with a comment per field.
const char* const kFixtures[] = {"escfp_006_blue.rec", "escfp_006_red.rec", "escfp_006_blank.rec"};

// The signed text of the invoice in escfp_006_blue.rec, field by field.
const std::string kBlueSign =
    "011001900611" "00000021" "20241210" "0a1b2c3d4e5f60718293" "661234567890"
    "上海购车人" "310101198001010011" "上海市黄浦区1号" "021-12345678"
    "张三" "110101199001011234" "北京市海淀区" "13800000000"
    "京A12345" "110000123456" "轿车" "LSVAM4187C2184851" "大众牌SVW7180"
    "上海市公安局车辆管理所"
    "北京仿真测试科技有限公司" "北京市海淀区2号" "91110108MA01ZV0X9K" "工行 6222" "010-8888"
    "北京二手车市场" "91110000MA00ESC001" "北京市丰台区3号" "建行 6217" "010-6666"
    "56000.00" "李四" "备注" "" "" "N";

// ---------------------------------------------------------------- the whole road

TEST(MxEscfpRoad, IssuedRecordReadsBackToTheSignedTextAndTheSameBytes) {
  const struct {
    const char* name;
    UsedCar car;
    int kind;
    const char* price;
  } kCases[] = {
      {"positive", UsedCar(), 0, "<cjhj>56000.50</cjhj>"},
      {"negative", RedCar(), 1, "<cjhj>-56000.00</cjhj>"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto issuer = MakeCodec();
    Issued issued = Issue(*issuer, c.car.Xml());
    ASSERT_EQ(issued.code, 0) << issuer->ErrorMsg;
    const std::string signature(0x768, 'a');  // the length the writer announces at 282
    issuer->SetQmz(signature);

    const std::string record = StoredRecord(issued.body, c.kind, signature);
    auto reader = MakeReader();
    ASSERT_EQ(reader->ParseDeviceInvoice(record.c_str()), 0) << reader->ErrorMsg;
    EXPECT_EQ(reader->RecordLength, static_cast<int>(record.size()));
    EXPECT_EQ(reader->qmz, signature);
    EXPECT_EQ(reader->skm, kSkm);

    // Verification rebuilds the text from the stored record: it must be the one signed.
    std::string rebuilt;
    ASSERT_EQ(reader->BuildSignData(rebuilt), 0);
    EXPECT_EQ(rebuilt, issued.sign);

    std::string rewritten;
    ASSERT_EQ(reader->BuildDeviceInvoice(rewritten), 0) << reader->ErrorMsg;
    EXPECT_EQ(rewritten, issued.body);

    reader->Xh = 1;
    std::string group;
    ASSERT_EQ(reader->BuildGroupXml(group), 0);
    EXPECT_EQ(group.rfind("<group xh=\"1\">\n<fpdm>011001900611</fpdm>\n", 0), 0u) << group;
    EXPECT_NE(group.find(c.price), std::string::npos) << group;
    EXPECT_NE(group.find("<zzsbz>ZZ9</zzsbz>"), std::string::npos);
  }
}

TEST(MxEscfpRoad, SignedTextOfAnIssuingTakesTheStoredForms) {
  auto codec = MakeCodec();
  const std::string longVin = "LSVAM4187C2184851" + std::string(30, 'X');  // 47 bytes
  Issued issued = Issue(*codec, UsedCar().Set("clsbh", longVin).Xml());
  ASSERT_EQ(issued.code, 0) << codec->ErrorMsg;
  EXPECT_EQ(codec->gfmc, "上海购车人");
  EXPECT_EQ(codec->bz, "备注");
  EXPECT_EQ(codec->hjje, "56000.50");
  EXPECT_EQ(codec->clsbh, longVin.substr(0, 40));
  EXPECT_EQ(codec->yfpdm, "");
  EXPECT_EQ(codec->yfphm, "");
  EXPECT_EQ(codec->skm, kSkm);
  EXPECT_NE(issued.sign.find("上海购车人310101198001010011"), std::string::npos);
  EXPECT_NE(issued.sign.find(longVin.substr(0, 40) + "大众牌"), std::string::npos);
  EXPECT_EQ(issued.sign.substr(issued.sign.size() - 17), "56000.50李四备注N");
}

TEST(MxEscfpRoad, RedInvoiceWithAnAllZeroReversedCodeKeepsItsDigits) {
  auto codec = MakeCodec();
  Issued issued =
      Issue(*codec, RedCar().Set("yfpdm", "000000000000").Set("yfphm", "00000000").Xml());
  ASSERT_EQ(issued.code, 0) << codec->ErrorMsg;
  EXPECT_EQ(issued.body.substr(310 - 14, 20), std::string(20, '0'));
  EXPECT_EQ(codec->yfpdm, "000000000000");
  auto reader = MakeReader();
  ASSERT_EQ(reader->ParseDeviceInvoice(StoredRecord(issued.body, 1).c_str()), 0);
  EXPECT_EQ(reader->yfpdm, "");
  std::string rebuilt;
  reader->BuildSignData(rebuilt);
  // An all-zero reversed code reads back as none, and is signed as none at issuing too.
  EXPECT_EQ(rebuilt, issued.sign);
  EXPECT_EQ(rebuilt.substr(rebuilt.size() - 18), "-56000.00李四备注N");
}

// ---------------------------------------------------------------- hand-written records

TEST(MxEscfpFixture, UploadedPositiveInvoice) {
  const std::string record = zvtest::LoadRecordFixture("escfp_006_blue.rec");
  auto codec = MakeReader();
  ASSERT_EQ(codec->ParseDeviceInvoice(record.c_str()), 0) << codec->ErrorMsg;
  EXPECT_EQ(codec->ErrorMsg, "");
  EXPECT_EQ(codec->RecordLength, static_cast<int>(record.size()));
  EXPECT_EQ(codec->StatusByte, 0x80);
  EXPECT_EQ(codec->KplxValue, 0);
  EXPECT_EQ(codec->kprq, "20241210");
  EXPECT_EQ(codec->kpsj, "093000");
  EXPECT_EQ(codec->hjje, "56000.00");
  EXPECT_EQ(codec->hjse, "1120.00");
  EXPECT_EQ(codec->swjgdm, "11100000000");
  EXPECT_EQ(codec->xhdwsbh, "91110108MA01ZV0X9K");
  EXPECT_EQ(codec->zfrq, "");
  EXPECT_EQ(codec->zfr, "");
  EXPECT_EQ(codec->sksbbh, "661234567890");
  EXPECT_EQ(codec->ykfsje, "0.00");
  EXPECT_EQ(codec->fpdm, "011001900611");
  EXPECT_EQ(codec->fphm, "00000021");
  EXPECT_EQ(codec->yfpdm, "");
  EXPECT_EQ(codec->yfphm, "");
  EXPECT_EQ(codec->clsbh, "LSVAM4187C2184851");
  EXPECT_EQ(codec->gfdm, "310101198001010011");
  EXPECT_EQ(codec->xfdm, "110101199001011234");
  EXPECT_EQ(codec->kpflx, "1");
  EXPECT_EQ(codec->swjgmc, "国家税务总局北京市税务局");
  EXPECT_EQ(codec->zzsbz, "ZZ9");
  EXPECT_EQ(codec->ykpsl, "0.02");
  EXPECT_EQ(codec->spbm, "1090305990000000000");
  EXPECT_EQ(codec->ptlx, "1");
  EXPECT_EQ(codec->ptxh, "P01");
  EXPECT_EQ(codec->skm, kSkm);
  EXPECT_EQ(codec->qmz, "5349474e41545552");

  std::string sign = "replaced";
  ASSERT_EQ(codec->BuildSignData(sign), 0);
  EXPECT_EQ(sign, kBlueSign);

  codec->Xh = 4;
  std::string group = "before\n";
  ASSERT_EQ(codec->BuildGroupXml(group), 0);
  EXPECT_EQ(group,
            "before\n"
            "<group xh=\"4\">\n<fpdm>011001900611</fpdm>\n<fphm>00000021</fphm>\n"
            "<fpzt>0</fpzt>\n<ptlx>1</ptlx>\n<ptxh>P01</ptxh>\n<scbz>1</scbz>\n"
            "<kprq>20241210</kprq>\n<kpsj>093000</kpsj>\n<sksbbh>661234567890</sksbbh>\n"
            "<skm>0a1b2c3d4e5f60718293</skm>\n"
            "<gfmc>上海购车人</gfmc>\n<gfdm>310101198001010011</gfdm>\n"
            "<gfdz>上海市黄浦区1号</gfdz>\n<gfdh>021-12345678</gfdh>\n<kpflx>1</kpflx>\n"
            "<xfmc>张三</xfmc>\n<xfdm>110101199001011234</xfdm>\n<xfdz>北京市海淀区</xfdz>\n"
            "<xfdh>13800000000</xfdh>\n<cpzh>京A12345</cpzh>\n<djzh>110000123456</djzh>\n"
            "<cllx>轿车</cllx>\n<clsbh>LSVAM4187C2184851</clsbh>\n<cpxh>大众牌SVW7180</cpxh>\n"
            "<zrdclglsmc>上海市公安局车辆管理所</zrdclglsmc>\n"
            "<jypmdwmc>北京仿真测试科技有限公司</jypmdwmc>\n<jypmdwdz>北京市海淀区2号</jypmdwdz>\n"
            "<jypmdwsbh>91110108MA01ZV0X9K</jypmdwsbh>\n<jypmdwyhzh>工行 6222</jypmdwyhzh>\n"
            "<jypmdwdh>010-8888</jypmdwdh>\n<escscmc>北京二手车市场</escscmc>\n"
            "<escscdz>北京市丰台区3号</escscdz>\n<escscsbh>91110000MA00ESC001</escscsbh>\n"
            "<escscyhzh>建行 6217</escscyhzh>\n<escscdh>010-6666</escscdh>\n"
            "<cjhj>56000.00</cjhj>\n<hjse>1120.00</hjse>\n<kpr>李四</kpr>\n<bz>备注</bz>\n"
            "<cgswspzhm>CG001</cgswspzhm>\n<kpbs>1</kpbs>\n<zzsbz>ZZ9</zzsbz>\n<ykfpdm/>\n"
            "<ykfphm/>\n<ykpxse>100.00</ykpxse>\n<ykpsl>0.02</ykpsl>\n<ykpse>2.00</ykpse>\n"
            "<kjwspzbs>0</kjwspzbs>\n<zzswspzhm/>\n<wspzxse/>\n<wspzsl/>\n<wspzse/>\n"
            "<bmbbbh>33.0</bmbbbh>\n<spbm>1090305990000000000</spbm>\n<zxbm/>\n"
            "<yhzcbs>0</yhzcbs>\n<slbs/>\n<zzstsgl/>\n<yfpdm/>\n<yfphm/>\n<zfrq/>\n<zfr/>\n"
            "<qmcs/>\n<qmz>5349474e41545552</qmz>\n<ykfsje>0.00</ykfsje>\n</group>\n");
}

TEST(MxEscfpFixture, UnsignedRedInvoiceEndsAfterItsTaxControlCode) {
  const std::string record = zvtest::LoadRecordFixture("escfp_006_red.rec");
  auto codec = MakeReader();
  codec->qmz = "previous";
  ASSERT_EQ(codec->ParseDeviceInvoice(record.c_str()), 0) << codec->ErrorMsg;
  EXPECT_EQ(codec->RecordLength, static_cast<int>(record.size()));
  EXPECT_EQ(codec->KplxValue, 1);
  EXPECT_EQ(codec->hjje, "-56000.00");
  EXPECT_EQ(codec->hjse, "-1120.00");
  EXPECT_EQ(codec->ykfsje, "0.00");  // never signed
  EXPECT_EQ(codec->yfpdm, "011001900611");
  EXPECT_EQ(codec->yfphm, "00000021");
  EXPECT_EQ(codec->bz, "红冲");
  // The device's texts in the empty places are stepped over, whatever they hold.
  EXPECT_EQ(codec->bmbbbh, "33.0");
  EXPECT_EQ(codec->ptxh, "P01");
  EXPECT_EQ(codec->skm, "9f8e7d6c5b4a39281706");
  EXPECT_EQ(codec->qmz, "previous");  // the record carries no signature

  std::string sign;
  codec->BuildSignData(sign);
  EXPECT_EQ(sign,
            "011001900611" "00000022" "20241211" "9f8e7d6c5b4a39281706" "661234567890"
            "上海购车人" "310101198001010011" "上海市黄浦区1号" "021-12345678"
            "张三" "110101199001011234" "北京市海淀区" "13800000000"
            "京A12345" "110000123456" "轿车" "LSVAM4187C2184851" "大众牌SVW7180"
            "上海市公安局车辆管理所"
            "北京仿真测试科技有限公司" "北京市海淀区2号" "91110108MA01ZV0X9K" "工行 6222"
            "010-8888" "北京二手车市场" "91110000MA00ESC001" "北京市丰台区3号" "建行 6217"
            "010-6666" "-56000.00" "李四" "红冲" "011001900611" "00000021" "N");
}

TEST(MxEscfpFixture, BlankPaperRecordEndsAfterItsNumber) {
  const std::string record = zvtest::LoadRecordFixture("escfp_006_blank.rec");
  auto codec = MakeReader();
  codec->gfmc = "kept";
  codec->skm = "previous";
  codec->yfpdm = "kept too";
  ASSERT_EQ(codec->ParseDeviceInvoice(record.c_str()), 0) << codec->ErrorMsg;
  EXPECT_EQ(codec->KplxValue, 2);
  EXPECT_EQ(codec->RecordLength, 290 + kCodeDigits + kNumberDigits);
  EXPECT_EQ(codec->zfrq, "20241212");
  EXPECT_EQ(codec->zfr, "王五");
  EXPECT_EQ(codec->fphm, "00000030");
  EXPECT_EQ(codec->hjje, "0.00");
  EXPECT_EQ(codec->gfmc, "kept");
  EXPECT_EQ(codec->skm, "previous");
  EXPECT_EQ(codec->yfpdm, "kept too");
  std::string sign;
  codec->BuildSignData(sign);
  EXPECT_EQ(sign.back(), 'Y');
}

TEST(MxEscfpFixture, StatusByteGivesStateUploadFlagAndSigns) {
  const struct {
    const char* status;
    const char* fpzt;
    const char* scbz;
    const char* price;
    char flag;
  } kCases[] = {
      {"00", "0", "0", "56000.00", 'N'}, {"83", "3", "1", "56000.00", 'Y'},
      {"04", "4", "0", "-56000.00", 'Y'}, {"81", "1", "1", "-56000.00", 'N'},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.status);
    std::string record = zvtest::LoadRecordFixture("escfp_006_blue.rec");
    record.replace(4, 2, c.status);
    auto codec = MakeReader();
    ASSERT_EQ(codec->ParseDeviceInvoice(record.c_str()), 0);
    codec->Xh = 1;
    std::string group;
    codec->BuildGroupXml(group);
    EXPECT_NE(group.find("<fpzt>" + std::string(c.fpzt) + "</fpzt>"), std::string::npos);
    EXPECT_NE(group.find("<scbz>" + std::string(c.scbz) + "</scbz>"), std::string::npos);
    EXPECT_NE(group.find("<cjhj>" + std::string(c.price) + "</cjhj>"), std::string::npos);
    EXPECT_NE(group.find("<ykfsje>0.00</ykfsje>"), std::string::npos);
    std::string sign;
    codec->BuildSignData(sign);
    EXPECT_EQ(sign.back(), c.flag);
  }
}

TEST(MxEscfpFixture, ZeroRedAmountsStayUnsigned) {
  std::string record = zvtest::LoadRecordFixture("escfp_006_red.rec");
  record.replace(22, 24, std::string(24, '0'));
  auto codec = MakeReader();
  ASSERT_EQ(codec->ParseDeviceInvoice(record.c_str()), 0);
  EXPECT_EQ(codec->hjje, "0.00");
  EXPECT_EQ(codec->hjse, "0.00");
}

// ---------------------------------------------------------------- reader

TEST(MxEscfpReader, TrailerAndLeadingChecks) {
  const std::string blue = zvtest::LoadRecordFixture("escfp_006_blue.rec");
  const std::string unsignedBlue = blue.substr(0, blue.size() - 16);
  // The body length once more, for the record without its signature.
  char shortLength[9];
  std::snprintf(shortLength, sizeof shortLength, "%08x",
                static_cast<unsigned>((unsignedBlue.size() - 14) / 2));
  const std::string noSignature = unsignedBlue.substr(0, 6) + shortLength + unsignedBlue.substr(14);
  char longerLength[9];
  std::snprintf(longerLength, sizeof longerLength, "%08x",
                static_cast<unsigned>((unsignedBlue.size() - 12) / 2));
  const std::string withOneByteMore =
      unsignedBlue.substr(0, 6) + longerLength + unsignedBlue.substr(14) + "ab";
  std::string oneShort = blue;
  oneShort.pop_back();
  const struct {
    const char* name;
    std::string record;
    int codeDigits, numberDigits;
    int64_t code;
  } kCases[] = {
      {"signature of the announced length", blue, 12, 8, 0},
      {"no signature", noSignature, 12, 8, 0},
      {"one character short", oneShort, 12, 8, kMxRecordLength},
      {"signature of another length", withOneByteMore, 12, 8, kMxRecordLength},
      {"code width not set", blue, 0, 8, kMxNoCodeDigits},
      {"number width not set", blue, 12, 0, kMxNoNumberDigits},
      {"code width from another device", blue, 10, 8, kMxRecordLength},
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
      EXPECT_EQ(codec->RecordLength, static_cast<int>(c.record.size()));
    }
  }
}

TEST(MxEscfpReader, BodyLengthBeyondTheTextSetsOnlyTheLeadingFields) {
  std::string record = zvtest::LoadRecordFixture("escfp_006_blue.rec");
  record.replace(6, 8, "00000292");  // one byte more than the text holds
  auto codec = MakeReader();
  EXPECT_EQ(codec->ParseDeviceInvoice(record.c_str()), kMxRecordLength);
  EXPECT_EQ(codec->StatusByte, 0x80);
  EXPECT_EQ(codec->RecordLength, 0x292);
  EXPECT_EQ(codec->kprq, "");
  EXPECT_EQ(codec->hjje, "");
}

TEST(MxEscfpReader, RecordsFollowOneAnother) {
  const std::string all = zvtest::LoadRecordFixture("escfp_006_blue.rec") + zvtest::LoadRecordFixture("escfp_006_blank.rec") +
                          zvtest::LoadRecordFixture("escfp_006_red.rec");
  auto codec = MakeReader();
  size_t at = 0;
  std::vector<std::string> numbers;
  while (at < all.size()) {
    ASSERT_EQ(codec->ParseDeviceInvoice(all.c_str() + at), 0) << at;
    numbers.push_back(codec->fphm);
    at += codec->RecordLength;
    codec->ResetRecord();
    EXPECT_EQ(codec->RecordLength, 0);
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"00000021", "00000030", "00000022"}));
}

TEST(MxEscfpReader, LengthPrefixBeyondTheRecordIsALengthError) {
  std::string record = zvtest::LoadRecordFixture("escfp_006_blue.rec");
  ASSERT_EQ(record.substr(1266, 2), "03");  // ptxh, the last length-prefixed text
  record.replace(1266, 2, "FF");
  auto codec = MakeReader();
  EXPECT_EQ(codec->ParseDeviceInvoice(record.c_str()), kMxRecordLength);
  EXPECT_EQ(codec->gfmc, "上海购车人");  // read before the failure, kept
  EXPECT_EQ(codec->ptlx, "1");
  EXPECT_EQ(codec->ptxh, "");
  EXPECT_EQ(codec->skm, "");
}

TEST(MxEscfpReader, SurvivesEveryTruncation) {
  for (const char* name : kFixtures) {
    SCOPED_TRACE(name);
    const std::string record = zvtest::LoadRecordFixture(name);
    for (size_t n = 0; n < record.size(); ++n) {
      const std::string cut = record.substr(0, n);
      auto codec = MakeReader();
      ASSERT_EQ(codec->ParseDeviceInvoice(cut.c_str()), kMxRecordLength) << n;
    }
  }
}

TEST(MxEscfpReader, SurvivesByteMutations) {
  for (const char* name : kFixtures) {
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
          ASSERT_GT(codec->RecordLength, 0);
          std::string out;
          codec->Xh = 1;
          codec->BuildGroupXml(out);
          codec->BuildSignData(out);
          zvtest::HandIssuingDevice(*codec, kIssuing);
          codec->BuildDeviceInvoice(out);
        }
      }
    }
  }
}

// ---------------------------------------------------------------- request

TEST(MxEscfpRequest, FieldsAsTheyCome) {
  auto codec = MakeCodec();
  ASSERT_EQ(ParseRequest(*codec, UsedCar().Set("fpdm", "1100190061").Xml()), 0);
  EXPECT_EQ(codec->ErrorMsg, "");
  EXPECT_EQ(codec->fpdm, "1100190061");  // no change to 12 digits
  EXPECT_EQ(codec->yfpdm, "011001900611");
  EXPECT_EQ(codec->KplxValue, 0);
  EXPECT_EQ(codec->gfmc, " 上海购车人 ");  // kept as sent until the record is written
  EXPECT_EQ(codec->hjje, "56000.505");
  EXPECT_EQ(codec->hjse, "1120");
  EXPECT_EQ(codec->escscsbh, "91110000MA00ESC001");
  EXPECT_EQ(codec->zzstsgl, "");
  EXPECT_EQ(codec->xhdwsbh, "91110108MA01ZV0X9K");
  EXPECT_EQ(codec->GetXhdwsbh(), "91110108MA01ZV0X9K");
  EXPECT_EQ(codec->jshj, "");
  EXPECT_EQ(codec->ghdwmc, "");
}

TEST(MxEscfpRequest, IssuerKindChoosesTheSellersTaxNumber) {
  const struct {
    const char* name;
    const char* kpflx;  // null: no kpflx element
    const char* xhdwsbh;
  } kCases[] = {
      {"dealer", "1", "91110108MA01ZV0X9K"}, {"auction firm", "2", "91110108MA01ZV0X9K"},
      {"market", "3", "91110000MA00ESC001"}, {"other kind", "4", ""},
      {"empty", "", ""},                     {"missing", nullptr, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    UsedCar car;
    if (c.kpflx) {
      car.Set("kpflx", c.kpflx);
    } else {
      car.Drop("kpflx");
    }
    auto codec = MakeCodec();
    ASSERT_EQ(ParseRequest(*codec, car.Xml()), 0);
    EXPECT_EQ(codec->xhdwsbh, c.xhdwsbh);
  }
}

TEST(MxEscfpRequest, ElementsAreReadOnlyInTheirOrder) {
  auto codec = MakeCodec();
  ParseRequest(*codec, "<input><cjhj>5</cjhj><kplx>1</kplx><gfmc>A</gfmc><hjse>2</hjse></input>");
  EXPECT_EQ(codec->hjje, "");  // stands before kplx: passed over
  EXPECT_EQ(codec->KplxValue, 1);
  EXPECT_EQ(codec->gfmc, "A");
  EXPECT_EQ(codec->hjse, "2");

  auto other = MakeCodec();
  ParseRequest(*other, "<input><kplx>1</kplx><fpdm>x</fpdm><gfmc>A</gfmc></input>");
  EXPECT_EQ(other->fpdm, "x");
  EXPECT_EQ(other->kplx, "");  // before fpdm, which is looked up first
  EXPECT_EQ(other->KplxValue, 0);
  EXPECT_EQ(other->gfmc, "A");
}

// ---------------------------------------------------------------- writer

TEST(MxEscfpWriter, LayoutOfAPositiveInvoice) {
  auto codec = MakeCodec();
  Issued issued = Issue(*codec, UsedCar().Set("cjhj", "56000").Xml());
  ASSERT_EQ(issued.code, 0) << codec->ErrorMsg;
  const std::string& body = issued.body;
  auto at = [&](size_t position, size_t count) { return body.substr(position - 14, count); };
  EXPECT_EQ(at(14, 8), "20241210");
  EXPECT_EQ(at(22, 24), "000000557300" "00000001b580");  // 56000.00, 1120.00
  EXPECT_EQ(at(46, 24), "313131303030303030303020");
  EXPECT_EQ(at(70, 40), "3131303130313139393030313031313233342020");  // xfdm
  EXPECT_EQ(at(110, 40), "3331303130313139383030313031303031312020");  // gfdm
  EXPECT_EQ(at(150, 40), "39313131303130384d4130315a563058394b2020");  // xhdwsbh
  EXPECT_EQ(at(190, 22), "00" "093000" "00000000000000");
  EXPECT_EQ(at(212, 40), TextToHexPadded("", 20));  // zfr
  EXPECT_EQ(at(252, 18), "00" "0001" "661234567890");
  EXPECT_EQ(at(270, 20), "000000000000" "0768" "0000");
  EXPECT_EQ(at(290, 40), "011001900611" "00000021" "00000000000000000000");
  EXPECT_EQ(at(330, 80), TextToHexPadded("LSVAM4187C2184851", 40));
  EXPECT_EQ(at(410, 22), "0Ac9cfbaa3b9bab3b5c8cb");  // gfmc, trimmed
  // zzsbz, the 30th length-prefixed text, then the rest and the eight empty texts.
  EXPECT_NE(body.find("0131" "035a5a39" "00" "00" "063130302e3030"), std::string::npos);
  EXPECT_EQ(body.substr(body.size() - 28), "0131" "03503031" "0000000000000000");
  // Writer and reader agree: the hand-written record of this invoice is this body.
  const std::string fixture = zvtest::LoadRecordFixture("escfp_006_blue.rec");
  std::string expected = fixture.substr(14, fixture.size() - 14 - 2 - 20 - 16);
  expected.replace(282 - 14, 4, "0768");          // the device writes the signature's length
  EXPECT_EQ(body, expected);
}

TEST(MxEscfpWriter, RefusesWhatTheRecordCannotHold) {
  const std::string longText(256, 'a');
  const struct {
    const char* name;
    std::function<void(ZV_MxEscfp&)> spoil;
  } kCases[] = {
      {"kind 2", [](ZV_MxEscfp& c) { c.KplxValue = 2; }},
      {"kind 3", [](ZV_MxEscfp& c) { c.KplxValue = 3; }},
      {"kind -1", [](ZV_MxEscfp& c) { c.KplxValue = -1; }},
      {"text of 256 bytes", [&](ZV_MxEscfp& c) { c.zzstsgl = longText; }},
      {"tax office name of 256 bytes", [&](ZV_MxEscfp& c) { c.swjgmc = longText; }},
      {"price of 16^12 fen", [](ZV_MxEscfp& c) { c.hjje = "2814749767106.56"; }},
      {"tax beyond 64 bits", [](ZV_MxEscfp& c) { c.hjse = "99999999999999999999"; }},
      {"code of another width", [](ZV_MxEscfp& c) { c.fpdm = "1100190061"; }},
      {"number of another width", [](ZV_MxEscfp& c) { c.fphm = "000000210"; }},
      {"red invoice without the reversed invoice",
       [](ZV_MxEscfp& c) {
         c.KplxValue = 1;
         c.yfpdm.clear();
       }},
      {"red invoice with a short reversed number",
       [](ZV_MxEscfp& c) {
         c.KplxValue = 1;
         c.yfpdm = "011001900611";
         c.yfphm = "21";
       }},
      {"issue date of 7 digits", [](ZV_MxEscfp& c) { c.kprq = "2024121"; }},
      {"issue time of 4 digits", [](ZV_MxEscfp& c) { c.kpsj = "0930"; }},
      {"device number of 13 digits", [](ZV_MxEscfp& c) { c.sksbbh = "6612345678901"; }},
      {"code width not set", [](ZV_MxEscfp& c) { c.CodeDigits = 0; }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto codec = MakeCodec();
    ASSERT_EQ(Issue(*codec, UsedCar().Xml()).code, 0);
    c.spoil(*codec);
    std::string body = "old";
    EXPECT_EQ(codec->BuildDeviceInvoice(body), kMxRecordFieldRefused);
    EXPECT_EQ(codec->ErrorCode, kMxRecordFieldRefused);
    EXPECT_EQ(codec->ErrorMsg, MxMessageText(kMxRecordFieldRefused));
    EXPECT_EQ(body, "");
  }
  // The widest price the record holds still goes through.
  auto codec = MakeCodec();
  ASSERT_EQ(Issue(*codec, UsedCar().Set("cjhj", "2814749767106.55").Xml()).code, 0);
}

TEST(MxEscfpWriter, FixedWidthTextsAreCutToTheirFields) {
  auto codec = MakeCodec();
  Issued issued = Issue(*codec, UsedCar().Set("xfdm", std::string(25, '1')).Xml());
  ASSERT_EQ(issued.code, 0) << codec->ErrorMsg;
  EXPECT_EQ(issued.body.substr(70 - 14, 40), TextToHexPadded(std::string(20, '1'), 20));
  // The body keeps the whole seller's code, and that is what is read back and signed.
  EXPECT_EQ(codec->xfdm, std::string(25, '1'));
  EXPECT_NE(issued.sign.find("张三" + std::string(25, '1')), std::string::npos);
}

// ---------------------------------------------------------------- signed text and group

TEST(MxEscfpSign, CodesOfTwelveDigitsLoseTheirLeadingZeros) {
  const struct {
    const char* name;
    const char* fpdm;
    const char* signedCode;
  } kCases[] = {
      {"12 digits from 00", "001100190061", "1100190061"},
      {"12 digits from 01", "011001900611", "011001900611"},
      {"10 digits", "1100190061", "1100190061"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto codec = MakeCodec();
    codec->fpdm = c.fpdm;
    codec->yfpdm = c.fpdm;
    codec->KplxValue = 1;
    std::string sign;
    ASSERT_EQ(codec->BuildSignData(sign), 0);
    EXPECT_EQ(sign, std::string(c.signedCode) + "0.00" + c.signedCode + "N");
    codec->Xh = 2;
    std::string group;
    ASSERT_EQ(codec->BuildGroupXml(group), 0);
    EXPECT_NE(group.find("<fpdm>" + std::string(c.fpdm) + "</fpdm>"), std::string::npos);
    EXPECT_NE(group.find("<yfpdm>" + std::string(c.fpdm) + "</yfpdm>"), std::string::npos);
  }
}

TEST(MxEscfpSign, TextsGoInAsTheFieldsHoldThem) {
  auto codec = MakeCodec();
  codec->gfmc = " a ";
  codec->kpflx = "1";
  codec->zzsbz = "not signed";
  codec->hjje = "12.5";
  codec->KplxValue = 4;
  std::string sign;
  codec->BuildSignData(sign);
  EXPECT_EQ(sign, " a 12.50Y");
}

TEST(MxEscfpGroup, NeedsItsSequenceNumber) {
  auto codec = MakeReader();
  ASSERT_EQ(codec->ParseDeviceInvoice(zvtest::LoadRecordFixture("escfp_006_blue.rec").c_str()), 0);
  std::string out = "kept";
  EXPECT_EQ(codec->BuildGroupXml(out), kMxNoSequence);
  EXPECT_EQ(codec->ErrorMsg, MxMessageText(kMxNoSequence));
  EXPECT_EQ(out, "kept");
  codec->Xh = 7;
  ASSERT_EQ(codec->BuildGroupXml(out), 0);
  EXPECT_EQ(codec->ErrorMsg, "");
  EXPECT_EQ(out.rfind("kept<group xh=\"7\">\n", 0), 0u);
  EXPECT_EQ(out.find("<xhdwsbh>"), std::string::npos);
  EXPECT_EQ(out.find("<kplx>"), std::string::npos);
  EXPECT_EQ(out.find("<swjgmc>"), std::string::npos);
}

// ---------------------------------------------------------------- the slots that do nothing

TEST(MxEscfpCodec, FreshCodecAndItsIdleSlots) {
  auto codec = MakeCodec();
  ASSERT_NE(codec, nullptr);
  EXPECT_EQ(codec->fplxdm, "006");
  EXPECT_EQ(codec->GetFplxdm(), "006");
  EXPECT_EQ(codec->ErrorCode, 0);
  EXPECT_EQ(codec->GetBufferSize(), 8192);
  EXPECT_EQ(codec->CheckInvoice(), 0);
  EXPECT_EQ(codec->ReservedOperation(), 0);
  XmlDocument doc;
  doc.LoadText("<fpsj><gfmc>A</gfmc></fpsj>");
  EXPECT_EQ(codec->ParseInvoiceXml(doc), 0);
  EXPECT_EQ(codec->gfmc, "");

  // Used-car invoices carry no tax rates: counting reads nothing and moves nothing.
  const std::string record = zvtest::LoadRecordFixture("escfp_006_blue.rec");
  codec->CodeDigits = kCodeDigits;
  codec->NumberDigits = kNumberDigits;
  codec->RecordLength = 5;
  EXPECT_EQ(codec->CountTaxRates(record.c_str()), 0);
  EXPECT_EQ(codec->RecordLength, 5);
  EXPECT_TRUE(codec->TaxRateTotals.empty());
  EXPECT_EQ(codec->fphm, "");
  codec->Xh = 3;
  codec->ResetRecord();
  EXPECT_EQ(codec->RecordLength, 0);
  EXPECT_EQ(codec->Xh, 0);
}

TEST(MxEscfpCodec, VoidChecksTakeThePriceFromTheRecord) {
  auto codec = MakeReader();
  ASSERT_EQ(codec->ParseDeviceInvoice(zvtest::LoadRecordFixture("escfp_006_blue.rec").c_str()), 0);
  codec->SetZfrqZfr("20241215", "王五");
  codec->SetLastDeclareTime("20241101000000");
  EXPECT_EQ(codec->CheckBlankout("56000", "20241101"), 0);
  EXPECT_EQ(codec->CheckBlankout("1120", "20241101"), kMxVoidAmount);
  std::string data;
  codec->BuildBlankoutData(data);
  EXPECT_EQ(data, "20241215" "000000557300" + TextToHexPadded("王五", 20) +
                      "011001900611" "00000021");
}

}  // namespace
}  // namespace zv
