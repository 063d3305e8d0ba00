/*
 * Exercises the codec that the registry creates for "025", from request XML to signed text and
 * device record and back again. Helpers build a request, issue it and frame the resulting body as
 * a stored record; a second codec then reads that record and has to rebuild the same signed text.
 * Hand-written records check the reader without relying on the writer. Reading needs the code and
 * number widths set first, and BuildGroupXml needs Xh. Positions such as 190 or 286 in the
 * expectations count from the start of the framed record, whose body begins at 14.
 */
#include <gtest/gtest.h>

#include "support/codec_harness.h"
#include "support/fixtures.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "codecs/mx_jsfp.h"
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

const char kSkm[] = "12345678901234567890";  // the device's tax-control code of a roll invoice
// These widths decide where everything behind the fixed header lies: the code starts at 290, the
// number at 302, the reversed invoice at 310 and the rest at 330.
constexpr int kCodeDigits = 12;
constexpr int kNumberDigits = 8;
const char kPetrol[] = "1070101010100000000";  // ninth character 1: 1388 litres a tonne
const char kDiesel[] = "1070101030100000000";  // ninth character 3: 1176 litres a tonne

// The registry returns a plain pointer, which the unique_ptr takes over and deletes. For an object
// of another type dynamic_cast gives null; the registry test at the end asserts that it doesn't.
std::unique_ptr<ZV_MxJsfp> MakeCodec() {
  return std::unique_ptr<ZV_MxJsfp>(dynamic_cast<ZV_MxJsfp*>(CreateMxFunction("025")));
}

// ParseDeviceInvoice and CountTaxRates refuse to start while either width is 0, so a codec that is
// to read records comes from here and not from MakeCodec.
std::unique_ptr<ZV_MxJsfp> MakeReader() {
  auto codec = MakeCodec();
  codec->CodeDigits = kCodeDigits;
  codec->NumberDigits = kNumberDigits;
  return codec;
}

// Filled by position in the tests' initializers. All ten members are strings, so swapping two of
// them still compiles and silently moves values into the wrong elements.
struct Line {
  std::string spmc, dw, spsl, dj, je, sl, se, hsdj, hsje, spbm;
};

// xh is the 1-based line number that the codec uses to place the group in its list. Elements
// without a member in Line get a fixed value here, for instance hsbz "1".
std::string GoodsGroup(int xh, const Line& l) {
  return "<group xh=\"" + std::to_string(xh) + "\">" + Element("fphxz", "0") +
         Element("spmc", l.spmc) + Element("spsm", "") + Element("ggxh", "") +
         Element("dw", l.dw) + Element("spsl", l.spsl) + Element("dj", l.dj) +
         Element("je", l.je) + Element("sl", l.sl) + Element("se", l.se) + Element("hsbz", "1") +
         Element("hsdj", l.hsdj) + Element("hsje", l.hsje) + Element("spbm", l.spbm) +
         Element("zxbm", "") + Element("yhzcbs", "0") + Element("slbs", "") +
         Element("zzstsgl", "") + "</group>";
}

// An issuing request's invoice fields, in the order in which the codec reads them.
struct Invoice {
  std::string fpdm = "144031900111", fphm = "00001234";
  // tspz and cpyqybs are empty by default, so a request counts as refined oil only when a test
  // sets tspz to "08".
  std::string kplx = "0", tspz, cpyqybs;
  std::string xhdwsbh = "91310000MA1K000001", xhdwmc = "销方公司";
  // The blanks around this name, and the one behind bz below, are deliberate: the record holds the
  // trimmed text, and the signed text has to use that same form.
  std::string ghdwsbh = "91310000MA1K000002", ghdwmc = " 购方公司 ";
  std::string fppy = "FP01";
  std::vector<Line> fyxm;
  std::vector<OtherItem> qtxm;
  std::string hjje = "100", hjse = "13", jshj = "113", bz = "卷票 ", skr = "收款";
  std::string yfpdm, yfphm;
};

// The element order matters, because the codec reads elements only in their expected sequence; one
// that is moved ahead of its place is silently left empty.
std::string RequestXml(const Invoice& v) {
  std::string xml = "<input>" + Element("fpdm", v.fpdm) + Element("fphm", v.fphm) +
                    Element("cpyqybs", v.cpyqybs) + Element("kplx", v.kplx) +
                    Element("ptlx", "1") + Element("ptxh", "P01") + Element("tspz", v.tspz) +
                    Element("xhdwsbh", v.xhdwsbh) + Element("xhdwmc", v.xhdwmc) +
                    Element("xhdwdzdh", "上海市 021-1234") + Element("xhdwyhzh", "工行 6222") +
                    Element("ghdwsbh", v.ghdwsbh) + Element("ghdwmc", v.ghdwmc) +
                    Element("ghdwdzdh", "") + Element("ghdwyhzh", "") +
                    Element("bmbbbh", "33.0") + Element("fppy", v.fppy);
  // The count comes from the list itself and the groups are numbered from 1, so a request built
  // here keeps every xh between 1 and count. The tests of bad counts and numbers write their XML
  // by hand instead.
  xml += "<fyxm count=\"" + std::to_string(v.fyxm.size()) + "\">";
  for (size_t i = 0; i < v.fyxm.size(); ++i) xml += GoodsGroup(static_cast<int>(i + 1), v.fyxm[i]);
  xml += "</fyxm><qtxm count=\"" + std::to_string(v.qtxm.size()) + "\">";
  for (size_t i = 0; i < v.qtxm.size(); ++i) {
    xml += "<group xh=\"" + std::to_string(i + 1) + "\">" + Element("sl", v.qtxm[i].sl) +
           Element("je", v.qtxm[i].je) + Element("se", v.qtxm[i].se) + "</group>";
  }
  xml += "</qtxm>";
  xml += Element("zhsl", "0.13") + Element("hjje", v.hjje) + Element("hjse", v.hjse) +
         Element("jshj", v.jshj) + Element("bz", v.bz) + Element("skr", v.skr) +
         Element("fhr", "复核") + Element("kpr", "张三") + Element("jmbbh", "") +
         Element("zyspmc", "") + Element("spsm", "") + Element("qdbz", "0") +
         Element("ssyf", "202403") + Element("kpjh", "0") + Element("tzdbh", "") +
         Element("yfpdm", v.yfpdm) + Element("yfphm", v.yfphm) + Element("qmcs", "") + "</input>";
  return xml;
}

// The device of these issuings.
const zvtest::IssuingDevice kIssuing{"20240315", "101112", "上海税务", "13100000000", kSkm};

// The codec keeps its state after this call. Tests go on to read its fields, alter them or write
// the body again, so each issuing uses a codec of its own.
Issued Issue(ZV_MxJsfp& codec, const std::string& xml) {
  return zvtest::IssueThroughCodec(codec, xml, kIssuing);
}

// The record as the device stores it: its two bytes, the status byte and the body length in
// front of the body, a filler byte, the tax-control code and the signature behind it.
std::string StoredRecord(const std::string& body, int status, const std::string& qmz = "") {
  const std::string tail = body + "00" + kSkm + qmz;
  // With an empty qmz the text ends after the tax-control code, which the reader accepts as a
  // record that has not been signed yet.
  return zvtest::FramedRecord(tail, status);
}

// A record written by hand from the layout tables, with a comment per field.
Invoice RoadInvoice(int kind) {
  // Meant for kind 0 or 1. Kind 1 turns the quantities, amounts and taxes negative, while rates
  // and unit prices stay positive.
  Invoice v;
  v.kplx = std::to_string(kind);
  const bool red = kind == 1;
  const std::string minus = red ? "-" : "";
  // Amounts with more decimals than the record keeps, so that only their stored form signs.
  v.fyxm = {Line{"餐费", "份", minus + "2", "40", minus + "80.004", "0.13", minus + "10.40", "45.2",
                 minus + "90.404", "3070401000000000000"},
            Line{"Tea", "", minus + "1", "20", minus + "20", "0.13", minus + "2.6", "22.6",
                 minus + "22.6", "3070401000000000000"}};
  v.qtxm = {OtherItem{"0.13", minus + "100", minus + "13"}};
  // The totals agree with the lines: 80.004 + 20 = 100.004, 10.40 + 2.6 = 13 and 90.404 + 22.6 =
  // 113.004. The record keeps two decimals of a total, so 100.00 and 113.00 are what gets signed.
  v.hjje = minus + "100.004";
  v.hjse = minus + "13";
  v.jshj = minus + "113.004";
  if (red) {
    v.fphm = "00001235";
    // The reversed invoice is the positive one with number 00001234, hence the different fphm
    // above.
    v.yfpdm = "144031900111";
    v.yfphm = "00001234";
  } else {
    // A positive invoice stores zeros here whatever the request says, and signs what it stores.
    v.yfpdm = "144031900110";
    v.yfphm = "00000070";
  }
  return v;
}

// ---------------------------------------------------------------- the whole road

TEST(MxJsfpRoad, IssuedRecordReadsBackToTheSignedTextAndTheSameBytes) {
  // Four passes: positive and red, each with and without refined oil. Issuer and reader are
  // separate objects, so whatever the reader shows must have come through the record and not from
  // fields left over from the request.
  for (int kind : {0, 1}) {
    for (bool oil : {false, true}) {
      SCOPED_TRACE("kind " + std::to_string(kind) + (oil ? " refined oil" : ""));
      Invoice v = RoadInvoice(kind);
      if (oil) v.tspz = "08";
      auto issuer = MakeCodec();
      Issued issued = Issue(*issuer, RequestXml(v));
      ASSERT_EQ(issued.code, 0) << issuer->ErrorMsg;
      // The expectation names the position in the framed record; taking off the 14 characters of
      // the frame gives the index in the body, here 286 - 14 = 272.
      EXPECT_EQ(issued.body.substr(286 - 14, 4), oil ? "001b" : "0000");
      // 0x768 is 1896 characters. The reader accepts a signature only at the announced length, so
      // a shorter dummy would make the parse below fail with kMxRecordLength.
      const std::string signature(0x768, 'a');  // the length the writer announces at 282
      issuer->SetQmz(signature);

      const std::string record = StoredRecord(issued.body, kind, signature);
      auto reader = MakeReader();
      ASSERT_EQ(reader->ParseDeviceInvoice(record.c_str()), 0) << reader->ErrorMsg;
      // RecordLength counts characters of the whole record, frame and signature included, which is
      // what a caller adds to reach the next record.
      EXPECT_EQ(reader->RecordLength, static_cast<int>(record.size()));
      EXPECT_EQ(reader->qmz, signature);
      EXPECT_EQ(reader->skm, kSkm);

      // Verification rebuilds the text from the stored record: it must be the one signed.
      std::string rebuilt;
      // This works only because the issuer signed the stored forms of its fields. Had it signed
      // the request's 100.004, the reader, which sees 100.00, could not arrive at the same text.
      ASSERT_EQ(reader->BuildSignData(rebuilt), 0);
      EXPECT_EQ(rebuilt, issued.sign);

      // Reading then writing gives the same record (the refined-oil totals are the request's,
      // so the reader of a refined-oil record is given them back).
      reader->IsRefinedOil = issuer->IsRefinedOil;
      // Reading skips the refined-oil block and leaves OilTotals empty, so without this copy the
      // rewritten body would lack the entries that the issued one has.
      reader->OilTotals = issuer->OilTotals;
      std::string rewritten;
      ASSERT_EQ(reader->BuildDeviceInvoice(rewritten), 0) << reader->ErrorMsg;
      EXPECT_EQ(rewritten, issued.body);

      // Without a sequence number BuildGroupXml returns kMxNoSequence and writes nothing.
      reader->Xh = 1;
      std::string group;
      ASSERT_EQ(reader->BuildGroupXml(group), 0);
      // rfind with start 0 can match only at the very beginning, so this checks that group starts
      // with the text.
      EXPECT_EQ(group.rfind("<group xh=\"1\">\n<fpdm>144031900111</fpdm>\n", 0), 0u) << group;
      const std::string minus = kind ? "-" : "";
      EXPECT_NE(group.find("<hjje>" + minus + "100.00</hjje>\n<hjse>" + minus +
                           "13.00</hjse>\n<jshj>" + minus + "113.00</jshj>"),
                std::string::npos) << group;
      // A goods line's hsje is stored as text and keeps its three decimals, unlike the invoice
      // totals, which come back with two.
      EXPECT_NE(group.find("<hsje>" + minus + "90.404</hsje>"), std::string::npos);
      EXPECT_NE(group.find("<fppy>FP01</fppy>"), std::string::npos);
    }
  }
}

// The signed text joins its fields without separators: fpdm, fphm, kprq, skm, sksbbh, ghdwmc,
// ghdwsbh, hjje, hjse, jshj, xhdwmc, xhdwsbh, skr, bz, the void flag, then the goods lines. A
// change of order or of one number format therefore changes what is signed.
TEST(MxJsfpRoad, SignedTextOfAPositiveInvoice) {
  auto codec = MakeCodec();
  Issued issued = Issue(*codec, RequestXml(RoadInvoice(0)));
  ASSERT_EQ(issued.code, 0) << codec->ErrorMsg;
  // Each goods line adds its number, spmc, spsl, hsdj and hsje. Quantity and price are filled up
  // to eight decimals, so 45.2 becomes 45.20000000; hsje gets at least two, so 22.6 becomes 22.60
  // while 90.404 stays.
  EXPECT_EQ(issued.sign,
            "144031900111" "00001234" "20240315" "12345678901234567890" "661234567890" "购方公司"
            "91310000MA1K000002" "100.00" "13.00" "113.00" "销方公司" "91310000MA1K000001"
            "收款" "卷票" "N"
            "1" "餐费" "2.00000000" "45.20000000" "90.404"  // more decimals than two stay
            "2" "Tea" "1.00000000" "22.60000000" "22.60");
  // The stored forms: the reversed invoice of a positive one is none.
  EXPECT_EQ(codec->yfpdm, "");
  // Issuing leaves the trimmed and rounded values in the codec's own fields. Parsing the request
  // alone does not do that; there the blanks are still present.
  EXPECT_EQ(codec->ghdwmc, "购方公司");
  EXPECT_EQ(codec->jshj, "113.00");
}

TEST(MxJsfpRoad, RedInvoiceSignsItsReversedInvoiceAndNegativeAmounts) {
  auto codec = MakeCodec();
  Issued issued = Issue(*codec, RequestXml(RoadInvoice(1)));
  ASSERT_EQ(issued.code, 0) << codec->ErrorMsg;
  EXPECT_NE(issued.sign.find("-100.00-13.00-113.00"), std::string::npos) << issued.sign;
  // The reversed code and number stand between the remark and the void flag, and only for an
  // invoice that reverses another one.
  EXPECT_NE(issued.sign.find("卷票" "144031900111" "00001234" "N" "1" "餐费" "-2.00000000"),
            std::string::npos) << issued.sign;
  // The two digits at 190 hold the kind, and the twenty at 310 the reversed code and number. A
  // positive invoice has 00 and twenty zeros in these places.
  EXPECT_EQ(issued.body.substr(190 - 14, 2), "01");
  EXPECT_EQ(issued.body.substr(310 - 14, 20), "144031900111" "00001234");
}

// An all-zero reversed code counts as none in the signed text, yet the red invoice may still be
// written. Only an empty code is refused, as the writer tests show. Issuer and reader have to
// treat the zeros alike, or the rebuilt text would differ from the signed one.
TEST(MxJsfpRoad, RedInvoiceWithAnAllZeroReversedCodeKeepsItsDigits) {
  auto codec = MakeCodec();
  Invoice v = RoadInvoice(1);
  v.yfpdm = "000000000000";
  v.yfphm = "00000000";
  Issued issued = Issue(*codec, RequestXml(v));
  ASSERT_EQ(issued.code, 0) << codec->ErrorMsg;
  EXPECT_EQ(issued.body.substr(310 - 14, 20), std::string(20, '0'));
  auto reader = MakeReader();
  ASSERT_EQ(reader->ParseDeviceInvoice(StoredRecord(issued.body, 1).c_str()), 0);
  EXPECT_EQ(reader->yfpdm, "");
  std::string rebuilt;
  reader->BuildSignData(rebuilt);
  EXPECT_EQ(rebuilt, issued.sign);
}

TEST(MxJsfpRoad, BuyerWithoutTaxNumberSignsFifteenZeros) {
  // An empty tax number and one made of zeros both mean that the buyer has none. The signed text
  // then carries fifteen zeros, whatever the length of the text in the request.
  for (const char* buyer : {"", "000000"}) {
    SCOPED_TRACE(buyer);
    auto codec = MakeCodec();
    Invoice v = RoadInvoice(0);
    v.ghdwsbh = buyer;
    Issued issued = Issue(*codec, RequestXml(v));
    ASSERT_EQ(issued.code, 0) << codec->ErrorMsg;
    EXPECT_NE(issued.sign.find("购方公司" "000000000000000" "100.00"), std::string::npos);
    // The record keeps the text as it was sent, padded to 20 bytes, so the two cases store
    // different bytes. Reading maps both to an empty string, and signing turns that into the same
    // fifteen zeros again.
    EXPECT_EQ(issued.body.substr(110 - 14, 40), TextToHexPadded(buyer, 20));
    auto reader = MakeReader();
    ASSERT_EQ(reader->ParseDeviceInvoice(StoredRecord(issued.body, 0).c_str()), 0);
    EXPECT_EQ(reader->ghdwsbh, "");
    std::string rebuilt;
    reader->BuildSignData(rebuilt);
    EXPECT_EQ(rebuilt, issued.sign);
  }
}

// ---------------------------------------------------------------- hand-written records

TEST(MxJsfpFixture, PositiveSignedInvoice) {
  // This record was not made by the writer, so a mistake that writer and reader share cannot
  // cancel itself out here as it could in the round trip above.
  const std::string record = zvtest::LoadRecordFixture("jsfp_025_blue.rec");
  auto codec = MakeReader();
  ASSERT_EQ(codec->ParseDeviceInvoice(record.c_str()), 0) << codec->ErrorMsg;
  EXPECT_EQ(codec->RecordLength, static_cast<int>(record.size()));
  EXPECT_EQ(codec->StatusByte, 0);
  EXPECT_EQ(codec->KplxValue, 0);
  EXPECT_EQ(codec->kprq, "20240315");
  EXPECT_EQ(codec->hjje, "100.00");
  EXPECT_EQ(codec->hjse, "13.00");
  EXPECT_EQ(codec->jshj, "113.00");
  EXPECT_EQ(codec->swjgdm, "13100000000");
  EXPECT_EQ(codec->xhdwsbh, "91310000MA1K000001");
  EXPECT_EQ(codec->ghdwsbh, "91310000MA1K000002");
  EXPECT_EQ(codec->kpsj, "101112");
  // A void date of zeros is read as an empty string, and so are the zeros stored for the reversed
  // invoice below.
  EXPECT_EQ(codec->zfrq, "");
  EXPECT_EQ(codec->sksbbh, "661234567890");
  EXPECT_EQ(codec->ykfsje, "0.00");
  EXPECT_EQ(codec->fpdm, "144031900111");
  EXPECT_EQ(codec->fphm, "00001234");
  EXPECT_EQ(codec->yfpdm, "");
  EXPECT_EQ(codec->yfphm, "");
  EXPECT_EQ(codec->tspz, "");
  EXPECT_EQ(codec->bz, "卷票");
  EXPECT_EQ(codec->skr, "收款");
  EXPECT_EQ(codec->kpr, "张三");
  EXPECT_EQ(codec->ghdwmc, "购方公司");
  EXPECT_EQ(codec->xhdwmc, "销方公司");
  EXPECT_EQ(codec->swjgmc, "上海税务");
  EXPECT_EQ(codec->xhdwdzdh, "上海市 021-1234");
  EXPECT_EQ(codec->xhdwyhzh, "工行 6222");
  EXPECT_EQ(codec->fppy, "FP01");
  EXPECT_EQ(codec->bmbbbh, "33.0");
  EXPECT_EQ(codec->ptlx, "1");
  EXPECT_EQ(codec->ptxh, "P01");
  ASSERT_EQ(codec->FyxmCount, 2);
  ASSERT_EQ(codec->Fyxm.size(), 2u);
  EXPECT_EQ(codec->Fyxm[0].spmc, "餐费");
  // The unit price comes back as the text that was stored, without added decimals, whereas je
  // below is stored with two.
  EXPECT_EQ(codec->Fyxm[0].dj, "40");
  EXPECT_EQ(codec->Fyxm[0].je, "80.00");
  EXPECT_EQ(codec->Fyxm[0].hsje, "90.40");
  EXPECT_EQ(codec->Fyxm[1].zxbm, "Z1");
  ASSERT_EQ(codec->Qtxm.size(), 1u);
  EXPECT_EQ(codec->Qtxm[0].je, "100.00");
  EXPECT_EQ(codec->skm, kSkm);
  EXPECT_EQ(codec->qmz, "abcdef0123456789");
  EXPECT_EQ(codec->jym, "");
  EXPECT_EQ(codec->tqm, "");

  std::string sign;
  ASSERT_EQ(codec->BuildSignData(sign), 0);
  // The same layout as for the issued invoice, except that this record stores hsje as 90.40, so
  // the third decimal of the request's 90.404 does not appear.
  EXPECT_EQ(sign,
            "144031900111" "00001234" "20240315" "12345678901234567890" "661234567890" "购方公司"
            "91310000MA1K000002" "100.00" "13.00" "113.00" "销方公司" "91310000MA1K000001"
            "收款" "卷票" "N"
            "1" "餐费" "2.00000000" "45.20000000" "90.40"
            "2" "Tea" "1.00000000" "22.60000000" "22.60");

  // Xh numbers only the outer group, so xh="2" there stands next to goods lines that still count
  // from 1. The text already in group must stay in front: BuildGroupXml appends, while
  // BuildSignData replaces its argument.
  codec->Xh = 2;
  std::string group = "before\n";
  ASSERT_EQ(codec->BuildGroupXml(group), 0);
  const std::string line1 =
      "<group xh=\"1\">\n<fphxz>0</fphxz>\n<spmc>餐费</spmc>\n<spsm/>\n<ggxh/>\n<dw/>\n"
      "<spsl>2</spsl>\n<dj>40</dj>\n<je>80.00</je>\n<sl>0.13</sl>\n<se>10.40</se>\n<hsbz/>\n"
      "<hsdj>45.2</hsdj>\n<hsje>90.40</hsje>\n<spbm>3070401000000000000</spbm>\n<zxbm/>\n"
      "<yhzcbs>0</yhzcbs>\n<slbs/>\n<zzstsgl/>\n</group>\n";
  const std::string line2 =
      "<group xh=\"2\">\n<fphxz>0</fphxz>\n<spmc>Tea</spmc>\n<spsm/>\n<ggxh/>\n<dw/>\n"
      "<spsl>1</spsl>\n<dj>20</dj>\n<je>20.00</je>\n<sl>0.13</sl>\n<se>2.60</se>\n<hsbz/>\n"
      "<hsdj>22.6</hsdj>\n<hsje>22.60</hsje>\n<spbm>3070401000000000000</spbm>\n<zxbm>Z1</zxbm>\n"
      "<yhzcbs>0</yhzcbs>\n<slbs/>\n<zzstsgl/>\n</group>\n";
  // An empty field still gets its element, in short form such as <zhsl/>, and the whole text is
  // compared, so a missing, extra or moved element fails the test.
  const std::string expected =
      "before\n"
      "<group xh=\"2\">\n<fpdm>144031900111</fpdm>\n<fphm>00001234</fphm>\n<fpzt>0</fpzt>\n"
      "<ptlx>1</ptlx>\n<ptxh>P01</ptxh>\n<scbz>0</scbz>\n<kprq>20240315</kprq>\n"
      "<kpsj>101112</kpsj>\n<tspz/>\n<sksbbh>661234567890</sksbbh>\n"
      "<skm>12345678901234567890</skm>\n"
      "<xhdwsbh>91310000MA1K000001</xhdwsbh>\n<xhdwmc>销方公司</xhdwmc>\n"
      "<xhdwdzdh>上海市 021-1234</xhdwdzdh>\n<xhdwyhzh>工行 6222</xhdwyhzh>\n"
      "<ghdwsbh>91310000MA1K000002</ghdwsbh>\n<ghdwmc>购方公司</ghdwmc>\n<ghdwdzdh/>\n"
      "<ghdwyhzh/>\n<bmbbbh>33.0</bmbbbh>\n<fppy>FP01</fppy>\n"
      "<fyxm count=\"2\">\n" + line1 + line2 + "</fyxm>\n"
      "<qtxm count=\"1\">\n<group xh=\"1\">\n<sl>0.13</sl>\n<je>100.00</je>\n<se>13.00</se>\n"
      "</group>\n</qtxm>\n"
      "<zhsl/>\n<hjje>100.00</hjje>\n<hjse>13.00</hjse>\n<jshj>113.00</jshj>\n<bz>卷票</bz>\n"
      "<skr>收款</skr>\n<fhr/>\n<kpr>张三</kpr>\n<jmbbh/>\n<zyspmc/>\n<spsm/>\n<qdbz/>\n<ssyf/>\n"
      "<kpjh/>\n<tzdbh/>\n<yfpdm/>\n<yfphm/>\n<zfrq/>\n<zfr/>\n<qmcs/>\n"
      "<qmz>abcdef0123456789</qmz>\n<ykfsje>0.00</ykfsje>\n</group>\n";
  EXPECT_EQ(group, expected);
}

TEST(MxJsfpFixture, RedRefinedOilInvoiceSkipsItsOilBlock) {
  const std::string record = zvtest::LoadRecordFixture("jsfp_025_red_oil.rec");
  auto codec = MakeReader();
  // Set beforehand to show that a record without a signature leaves the held qmz untouched. A
  // codec that is used again can therefore still carry the signature of an earlier record.
  codec->qmz = "previous";
  ASSERT_EQ(codec->ParseDeviceInvoice(record.c_str()), 0) << codec->ErrorMsg;
  EXPECT_EQ(codec->RecordLength, static_cast<int>(record.size()));
  // 0x81 is state 1 plus the bit 0x80. State 1 gives the kind and fpzt 1, and the high bit gives
  // scbz 1.
  EXPECT_EQ(codec->StatusByte, 0x81);
  EXPECT_EQ(codec->KplxValue, 1);
  EXPECT_EQ(codec->hjje, "-100.00");
  EXPECT_EQ(codec->hjse, "-13.00");
  EXPECT_EQ(codec->jshj, "-113.00");
  EXPECT_EQ(codec->ghdwsbh, "");  // all zeros
  EXPECT_EQ(codec->ghdwmc, "个人");
  EXPECT_EQ(codec->tspz, "08");
  EXPECT_EQ(codec->fppy, "");
  EXPECT_EQ(codec->yfpdm, "144031900111");
  EXPECT_EQ(codec->yfphm, "00001234");
  ASSERT_EQ(codec->Fyxm.size(), 1u);
  EXPECT_EQ(codec->Fyxm[0].spmc, "*汽油*92号");
  // That the name, the quantity and the goods code come out right shows that the oil block was
  // skipped by its exact length, since the goods lines lie behind it.
  EXPECT_EQ(codec->Fyxm[0].spsl, "-13.88");
  EXPECT_EQ(codec->Fyxm[0].spbm, kPetrol);
  EXPECT_EQ(codec->skm, "09876543210987654321");
  EXPECT_EQ(codec->qmz, "previous");  // no signature yet: the one held stays
  EXPECT_TRUE(codec->OilTotals.empty());

  std::string sign;
  codec->BuildSignData(sign);
  EXPECT_EQ(sign,
            "144031900111" "00001235" "20240316" "09876543210987654321" "661234567890" "个人"
            "000000000000000" "-100.00" "-13.00" "-113.00" "销方公司" "91310000MA1K000001"
            "收款" "卷票" "144031900111" "00001234" "N"
            "1" "*汽油*92号" "-13.88000000" "8.14000000" "-113.00");

  codec->Xh = 1;
  std::string group;
  ASSERT_EQ(codec->BuildGroupXml(group), 0);
  EXPECT_NE(group.find("<fpzt>1</fpzt>\n<ptlx>1</ptlx>\n<ptxh>P01</ptxh>\n<scbz>1</scbz>\n"),
            std::string::npos) << group;
  EXPECT_NE(group.find("<yfpdm>144031900111</yfpdm>\n<yfphm>00001234</yfphm>"),
            std::string::npos);
}

TEST(MxJsfpFixture, StatusByteGivesStateUploadFlagAndVoidFlag) {
  // The low part of the status byte is the state, the bit 0x80 the upload flag: 0x83 gives fpzt 3
  // and scbz 1, 0x04 gives fpzt 4 and scbz 0. States 3 and 4 are voided invoices and sign Y.
  const struct {
    const char* status;
    const char* fpzt;
    const char* scbz;
    const char* flag;
  } kCases[] = {{"00", "0", "0", "N"}, {"83", "3", "1", "Y"}, {"04", "4", "0", "Y"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.status);
    std::string record = zvtest::LoadRecordFixture("jsfp_025_blue.rec");
    // The status byte takes the two digits at 4, behind the record's first two bytes. Replacing
    // two characters by two keeps the length, so the rest of the record stays valid.
    record.replace(4, 2, c.status);
    auto codec = MakeReader();
    ASSERT_EQ(codec->ParseDeviceInvoice(record.c_str()), 0);
    codec->Xh = 1;
    std::string group, sign;
    codec->BuildGroupXml(group);
    EXPECT_NE(group.find(std::string("<fpzt>") + c.fpzt + "</fpzt>"), std::string::npos);
    EXPECT_NE(group.find(std::string("<scbz>") + c.scbz + "</scbz>"), std::string::npos);
    codec->BuildSignData(sign);
    EXPECT_NE(sign.find(std::string("卷票") + c.flag + "1餐费"), std::string::npos) << sign;
  }
}

// A voided blank paper: the header through fphm, no body, no skm.
std::string BlankPaperRecord() {
  // The parts follow the header's positions: date at 14, two totals at 22, office code at 46, kind
  // at 190, time at 192, void date at 198, void time at 206, the voiding person at 212, and code
  // and number from 290.
  std::string body = "20240317" + std::string(24, '0') + TextToHexPadded("13100000000", 12) +
                     std::string(120, '0') + "00" "101112" "20240317" "101112" +
                     TextToHexPadded("王五", 20) + "00" "0001" "661234567890" +
                     std::string(12, '0') + "0000" "0000" "144031900111" "00001236";
  return zvtest::FramedRecord(body, 2);
}

TEST(MxJsfpFixture, BlankPaperRecordEndsAfterItsNumber) {
  const std::string record = BlankPaperRecord();
  auto codec = MakeReader();
  // These two values are placed here to show that the reader stops after the number: fields that
  // the record does not contain are neither filled nor cleared.
  codec->ghdwmc = "kept";
  codec->skm = "previous";
  ASSERT_EQ(codec->ParseDeviceInvoice(record.c_str()), 0) << codec->ErrorMsg;
  EXPECT_EQ(codec->KplxValue, 2);
  // 290 + 12 + 8 = 310 characters. Neither the filler byte nor a tax-control code follows, so
  // expecting the usual trailer here would run into the next record.
  EXPECT_EQ(codec->RecordLength, 290 + kCodeDigits + kNumberDigits);
  EXPECT_EQ(codec->zfrq, "20240317");
  EXPECT_EQ(codec->zfr, "王五");
  EXPECT_EQ(codec->fphm, "00001236");
  EXPECT_EQ(codec->ghdwmc, "kept");
  EXPECT_EQ(codec->skm, "previous");
  // A blank paper has no tax-rate lines, so counting it succeeds and adds nothing.
  ASSERT_EQ(codec->CountTaxRates(record.c_str()), 0);
  EXPECT_TRUE(codec->TaxRateTotals.empty());
}

// ---------------------------------------------------------------- signed text

TEST(MxJsfpSign, KindAndReversedInvoice) {
  // A twelve-digit code that begins with 00 is signed with its last ten digits: 001100190020
  // becomes 1100190020. Kind 4 signs its reversed invoice just as kind 1 does, and kinds 2, 3 and
  // 4 all end in Y.
  const struct {
    const char* name;
    int kind;
    const char* yfpdm;
    const char* yfphm;
    const char* tail;  // what follows the remark
  } kCases[] = {
      {"positive", 0, "", "", "N"},
      {"red, twelve-digit code shown in ten", 1, "001100190020", "00000070",
       "1100190020" "00000070" "N"},
      {"red with an all-zero code", 1, "000000000000", "00000070", "N"},
      {"voided positive", 3, "", "", "Y"},
      {"voided red", 4, "144031900111", "00000070", "144031900111" "00000070" "Y"},
      {"blank paper", 2, "", "", "Y"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto codec = MakeCodec();
    codec->fpdm = "001100190021";
    codec->fphm = "00000077";
    codec->ghdwsbh = " 91310000MA1K000002 ";
    codec->bz = "r";
    codec->KplxValue = c.kind;
    codec->yfpdm = c.yfpdm;
    codec->yfphm = c.yfphm;
    std::string sign = "replaced";
    ASSERT_EQ(codec->BuildSignData(sign), 0);
    // Fields that were not set add nothing, except the three totals, which are signed as 0.00. The
    // tax number loses its surrounding blanks, and the old content of sign is gone.
    EXPECT_EQ(sign, std::string("1100190021" "00000077" "91310000MA1K000002" "0.00" "0.00" "0.00"
                                "r") + c.tail);
  }
}

// ---------------------------------------------------------------- request

TEST(MxJsfpRequest, FieldsAndTheirForms) {
  auto codec = MakeCodec();
  Invoice v = RoadInvoice(0);
  v.fpdm = "4403190011";  // a ten-digit code stays ten digits
  v.tspz = "00";
  ASSERT_EQ(ParseRequest(*codec, RequestXml(v)), 0);
  EXPECT_EQ(codec->fpdm, "4403190011");
  // Parsing keeps the reversed invoice even though this one is positive; it is dropped only when
  // the record is written.
  EXPECT_EQ(codec->yfpdm, "144031900110");
  // In a request "00" means no special kind and is turned into an empty string. ParseInvoiceXml
  // leaves the same value as it is.
  EXPECT_EQ(codec->tspz, "");
  EXPECT_FALSE(codec->IsRefinedOil);
  EXPECT_EQ(codec->fppy, "FP01");
  EXPECT_EQ(codec->ghdwmc, " 购方公司 ");  // kept as sent until the record is written
  ASSERT_EQ(codec->FyxmCount, 2);
  EXPECT_EQ(codec->Fyxm[0].hsdj, "45.2");
  EXPECT_EQ(codec->Fyxm[0].hsje, "90.404");
  EXPECT_EQ(codec->Fyxm[0].hsbz, "1");
  EXPECT_EQ(codec->Fyxm[1].spmc, "Tea");
  ASSERT_EQ(codec->QtxmCount, 1);
  EXPECT_EQ(codec->Qtxm[0].je, "100");
  EXPECT_EQ(codec->fhr, "复核");
  EXPECT_EQ(codec->ssyf, "202403");
  EXPECT_EQ(codec->ErrorMsg, "");
  EXPECT_EQ(codec->CheckInvoice(), 0);

  // The device wants its own code width: a ten-digit code is refused, not shifted.
  codec->CodeDigits = kCodeDigits;
  // Both widths have to be set before the record is written. The code has ten digits against a
  // width of twelve; padding it would change its digits and cutting the field would move all that
  // follows, so the writer refuses.
  codec->NumberDigits = kNumberDigits;
  std::string body = "old";
  EXPECT_EQ(codec->BuildDeviceInvoice(body), kMxRecordFieldRefused);
  // A failed write empties the output, so a caller cannot mistake an earlier body for the new one.
  EXPECT_EQ(body, "");
}

TEST(MxJsfpRequest, ElementsAreReadOnlyInTheirOrder) {
  auto codec = MakeCodec();
  ParseRequest(*codec,
               "<input><fppy>late</fppy><kplx>1</kplx><bmbbbh>33.0</bmbbbh></input>");
  EXPECT_EQ(codec->KplxValue, 1);
  EXPECT_EQ(codec->bmbbbh, "33.0");
  EXPECT_EQ(codec->fppy, "");  // it came before kplx
}

TEST(MxJsfpRequest, LineNumbersAndCounts) {
  // A group's xh must lie between 1 and count, and count must fit the record's two-byte field, at
  // most 65535. A bad count is refused before the list is sized, so 2147483647 allocates nothing;
  // a bad xh is noticed after that, so the list already has its declared size.
  const struct {
    const char* name;
    std::string xml;
    int64_t code;
    size_t goods, others;
  } kCases[] = {
      {"count 2, xh 1 and 2",
       "<fyxm count=\"2\"><group xh=\"1\"/><group xh=\"2\"><spmc>B</spmc></group></fyxm>", 0, 2, 0},
      {"xh 3 of 2", "<fyxm count=\"2\"><group xh=\"3\"/></fyxm>", kMxFyxmIndex, 2, 0},
      {"xh 0", "<fyxm count=\"2\"><group xh=\"0\"/></fyxm>", kMxFyxmIndex, 2, 0},
      {"xh -1", "<fyxm count=\"2\"><group xh=\"-1\"/></fyxm>", kMxFyxmIndex, 2, 0},
      {"no count", "<fyxm><group xh=\"1\"/></fyxm>", kMxFyxmIndex, 0, 0},
      {"negative count", "<fyxm count=\"-1\"><group xh=\"1\"/></fyxm>", kMxFyxmIndex, 0, 0},
      {"the most the record counts", "<fyxm count=\"65535\"></fyxm>", 0, 65535, 0},
      {"beyond the record's count", "<fyxm count=\"65536\"></fyxm>", kMxFyxmIndex, 0, 0},
      {"huge count", "<fyxm count=\"2147483647\"></fyxm>", kMxFyxmIndex, 0, 0},
      {"other lines", "<qtxm count=\"2\"><group xh=\"2\"/></qtxm>", 0, 0, 2},
      {"other xh 2 of 1", "<qtxm count=\"1\"><group xh=\"2\"/></qtxm>", kMxQtxmIndex, 0, 1},
      {"huge other count", "<qtxm count=\"99999999\"></qtxm>", kMxQtxmIndex, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto codec = MakeCodec();
    EXPECT_EQ(ParseRequest(*codec, "<input>" + c.xml + "</input>"), c.code);
    EXPECT_EQ(codec->ErrorCode, c.code);
    EXPECT_EQ(codec->ErrorMsg, c.code ? MxMessageText(c.code) : "");
    EXPECT_EQ(codec->Fyxm.size(), c.goods);
    EXPECT_EQ(codec->Qtxm.size(), c.others);
  }
  // Groups are placed by their xh and not by order of arrival: with only xh 2 present, the first
  // line stays blank.
  auto codec = MakeCodec();
  ParseRequest(*codec, "<input><fyxm count=\"2\"><group xh=\"2\"><spmc>B</spmc></group></fyxm>"
                       "</input>");
  EXPECT_EQ(codec->Fyxm[0].spmc, "");
  EXPECT_EQ(codec->Fyxm[1].spmc, "B");
}

TEST(MxJsfpRequest, IssuedInvoiceInItsOwnShape) {
  auto codec = MakeCodec();
  XmlDocument doc;
  doc.LoadText(
      "<fpsj><fpdm>144031900111</fpdm><fphm>00001234</fphm><fpzt>3</fpzt><kprq>20240315</kprq>"
      "<kpsj>101112</kpsj><tspz>00</tspz><sksbbh>661234567890</sksbbh><skm>123</skm>"
      "<jym>j</jym><xhdwmc>销方</xhdwmc><fyxm count=\"1\"><group xh=\"1\"><spmc>A</spmc>"
      "<hsje>1.13</hsje></group></fyxm><jshj>1.13</jshj><zfrq>20240316</zfrq><qmz>q</qmz>"
      "</fpsj>");
  ASSERT_EQ(codec->ParseInvoiceXml(doc), 0);
  // In this shape the state fpzt takes the place of kplx and fills both kplx and KplxValue, so an
  // invoice voided later comes in as kind 3.
  EXPECT_EQ(codec->kplx, "3");
  EXPECT_EQ(codec->KplxValue, 3);
  EXPECT_EQ(codec->tspz, "00");  // unchanged here
  EXPECT_EQ(codec->skm, "123");
  EXPECT_EQ(codec->jym, "j");
  EXPECT_EQ(codec->xhdwmc, "销方");
  ASSERT_EQ(codec->Fyxm.size(), 1u);
  EXPECT_EQ(codec->Fyxm[0].hsje, "1.13");
  EXPECT_EQ(codec->jshj, "1.13");
  EXPECT_EQ(codec->zfrq, "20240316");
  EXPECT_EQ(codec->qmz, "q");

  // The limits on counts and line numbers hold for this shape too: xh 5 of 1 is refused.
  auto bad = MakeCodec();
  XmlDocument badDoc;
  badDoc.LoadText("<fpsj><qtxm count=\"1\"><group xh=\"5\"/></qtxm></fpsj>");
  EXPECT_EQ(bad->ParseInvoiceXml(badDoc), kMxQtxmIndex);
}

// ---------------------------------------------------------------- refined oil

Line Oil(const std::string& dw, const std::string& spsl, const std::string& spbm) {
  // Only unit, quantity and goods code vary, as the oil totals depend on them; prices and amounts
  // are the same in every line and need not match the quantity.
  return Line{"*汽油*92号", dw, spsl, "7", "70", "0.13", "9.1", "8", "79.1", spbm};
}

std::string OilRequest(const std::vector<Line>& lines, const char* cpyqybs = "") {
  // tspz "08" is what asks for refined oil. A cpyqybs of "01" switches it off again.
  Invoice v = RoadInvoice(0);
  v.tspz = "08";
  v.cpyqybs = cpyqybs;
  v.fyxm = lines;
  return RequestXml(v);
}

TEST(MxJsfpOil, TotalsByGoodsCodeInLitres) {
  // Quantities add up per goods code, in the order in which the codes first appear. Litres count
  // as they are, 10 + 5.5 = 15.5, and tonnes are converted by the factor of the code, 2 x 1388 =
  // 2776 for petrol.
  const struct {
    const char* name;
    std::vector<Line> lines;
    const char* cpyqybs;
    bool oil;
    std::vector<TextPair> totals;
  } kCases[] = {
      {"litres as they stand", {Oil("升", "10", kPetrol), Oil("升", "5.5", kPetrol)}, "", true,
       {{kPetrol, "15.5"}}},
      {"tonnes", {Oil("吨", "2", kPetrol)}, "", true, {{kPetrol, "2776"}}},
      {"two codes in order", {Oil("升", "1", kDiesel), Oil("吨", "1", kPetrol)}, "", true,
       {{kDiesel, "1"}, {kPetrol, "1388"}}},
      {"below one counts", {Oil("升", "0.5", kPetrol)}, "", true, {{kPetrol, "0.5"}}},
      {"a first zero line ends the mode", {Oil("升", "0", kPetrol), Oil("升", "10", kPetrol)}, "",
       false, {}},
      {"not refined oil with cpyqybs 01", {Oil("升", "10", kPetrol)}, "01", false, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto codec = MakeCodec();
    ASSERT_EQ(ParseRequest(*codec, OilRequest(c.lines, c.cpyqybs)), 0) << codec->ErrorMsg;
    EXPECT_EQ(codec->IsRefinedOil, c.oil);
    // The sizes must agree before the loop indexes both lists, hence ASSERT and not EXPECT.
    ASSERT_EQ(codec->OilTotals.size(), c.totals.size());
    for (size_t i = 0; i < c.totals.size(); ++i) {
      EXPECT_EQ(codec->OilTotals[i].first, c.totals[i].first);
      EXPECT_EQ(codec->OilTotals[i].second, c.totals[i].second);
    }
  }
}

TEST(MxJsfpOil, BlockHoldsOneEntryPerGoodsCode) {
  auto codec = MakeCodec();
  Issued issued = Issue(*codec, OilRequest({Oil("升", "10", kPetrol), Oil("升", "5.5", kPetrol)}));
  ASSERT_EQ(issued.code, 0) << codec->ErrorMsg;
  const std::string& body = issued.body;
  EXPECT_EQ(body.substr(286 - 14, 4), "001b");
  // An index into the body, already without the frame: 290 + 40 + 2 + 12 - 14 = 330, which is
  // position 344 of the record.
  const size_t block = 290 + 2 * (kCodeDigits + kNumberDigits) + 2 + 12 - 14;
  EXPECT_EQ(body.substr(block - 14, 2), "19");
  EXPECT_EQ(body.substr(block, 4), "0101");  // one entry, kind 0
  EXPECT_EQ(body.substr(block + 4, 48), TextToHexPadded(kPetrol, 24));
  // 15.5 x 100000 = 1550000, which is 0x17a6b0, in sixteen hex digits.
  EXPECT_EQ(body.substr(block + 52, 16), "000000000017a6b0");  // 15.5 with 5 decimals
  EXPECT_EQ(body.substr(block + 68, 6), "023038");            // then tspz "08"

  // Without refined oil the block is absent and the marker zero.
  auto plain = MakeCodec();
  Issued plainIssued = Issue(*plain, OilRequest({Oil("升", "0", kPetrol)}));
  ASSERT_EQ(plainIssued.code, 0);
  EXPECT_EQ(plainIssued.body.substr(286 - 14, 4), "0000");
  // With no block in between, tspz moves up to the very place where the block would begin: one
  // length byte, 02, then the two characters of "08" as 3038.
  EXPECT_EQ(plainIssued.body.substr(block, 6), "023038");
}

// ---------------------------------------------------------------- writer

TEST(MxJsfpWriter, FieldsTheRecordCannotHoldAreRefused) {
  // Each case damages one field of a codec that has just issued without error, so the refusal can
  // come only from that field. The lambdas capture nothing and therefore convert to the plain
  // function pointer in the struct.
  const struct {
    const char* name;
    void (*spoil)(ZV_MxJsfp&);
    int64_t code;
  } kCases[] = {
      {"kind 2", [](ZV_MxJsfp& c) { c.KplxValue = 2; }, kMxRecordFieldRefused},
      {"kind 3", [](ZV_MxJsfp& c) { c.KplxValue = 3; }, kMxRecordFieldRefused},
      {"roll text over 255 bytes", [](ZV_MxJsfp& c) { c.fppy.assign(256, 'x'); },
       kMxRecordFieldRefused},
      {"line name over 255 bytes", [](ZV_MxJsfp& c) { c.Fyxm[1].spmc.assign(256, 'x'); },
       kMxRecordFieldRefused},
      {"total wider than its field", [](ZV_MxJsfp& c) { c.jshj = "100000000000000"; },
       kMxRecordFieldRefused},
      {"negative goods count", [](ZV_MxJsfp& c) { c.Fyxm.clear(); c.FyxmCount = -1; },
       kMxFyxmIndex},
      {"goods count beyond its lines", [](ZV_MxJsfp& c) { c.FyxmCount = 3; }, kMxFyxmIndex},
      {"other count beyond its field",
       [](ZV_MxJsfp& c) { c.Qtxm.resize(0x10000); c.QtxmCount = 0x10000; }, kMxQtxmIndex},
      {"256 oil entries",
       [](ZV_MxJsfp& c) {
         c.IsRefinedOil = true;
         c.OilTotals.assign(256, TextPair(kPetrol, "1"));
       },
       kMxRecordFieldRefused},
      {"oil quantity wider than its field",
       [](ZV_MxJsfp& c) {
         // The block keeps five decimals in sixteen hex digits. 10^15 litres would be 10^20 units,
         // more than the 1.8 x 10^19 that 64 bits hold.
         c.IsRefinedOil = true;
         c.OilTotals.assign(1, TextPair(kPetrol, "1000000000000000"));
       },
       kMxRecordFieldRefused},
      {"number of another width", [](ZV_MxJsfp& c) { c.fphm = "000012345"; },
       kMxRecordFieldRefused},
      {"red invoice without the reversed invoice",
       [](ZV_MxJsfp& c) {
         c.KplxValue = 1;
         c.yfpdm.clear();
       },
       kMxRecordFieldRefused},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto codec = MakeCodec();
    ASSERT_EQ(Issue(*codec, RequestXml(RoadInvoice(0))).code, 0);
    c.spoil(*codec);
    std::string body = "old";
    EXPECT_EQ(codec->BuildDeviceInvoice(body), c.code);
    // The returned code is also kept in ErrorCode, so callers may look at either of them.
    EXPECT_EQ(codec->ErrorCode, c.code);
    EXPECT_EQ(body, "");
  }
}

TEST(MxJsfpWriter, LayoutOfAPositiveInvoice) {
  auto codec = MakeCodec();
  Issued issued = Issue(*codec, RequestXml(RoadInvoice(0)));
  ASSERT_EQ(issued.code, 0) << codec->ErrorMsg;
  // Everything after the header is the hand-written record's, field for field, up to the
  // device's trailer; the header differs only in what the fixture's device added.
  const std::string fixture = zvtest::LoadRecordFixture("jsfp_025_blue.rec");
  // Cuts off the 14 characters of the frame in front, and behind it the 22 of filler byte and
  // tax-control code and the 16 of this record's signature, which leaves the body alone.
  const std::string fixtureBody = fixture.substr(14, fixture.size() - 14 - 22 - 16);
  auto at = [&](size_t position, size_t count) { return issued.body.substr(position - 14, count); };
  EXPECT_EQ(at(14, 8), "20240315");
  // Totals are stored in hundredths as twelve hex digits: 100.00 is 10000, or 0x2710, and 13.00 is
  // 1300, or 0x514.
  EXPECT_EQ(at(22, 24), "000000002710" "000000000514");
  EXPECT_EQ(at(46, 24), TextToHexPadded("13100000000", 12));
  EXPECT_EQ(at(150, 40), TextToHexPadded("91310000MA1K000001", 20));
  // Kind 00, the issuing time, then fourteen zeros for the void date and time of an invoice that
  // is not voided.
  EXPECT_EQ(at(190, 22), "00" "101112" "00000000000000");
  EXPECT_EQ(at(252, 6), "000001");
  EXPECT_EQ(at(282, 8), "07680000");
  EXPECT_EQ(at(290, 40), "144031900111" "00001234" "00000000000000000000");
  // 268 is 282 - 14, the last stretch of the body ahead of the announced signature length. The two
  // records differ at 282, because one announces 0x768 characters and the other a signature of 16.
  EXPECT_EQ(issued.body.substr(0, 268), fixtureBody.substr(0, 268));
  // Past 282 the fixture announces its own signature length; the body is the same, except the
  // goods lines, whose texts the request gave differently (80.004, 90.404, hsbz).
  const size_t lines = 552 - 14;
  EXPECT_EQ(issued.body.substr(286 - 14, lines - (286 - 14)),
            fixtureBody.substr(286 - 14, lines - (286 - 14)));
}

// ---------------------------------------------------------------- reader

TEST(MxJsfpReader, TrailerAndLeadingChecks) {
  const std::string fixture = zvtest::LoadRecordFixture("jsfp_025_blue.rec");
  const std::string unsigned_ = fixture.substr(0, fixture.size() - 16);
  // Writes the length field at 6 anew. It counts bytes behind the 14 characters of the frame,
  // hence the division by 2; a delta of 1 announces a byte that the text does not have.
  auto relength = [](std::string record, int delta) {
    char length[9];
    std::snprintf(length, sizeof length, "%08x",
                  static_cast<unsigned>((record.size() - 14) / 2 + delta));
    return record.replace(6, 8, length);
  };
  // A record ends either right behind the tax-control code or after a signature of exactly the
  // announced length; one byte more is an error. A width that was not set has an error code of its
  // own, so the caller can tell a missing setting from a damaged record.
  const struct {
    const char* name;
    std::string record;
    int codeDigits, numberDigits;
    int64_t code;
  } kCases[] = {
      {"signed", fixture, 12, 8, 0},
      {"no signature yet", relength(unsigned_, 0), 12, 8, 0},
      {"signature of another length", relength(fixture + "00", 0), 12, 8, kMxRecordLength},
      {"body length beyond the text", relength(fixture, 1), 12, 8, kMxRecordLength},
      {"code width not set", fixture, 0, 8, kMxNoCodeDigits},
      {"number width not set", fixture, 12, 0, kMxNoNumberDigits},
      {"three characters", "000", 12, 8, kMxRecordLength},
      {"empty", "", 12, 8, kMxRecordLength},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto codec = MakeCodec();
    codec->CodeDigits = c.codeDigits;
    codec->NumberDigits = c.numberDigits;
    EXPECT_EQ(codec->ParseDeviceInvoice(c.record.c_str()), c.code);
    EXPECT_EQ(codec->ErrorMsg, c.code ? MxMessageText(c.code) : "");
    if (!c.code) {
      EXPECT_EQ(codec->RecordLength, static_cast<int>(c.record.size()));
    }
  }
}

// Puts a signed invoice, a blank paper and an unsigned red invoice in one buffer, so that all
// three kinds of record ending must give the right RecordLength to reach the next start.
TEST(MxJsfpReader, RecordsFollowOneAnother) {
  const std::string all = zvtest::LoadRecordFixture("jsfp_025_blue.rec") + BlankPaperRecord() +
                          zvtest::LoadRecordFixture("jsfp_025_red_oil.rec");
  auto codec = MakeReader();
  size_t at = 0;
  std::vector<std::string> numbers;
  while (at < all.size()) {
    ASSERT_EQ(codec->ParseDeviceInvoice(all.c_str() + at), 0) << at;
    numbers.push_back(codec->fphm);
    // This must come before ResetRecord, which sets RecordLength to 0. The other way round, at
    // would stay where it is and the loop would not end.
    at += codec->RecordLength;
    codec->ResetRecord();
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"00001234", "00001236", "00001235"}));
}

TEST(MxJsfpReader, CountsBeyondTheRecordAreLengthErrors) {
  // ffff announces 65535 lines, far more than the record has room for. The reader has to check a
  // count against the text that is left instead of trusting it.
  for (size_t position : {552u, 816u}) {  // the goods-line and the tax-rate-line counts
    SCOPED_TRACE(position);
    std::string record = zvtest::LoadRecordFixture("jsfp_025_blue.rec");
    record.replace(position, 4, "ffff");
    auto codec = MakeReader();
    EXPECT_EQ(codec->ParseDeviceInvoice(record.c_str()), kMxRecordLength);
    EXPECT_TRUE(codec->Qtxm.empty());
  }
}

TEST(MxJsfpReader, SurvivesEveryTruncation) {
  for (const char* name : {"jsfp_025_blue.rec", "jsfp_025_red_oil.rec"}) {
    SCOPED_TRACE(name);
    const std::string record = zvtest::LoadRecordFixture(name);
    // Runs through all the proper prefixes, the empty one included. None of them may pass for a
    // shorter valid record, neither when reading nor when counting, and a failed count must leave
    // no totals behind.
    for (size_t n = 0; n < record.size(); ++n) {
      const std::string cut = record.substr(0, n);
      auto codec = MakeReader();
      ASSERT_EQ(codec->ParseDeviceInvoice(cut.c_str()), kMxRecordLength) << n;
      ASSERT_EQ(codec->CountTaxRates(cut.c_str()), kMxRecordLength) << n;
      EXPECT_TRUE(codec->TaxRateTotals.empty());
    }
  }
}

TEST(MxJsfpReader, SurvivesByteMutations) {
  for (const std::string& record : {zvtest::LoadRecordFixture("jsfp_025_blue.rec"),
                                    zvtest::LoadRecordFixture("jsfp_025_red_oil.rec"), BlankPaperRecord()}) {
    for (size_t i = 0; i < record.size(); ++i) {
      // Covers valid digits in both cases, a sign, a blank, a letter that is not a hex digit and a
      // byte outside ASCII. Some replacements equal the character already there or still give a
      // readable record, so 0 is allowed as well as the length error.
      for (char replacement : {'0', 'f', 'F', '8', '-', ' ', 'z', '\x81'}) {
        std::string mutated = record;
        mutated[i] = replacement;
        auto codec = MakeReader();
        const int64_t code = codec->ParseDeviceInvoice(mutated.c_str());
        ASSERT_TRUE(code == 0 || code == kMxRecordLength) << i << " " << code;
        if (code == 0) {
          // A record that was accepted must not claim more text than it was given, or a caller
          // stepping on by RecordLength would leave the buffer.
          ASSERT_LE(codec->RecordLength, static_cast<int>(mutated.size()));
          std::string out;
          // Damaged values that were still accepted must also pass through both outputs; Xh is set
          // because BuildGroupXml would otherwise return at once. What comes out is not compared.
          codec->Xh = 1;
          codec->BuildGroupXml(out);
          codec->BuildSignData(out);
        }
        const int64_t counted = codec->CountTaxRates(mutated.c_str());
        ASSERT_TRUE(counted == 0 || counted == kMxRecordLength) << i;
      }
    }
  }
}

// ---------------------------------------------------------------- group, totals, type

TEST(MxJsfpGroup, NeedsItsSequenceNumber) {
  auto codec = MakeReader();
  ASSERT_EQ(codec->ParseDeviceInvoice(zvtest::LoadRecordFixture("jsfp_025_blue.rec").c_str()), 0);
  std::string out = "kept";
  // The check for the sequence number comes before any output, so the text that the caller passed
  // in remains as it was.
  EXPECT_EQ(codec->BuildGroupXml(out), kMxNoSequence);
  EXPECT_EQ(codec->ErrorMsg, MxMessageText(kMxNoSequence));
  EXPECT_EQ(out, "kept");

  // A codec that has read nothing still gives a complete group. Empty lists appear as <fyxm
  // count="0"/>, and jym and tqm do not appear at all.
  auto empty = MakeCodec();
  empty->Xh = 1;
  std::string shown;
  ASSERT_EQ(empty->BuildGroupXml(shown), 0);
  EXPECT_NE(shown.find("<fppy/>\n<fyxm count=\"0\"/>\n<qtxm count=\"0\"/>\n<zhsl/>"),
            std::string::npos) << shown;
  EXPECT_EQ(shown.find("<jym"), std::string::npos);
  EXPECT_EQ(shown.find("<tqm"), std::string::npos);
}

std::string IssuedRecord(int kind, const std::vector<OtherItem>& lines, int status) {
  auto codec = MakeCodec();
  Invoice v = RoadInvoice(kind);
  // Only the tax-rate lines are replaced. The totals of the invoice stay those of RoadInvoice and
  // need not match, because CountTaxRates adds up the lines.
  v.qtxm = lines;
  Issued issued = Issue(*codec, RequestXml(v));
  // EXPECT and not ASSERT: the latter returns without a value and so works only in functions that
  // return void.
  EXPECT_EQ(issued.code, 0) << codec->ErrorMsg;
  // status is separate from kind, so a body written as positive can be stored with status 3, an
  // invoice that was voided after it was issued.
  return StoredRecord(issued.body, status, std::string(0x768, 'b'));
}

TEST(MxJsfpTotals, TaxRateLinesAddUpByRateAndKind) {
  // Rates are compared by value, so "0.130" adds to the same total as "0.13". The state in the
  // status byte decides between the positive, the negative and the voided sums.
  const std::vector<std::string> records = {
      IssuedRecord(0, {{"0.13", "100", "13"}, {"0.09", "10", "0.9"}}, 0x00),
      IssuedRecord(1, {{"0.130", "-50", "-6.5"}}, 0x81),
      IssuedRecord(0, {{"0.13", "1", "0.13"}}, 0x03),  // voided since
      BlankPaperRecord(),
      zvtest::LoadRecordFixture("jsfp_025_red_oil.rec"),
  };
  auto codec = MakeReader();
  codec->hjje = "unchanged";
  for (const std::string& record : records) {
    ASSERT_EQ(codec->CountTaxRates(record.c_str()), 0) << codec->ErrorMsg;
    EXPECT_EQ(codec->RecordLength, static_cast<int>(record.size()));
    // Clears what belongs to one record before the next is counted; TaxRateTotals is left alone,
    // which lets the sums grow over all five records.
    codec->ResetRecord();
  }
  // Counting does not touch the fields of an invoice, so it can run on a codec that holds other
  // values.
  EXPECT_EQ(codec->hjje, "unchanged");
  EXPECT_EQ(codec->qmz, "");
  EXPECT_TRUE(codec->Fyxm.empty());
  ASSERT_EQ(codec->TaxRateTotals.size(), 2u);
  const TaxRateTotal& t13 = codec->TaxRateTotals[0];
  EXPECT_EQ(t13.RateText, "13%");
  EXPECT_DOUBLE_EQ(t13.PositiveAmount, 100);
  EXPECT_DOUBLE_EQ(t13.PositiveTax, 13);
  // -50 from the second record and -100 from the red refined-oil record; the taxes are -6.5 and
  // -13. The voided amount of 1 is kept apart and does not enter PositiveAmount.
  EXPECT_DOUBLE_EQ(t13.NegativeAmount, -150);
  EXPECT_DOUBLE_EQ(t13.NegativeTax, -19.5);
  EXPECT_DOUBLE_EQ(t13.VoidedPositiveAmount, 1);
  EXPECT_EQ(codec->TaxRateTotals[1].RateText, "9%");
  EXPECT_DOUBLE_EQ(codec->TaxRateTotals[1].PositiveAmount, 10);
  EXPECT_DOUBLE_EQ(codec->TaxRateTotals[1].PositiveTax, 0.9);

  auto noWidths = MakeCodec();
  // Counting has to find its way through the record as reading does, so it needs the widths as
  // well.
  EXPECT_EQ(noWidths->CountTaxRates(records[0].c_str()), kMxNoCodeDigits);
}

TEST(MxJsfpType, RegistryFlagsAndReset) {
  auto codec = MakeCodec();
  ASSERT_TRUE(codec);
  EXPECT_EQ(codec->fplxdm, "025");
  EXPECT_EQ(codec->GetFplxdm(), "025");
  EXPECT_EQ(codec->GetBufferSize(), 8192);
  EXPECT_EQ(codec->CheckInvoice(), 0);
  EXPECT_EQ(codec->ReservedOperation(), 0);
  EXPECT_EQ(codec->ErrorCode, 0);
  EXPECT_EQ(codec->ErrorMsg, "");

  // Everything that ResetRecord should clear is first given a value other than its default, and
  // fppy and a tax-rate total are added as things that must outlive it.
  codec->Fyxm.resize(2);
  codec->FyxmCount = 2;
  codec->Qtxm.resize(1);
  codec->QtxmCount = 1;
  codec->Xh = 4;
  codec->RecordLength = 99;
  codec->fppy = "kept";
  codec->AddTaxRateTotal("0.13", "1", "1", 0);
  codec->ResetRecord();
  EXPECT_TRUE(codec->Fyxm.empty() && codec->Qtxm.empty());
  EXPECT_EQ(codec->FyxmCount + codec->QtxmCount + codec->Xh + codec->RecordLength, 0);
  // Plain text fields survive the reset. Together with the reader's habit of leaving absent fields
  // alone, this means that a codec used for several records can still show a value from an earlier
  // one.
  EXPECT_EQ(codec->fppy, "kept");
  EXPECT_EQ(codec->TaxRateTotals.size(), 1u);
}

}  // namespace
}  // namespace zv
