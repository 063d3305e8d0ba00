/*
 * Checks the ZV_MxZzs codec for the invoice types 004, 007 and 026 in both directions. Request XML
 * is parsed and issued into a record body and a signed text; a stored record is read back and
 * turned into the signed text, a new body or a result group. Small builders make the requests and
 * put the stored frame around issued bodies, and record fixtures supply input that did not come
 * from the writer. The remaining tests fill the codec's public fields directly to reach a single
 * step, such as signing, the pre-issue checks or the per-rate totals.
 */
#include <gtest/gtest.h>

#include "support/codec_harness.h"
#include "support/fixtures.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "codecs/mx_messages.h"
#include "codecs/mx_registry.h"
#include "codecs/mx_zzs.h"
#include "util/text/convert.h"
#include "util/xml/xml_document.h"

namespace zv {
namespace {

using zvtest::Element;
using zvtest::Issued;
using zvtest::ParseRequest;

// ---------------------------------------------------------------- helpers

// The device's tax-control code of the records below and its check code.
const char kSkm[] =
    "ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb3e23e8160039594a33894f6564"
    "e1b1348bbd7a0088d42c4a";
// The codec derives this value from the tax-control code: the signing tests fill in only skm, yet
// expect these 20 digits in the text. The two constants therefore change together.
const char kJym[] = "00688962535081267419";
// Widths count characters in the record. The code and number start at position 290, so with 12 and
// 8 the next field starts at 310, and the reversed invoice's pair of the same widths ends at 330.
constexpr int kCodeDigits = 12;
constexpr int kNumberDigits = 8;

// Hands the created object to the caller. The pointer is null when the factory gives something
// that is not a ZV_MxZzs, which TypesFlagsAndReset rules out for the three types used here.
std::unique_ptr<ZV_MxZzs> MakeCodec(const char* type) {
  return std::unique_ptr<ZV_MxZzs>(dynamic_cast<ZV_MxZzs*>(CreateMxFunction(type)));
}

// Reading needs both widths set first: ParseDeviceInvoice and CountTaxRates return kMxNoCodeDigits
// or kMxNoNumberDigits while one is 0. Signing, the request parser and the group builder work on
// codecs made without them.
std::unique_ptr<ZV_MxZzs> MakeReader(const char* type) {
  auto codec = MakeCodec(type);
  codec->CodeDigits = kCodeDigits;
  codec->NumberDigits = kNumberDigits;
  return codec;
}

// Values stay text so that a test can send forms such as "+-5" or an empty quantity. Goods and Oil
// fill the members by position, and since all are strings, a changed order would still compile and
// move values into other fields.
struct Line {
  std::string spmc, ggxh, dw, spsl, dj, je, sl, se, spbm;
};

// The codec finds elements only in its own reading order, so the order here matters as much as the
// names. Fields that Line does not carry are sent empty or as "0".
std::string GoodsGroup(int xh, const Line& l) {
  return "<group xh=\"" + std::to_string(xh) + "\">" + Element("fphxz", "0") +
         Element("spmc", l.spmc) + Element("spsm", "") + Element("ggxh", l.ggxh) +
         Element("dw", l.dw) + Element("spsl", l.spsl) + Element("dj", l.dj) +
         Element("je", l.je) + Element("sl", l.sl) + Element("se", l.se) + Element("hsbz", "0") +
         Element("spbm", l.spbm) + Element("zxbm", "") + Element("yhzcbs", "0") +
         Element("slbs", "") + Element("zzstsgl", "") + "</group>";
}

// Numbers the lines from 1 and announces exactly as many as it writes: two lines give count="2"
// with xh 1 and 2. Tests of wrong counts or numbers write their XML by hand instead.
std::string LineTable(const char* name, const std::vector<Line>& lines) {
  std::string xml = "<" + std::string(name) + " count=\"" + std::to_string(lines.size()) + "\">";
  for (size_t i = 0; i < lines.size(); ++i) xml += GoodsGroup(static_cast<int>(i + 1), lines[i]);
  return xml + "</" + name + ">";
}

// An issuing request's invoice fields, in the order in which the codec reads them.
struct Invoice {
  std::string kplx = "0", tspz, cpyqybs;
  std::string xhdwsbh = "91310000MA1K000001", xhdwmc = "销方公司", xhdwdzdh = "北京市 010-1",
              xhdwyhzh = "工行 6222";
  // The blanks around the name and address show when trimming happens: parsing keeps them, while a
  // finished issuing leaves "购方公司" in the codec. The blank behind bz serves the same check.
  std::string ghdwsbh = "91310000MA1K000002", ghdwmc = " 购方公司 ", ghdwdzdh = " 上海市 021 ",
              ghdwyhzh = "建行 6217";
  std::string hsslbs = "0";
  std::vector<Line> fyxm, qdxm;
  std::vector<OtherItem> qtxm;
  std::string zhsl = "0.13", hjje, hjse, jshj, bz = "备注 ", skr = "收款", fhr = "复核",
              kpr = "开票", zyspmc, qdbz = "0";
  std::string tzdbh, yfpdm, yfphm;
};

// Keeps the codec's reading order; an element moved in front of its place would be left empty
// without an error. The code is sent with 10 digits, which the parser widens to 12 as
// 001100190021.
std::string RequestXml(const Invoice& v) {
  std::string xml = "<input>" + Element("fpdm", "1100190021") + Element("fphm", "00000077") +
                    Element("cpyqybs", v.cpyqybs) + Element("kplx", v.kplx) +
                    Element("ptlx", "1") + Element("ptxh", "P01") + Element("tspz", v.tspz) +
                    Element("xhdwsbh", v.xhdwsbh) + Element("xhdwmc", v.xhdwmc) +
                    Element("xhdwdzdh", v.xhdwdzdh) + Element("xhdwyhzh", v.xhdwyhzh) +
                    Element("ghdwsbh", v.ghdwsbh) + Element("ghdwmc", v.ghdwmc) +
                    Element("ghdwdzdh", v.ghdwdzdh) + Element("ghdwyhzh", v.ghdwyhzh) +
                    Element("bmbbbh", "33.0") + Element("hsslbs", v.hsslbs);
  xml += LineTable("fyxm", v.fyxm);
  // The detail table is left out when there are no detail lines, whereas fyxm and qtxm are sent
  // even with count 0, so requests cover both an absent and an empty table.
  if (!v.qdxm.empty()) xml += LineTable("qdxm", v.qdxm);
  xml += "<qtxm count=\"" + std::to_string(v.qtxm.size()) + "\">";
  for (size_t i = 0; i < v.qtxm.size(); ++i) {
    xml += "<group xh=\"" + std::to_string(i + 1) + "\">" + Element("sl", v.qtxm[i].sl) +
           Element("je", v.qtxm[i].je) + Element("se", v.qtxm[i].se) + "</group>";
  }
  xml += "</qtxm>";
  xml += Element("zhsl", v.zhsl) + Element("hjje", v.hjje) + Element("hjse", v.hjse) +
         Element("jshj", v.jshj) + Element("bz", v.bz) + Element("skr", v.skr) +
         Element("fhr", v.fhr) + Element("kpr", v.kpr) + Element("jmbbh", "") +
         Element("zyspmc", v.zyspmc) + Element("spsm", "") + Element("qdbz", v.qdbz) +
         Element("ssyf", "202403") + Element("kpjh", "0") + Element("tzdbh", v.tzdbh) +
         Element("yfpdm", v.yfpdm) + Element("yfphm", v.yfphm) + Element("qmcs", "") + "</input>";
  return xml;
}

// The device of these issuings.
const zvtest::IssuingDevice kIssuing{"20240315", "101112", "国家税务总局上海市税务局", "13100000000", kSkm};

// The result carries the return code, the body and the signed text. Afterwards the codec itself
// holds the stored forms of its fields, for example hjje "-101.00" where "-101.005" was sent.
Issued Issue(ZV_MxZzs& codec, const std::string& xml) {
  return zvtest::IssueThroughCodec(codec, xml, kIssuing);
}

// The record as the device stores it: its two bytes, the status byte and the body length in
// front of the body, the tax-control code and the signature behind it.
std::string StoredRecord(const std::string& body, int status, const std::string& qmz = "") {
  const std::string tail = body + kSkm + qmz;
  // The frame takes 14 characters: 4 for the two bytes, 2 for the status and 8 for the length.
  // That is why the tests subtract 14 from a record position to find the same field in a body.
  return zvtest::FramedRecord(tail, status);
}

// A record written by hand from the layout tables, with a comment per field.
Line Goods(const std::string& spmc, const std::string& je, const std::string& se,
           const std::string& sl = "0.13") {
  // Quantity and price stay at 2 and 50.25 whatever amount the caller passes, so je need not be
  // their product. An issuing goes through all the same, as with the 0.5 line of RoadInvoice.
  return Line{spmc, "型号 A", "个", "2", "50.25", je, sl, se, "1090511030000000000"};
}

// ---------------------------------------------------------------- the whole road

struct RoadCase {
  const char* type;
  // 0 is a positive invoice, 1 a red one. The same number is sent as kplx and later serves as the
  // status byte of the stored record.
  int kind;
};

// Builds one invoice in two signs: kind 1 negates the amounts and adds the notice number. The red
// form also needs yfpdm, because the writer refuses a red invoice that names no reversed one.
Invoice RoadInvoice(int kind) {
  Invoice v;
  v.kplx = std::to_string(kind);
  const bool red = kind == 1;
  // Amounts with more decimals than the record keeps, so that only their stored form signs.
  v.fyxm = {Goods("*电子元件*芯片", red ? "-100.505" : "100.505", red ? "-13.07" : "13.07"),
            Goods("服务费", red ? "-0.5" : "0.5", "0", "0.015")};
  v.qtxm = {OtherItem{"0.13", red ? "-100.505" : "100.505", red ? "-13.07" : "13.07"}};
  // 100.505 and 0.5 make 101.005. The record keeps whole hundredths, 10100 or hex 2774, so the sum
  // reads back as 101.00. The total jshj is stored as text and keeps its 114.08.
  v.hjje = red ? "-101.005" : "101.005";
  v.hjse = red ? "-13.07" : "13.07";
  v.jshj = red ? "-114.08" : "114.08";
  if (red) v.tzdbh = "1234567890123456";
  // A positive invoice stores zeros here whatever the request says, and signs what it stores.
  v.yfpdm = "1100190021";
  v.yfphm = "00000070";
  return v;
}

// Closes the circle for each type and kind: issue, frame, read, rebuild the signed text, write
// again. Any field that the writer stores in one form and the reader returns in another shows up
// as a difference in the text or in the body.
TEST(MxZzsRoad, IssuedRecordReadsBackToTheSignedTextAndTheSameBytes) {
  for (const RoadCase& c : {RoadCase{"004", 0}, RoadCase{"004", 1}, RoadCase{"007", 0},
                            RoadCase{"007", 1}, RoadCase{"026", 0}, RoadCase{"026", 1}}) {
    SCOPED_TRACE(std::string(c.type) + " kind " + std::to_string(c.kind));
    auto issuer = MakeCodec(c.type);
    Issued issued = Issue(*issuer, RequestXml(RoadInvoice(c.kind)));
    ASSERT_EQ(issued.code, 0) << issuer->ErrorMsg;
    const std::string signature(0x768, 'a');  // the length the writer announces at 282
    issuer->SetQmz(signature);

    // The tax-control code and the signature stand behind the body, so they belong to the stored
    // record but not to issued.body, with which the rewritten body is compared further down.
    const std::string record = StoredRecord(issued.body, c.kind, signature);
    auto reader = MakeReader(c.type);
    ASSERT_EQ(reader->ParseDeviceInvoice(record.c_str()), 0) << reader->ErrorMsg;
    EXPECT_EQ(reader->RecordLength, static_cast<int>(record.size()));
    EXPECT_EQ(reader->qmz, signature);
    EXPECT_EQ(reader->tqm, issuer->tqm);

    // Verification rebuilds the text from the stored record: it must be the one signed.
    std::string rebuilt;
    ASSERT_EQ(reader->BuildSignData(rebuilt), 0);
    EXPECT_EQ(rebuilt, issued.sign);

    // Reading then writing gives the same record; an electronic invoice draws a new
    // extraction code, which is carried over before comparing.
    const std::string storedTqm = reader->tqm;
    std::string rewritten;
    ASSERT_EQ(reader->BuildDeviceInvoice(rewritten), 0) << reader->ErrorMsg;
    if (std::string(c.type) == "026") {
      const std::string fresh = TextToHexWithLength(reader->tqm);
      // Starting at 290 skips the fixed fields in front, where the same characters could stand by
      // chance. Both codes have eight characters, so putting the old one back moves nothing behind
      // it.
      size_t at = rewritten.find(fresh, 290);
      ASSERT_NE(at, std::string::npos);
      rewritten.replace(at, fresh.size(), TextToHexWithLength(storedTqm));
    }
    EXPECT_EQ(rewritten, issued.body);

    // BuildGroupXml refuses with kMxNoSequence while Xh is 0, and reading a record does not set
    // it.
    reader->Xh = 1;
    std::string group;
    ASSERT_EQ(reader->BuildGroupXml(group), 0);
    // Searching backwards from position 0 tests for a prefix. The code is held as 001100190021 and
    // shown without its two leading zeros, whereas a code with a single leading zero, such as
    // 044031900111, is shown whole.
    EXPECT_EQ(group.rfind("<group xh=\"1\">\n<fpdm>1100190021</fpdm>\n", 0), 0u) << group;
    EXPECT_NE(group.find(c.kind ? "<jshj>-114.08</jshj>" : "<jshj>114.08</jshj>"),
              std::string::npos);
    EXPECT_NE(group.find(c.kind ? "<hjje>-101.00</hjje>" : "<hjje>101.00</hjje>"),
              std::string::npos);
  }
}

// Signing must work on what the device will hold, otherwise a text rebuilt later from the record
// would differ. Issuing therefore writes the rounded and trimmed values back into the codec's own
// fields.
TEST(MxZzsRoad, SignedTextOfAnIssuingTakesTheStoredForms) {
  auto codec = MakeCodec("007");
  Invoice v = RoadInvoice(1);
  v.jshj = "-0";  // a red total of zero is stored unsigned and read back with its sign
  Issued issued = Issue(*codec, RequestXml(v));
  ASSERT_EQ(issued.code, 0) << codec->ErrorMsg;
  EXPECT_EQ(codec->hjje, "-101.00");
  EXPECT_EQ(codec->ghdwmc, "购方公司");
  EXPECT_EQ(codec->bz, "备注");
  EXPECT_EQ(codec->jshj, "-0");
  // Fields follow one another without separators, so the three amounts appear as one run. The
  // total held as "-0" is signed with two decimals as -0.00.
  EXPECT_NE(issued.sign.find("-101.00-13.07-0.00"), std::string::npos) << issued.sign;
  EXPECT_EQ(codec->skm, kSkm);
}

// The reader turns an all-zero reversed code into an empty text, yet the signed text must still
// come out as it was at issuing.
TEST(MxZzsRoad, RedInvoiceWithAnAllZeroReversedCodeKeepsItsDigits) {
  auto codec = MakeCodec("007");
  Invoice v = RoadInvoice(1);
  v.yfpdm = "000000000000";
  v.yfphm = "00000000";
  Issued issued = Issue(*codec, RequestXml(v));
  ASSERT_EQ(issued.code, 0) << codec->ErrorMsg;
  // Position 310 is 290 plus the 12 and 8 characters of the invoice's own code and number; the 20
  // zeros are the reversed code and number together.
  EXPECT_EQ(issued.body.substr(310 - 14, 20), std::string(20, '0'));
  auto reader = MakeReader("007");
  ASSERT_EQ(reader->ParseDeviceInvoice(StoredRecord(issued.body, 1).c_str()), 0);
  EXPECT_EQ(reader->yfpdm, "");
  std::string rebuilt, rewritten;
  reader->BuildSignData(rebuilt);
  EXPECT_EQ(rebuilt, issued.sign);
  // Here reading then writing does not give the record back: yfpdm is now empty, and a red invoice
  // without it is refused.
  ASSERT_EQ(reader->BuildDeviceInvoice(rewritten), kMxRecordFieldRefused);  // no reversed code
}

TEST(MxZzsRoad, BuyerWithoutTaxNumberKeepsItsZerosOnTheDevice) {
  auto codec = MakeCodec("007");
  Invoice v = RoadInvoice(0);
  v.ghdwsbh = "000000000000000";
  Issued issued = Issue(*codec, RequestXml(v));
  ASSERT_EQ(issued.code, 0) << codec->ErrorMsg;
  // The tax number takes 20 bytes, or 40 hex characters, from position 110. The fifteen zeros are
  // stored as text and padded.
  EXPECT_EQ(issued.body.substr(110 - 14, 40), TextToHexPadded("000000000000000", 20));
  EXPECT_NE(issued.sign.find("购方公司000000000000000上海市 021"), std::string::npos);
  auto reader = MakeReader("007");
  ASSERT_EQ(reader->ParseDeviceInvoice(StoredRecord(issued.body, 0).c_str()), 0);
  // Zeros read back as an empty number, and BuildSignData puts fifteen zeros in its place. That
  // keeps the rebuilt text equal to the issued one, which contains them too.
  EXPECT_EQ(reader->ghdwsbh, "");
  std::string rebuilt;
  reader->BuildSignData(rebuilt);
  EXPECT_EQ(rebuilt, issued.sign);
}

// ---------------------------------------------------------------- hand-written records

TEST(MxZzsFixture, RedSpecialInvoice) {
  const std::string record = zvtest::LoadRecordFixture("zzs_004_red.rec");
  auto codec = MakeReader("004");
  ASSERT_EQ(codec->ParseDeviceInvoice(record.c_str()), 0) << codec->ErrorMsg;
  EXPECT_EQ(codec->RecordLength, static_cast<int>(record.size()));
  // The kind comes from the status byte, and it gives the amounts their minus: 1 means red, so the
  // sums and the line amounts read back negative.
  EXPECT_EQ(codec->KplxValue, 1);
  EXPECT_EQ(codec->kprq, "20240315");
  EXPECT_EQ(codec->hjje, "-100.00");
  EXPECT_EQ(codec->hjse, "-13.00");
  EXPECT_EQ(codec->jshj, "-113.00");
  EXPECT_EQ(codec->swjgdm, "13100000000");
  EXPECT_EQ(codec->xhdwsbh, "91310000MA1K000001");
  EXPECT_EQ(codec->ghdwsbh, "91310000MA1K000002");
  EXPECT_EQ(codec->kpsj, "101112");
  EXPECT_EQ(codec->zfrq, "");
  EXPECT_EQ(codec->sksbbh, "661234567890");
  EXPECT_EQ(codec->ykfsje, "0.00");
  EXPECT_EQ(codec->fpdm, "044031900111");
  EXPECT_EQ(codec->fphm, "00001234");
  EXPECT_EQ(codec->yfpdm, "044031900111");
  EXPECT_EQ(codec->yfphm, "00001000");
  EXPECT_EQ(codec->tzdbh, "1234567890123456");
  EXPECT_EQ(codec->ghdwmc, "购方公司");
  EXPECT_EQ(codec->ghdwdzdh, "上海市 021-1234");
  EXPECT_EQ(codec->xhdwmc, "销方公司");
  EXPECT_EQ(codec->zhsl, "0.13");
  EXPECT_EQ(codec->bz, "红字");
  EXPECT_EQ(codec->kpr, "张三");
  EXPECT_EQ(codec->ssyf, "202403");
  EXPECT_EQ(codec->bmbbbh, "33.0");
  ASSERT_EQ(codec->FyxmCount, 1);
  ASSERT_EQ(codec->Fyxm.size(), 1u);
  EXPECT_EQ(codec->Fyxm[0].spmc, "*电子元件*芯片");
  EXPECT_EQ(codec->Fyxm[0].je, "-100.00");
  EXPECT_EQ(codec->Fyxm[0].dw, "个");
  EXPECT_EQ(codec->Fyxm[0].spbm, "1090511030000000000");
  EXPECT_EQ(codec->QdxmCount, 0);
  ASSERT_EQ(codec->Qtxm.size(), 1u);
  EXPECT_EQ(codec->Qtxm[0].se, "-13.00");
  EXPECT_EQ(codec->skm, kSkm);
  EXPECT_EQ(codec->jym, "");  // special invoices carry no check code
  EXPECT_EQ(codec->qmz, "5349474e41545552452d303030303031");

  std::string sign;
  codec->BuildSignData(sign);
  // Empty fields add nothing and there are no separators, so the order alone fixes the text. Type
  // 004 goes from the tax-control code straight to sksbbh and signs the notice number behind bz.
  // Quantities and prices take eight decimals, giving -1.00000000 for the red line.
  EXPECT_EQ(sign,
            "044031900111" "00001234" "20240315" + std::string(kSkm) + "661234567890" "购方公司"
            "91310000MA1K000002" "上海市 021-1234" "" "-100.00" "-13.00" "-113.00" "销方公司"
            "91310000MA1K000001" "" "" "" "" "张三" "红字" "1234567890123456" "N" ""
            "1" "*电子元件*芯片" "" "个" "-1.00000000" "100.00000000" "-100.00" "0.13" "-13.00");
}

TEST(MxZzsFixture, RefinedOilInvoiceSkipsItsOilBlock) {
  const std::string record = zvtest::LoadRecordFixture("zzs_007_oil.rec");
  auto codec = MakeReader("007");
  ASSERT_EQ(codec->ParseDeviceInvoice(record.c_str()), 0) << codec->ErrorMsg;
  // The top bit is the upload flag and the low bits are the kind: 0x80 is an uploaded positive
  // invoice, shown as fpzt 0 and scbz 1.
  EXPECT_EQ(codec->StatusByte, 0x80);
  EXPECT_EQ(codec->KplxValue, 0);
  EXPECT_EQ(codec->hjje, "3000.00");
  EXPECT_EQ(codec->ghdwsbh, "");  // all zeros
  EXPECT_EQ(codec->tspz, "08");
  EXPECT_EQ(codec->ghdwmc, "个人");
  EXPECT_EQ(codec->jshj, "3390.00");
  // The goods lines lie behind the oil block, so their correct names and units show that the block
  // was stepped over by its exact size.
  ASSERT_EQ(codec->Fyxm.size(), 1u);
  EXPECT_EQ(codec->Fyxm[0].spmc, "*汽油*92号");
  EXPECT_EQ(codec->Fyxm[0].dw, "吨");
  EXPECT_EQ(codec->jym, kJym);
  EXPECT_EQ(codec->qmz, "");
  EXPECT_EQ(codec->RecordLength, static_cast<int>(record.size()));

  codec->Xh = 3;
  std::string group;
  ASSERT_EQ(codec->BuildGroupXml(group), 0);
  EXPECT_NE(group.find("<fpzt>0</fpzt>\n<ptlx/>\n<ptxh/>\n<tqm/>\n<scbz>1</scbz>\n"),
            std::string::npos) << group;
  EXPECT_NE(group.find("<skm>" + std::string(kSkm) + "</skm>\n<jym>" + kJym + "</jym>\n"),
            std::string::npos);
}

TEST(MxZzsFixture, ElectronicInvoiceWithADetailListGivesItsGroup) {
  const std::string record = zvtest::LoadRecordFixture("zzs_026_list.rec");
  auto codec = MakeReader("026");
  ASSERT_EQ(codec->ParseDeviceInvoice(record.c_str()), 0) << codec->ErrorMsg;
  EXPECT_EQ(codec->tqm, "A1B2C3D4");
  EXPECT_EQ(codec->qmz, "abcd1234");
  codec->Xh = 1;
  // BuildGroupXml appends to its argument, and the text already there must survive. BuildSignData,
  // in contrast, replaces what it is given.
  std::string group = "before\n";
  ASSERT_EQ(codec->BuildGroupXml(group), 0);
  const std::string item1 =
      "<group xh=\"1\">\n<fphxz>0</fphxz>\n<spmc>Pen</spmc>\n<spsm/>\n<ggxh>P-1</ggxh>\n"
      "<dw>box</dw>\n<spsl>2</spsl>\n<dj>50</dj>\n<je>100.00</je>\n<sl>0.13</sl>\n"
      "<se>13.00</se>\n<hsbz>0</hsbz>\n<spbm>1060512990000000000</spbm>\n<zxbm/>\n"
      "<yhzcbs>0</yhzcbs>\n<slbs/>\n<zzstsgl/>\n</group>\n";
  const std::string item2 =
      "<group xh=\"2\">\n<fphxz>0</fphxz>\n<spmc>Ink</spmc>\n<spsm/>\n<ggxh/>\n"
      "<dw>bottle</dw>\n<spsl>0.5</spsl>\n<dj>100</dj>\n<je>50.00</je>\n<sl>0.13</sl>\n"
      "<se>6.50</se>\n<hsbz>0</hsbz>\n<spbm>1060512990000000000</spbm>\n<zxbm/>\n"
      "<yhzcbs>0</yhzcbs>\n<slbs/>\n<zzstsgl/>\n</group>\n";
  std::string items = item1 + item2;
  for (int n = 3; n <= 16; ++n) {
    const std::string xh = std::to_string(n), nn = (n < 10 ? "0" : "") + xh;
    char je[16], se[16];
    std::snprintf(je, sizeof je, "%d.00", 10 * n);
    std::snprintf(se, sizeof se, "%.2f", 1.3 * n);
    items += "<group xh=\"" + xh + "\">\n<fphxz>0</fphxz>\n<spmc>Item" + nn + "</spmc>\n<spsm/>\n<ggxh>G" + nn +
             "</ggxh>\n<dw>box</dw>\n<spsl>" + xh + "</spsl>\n<dj>10</dj>\n<je>" + je + "</je>\n<sl>0.13</sl>\n<se>" +
             se + "</se>\n<hsbz>0</hsbz>\n<spbm>1060512990000000000</spbm>\n<zxbm/>\n<yhzcbs>0</yhzcbs>\n<slbs/>\n"
             "<zzstsgl/>\n</group>\n";
  }
  // The whole group is compared, so element order, line breaks and the short form of empty
  // elements are all fixed here. Quantities and prices appear as stored, "2" and "0.5", while
  // amounts carry two decimals.
  const std::string expected =
      "before\n"
      "<group xh=\"1\">\n<fpdm>033001900311</fpdm>\n<fphm>12345678</fphm>\n<fpzt>0</fpzt>\n"
      "<ptlx>1</ptlx>\n<ptxh>P01</ptxh>\n<tqm>A1B2C3D4</tqm>\n<scbz>0</scbz>\n"
      "<kprq>20240502</kprq>\n<kpsj>235959</kpsj>\n<tspz/>\n<sksbbh>661234567890</sksbbh>\n"
      "<skm>" + std::string(kSkm) + "</skm>\n<jym>" + kJym + "</jym>\n"
      "<xhdwsbh>91310000MA1K000001</xhdwsbh>\n<xhdwmc>Seller Ltd</xhdwmc>\n<xhdwdzdh/>\n"
      "<xhdwyhzh/>\n<ghdwsbh/>\n<ghdwmc>Buyer Ltd</ghdwmc>\n<ghdwdzdh/>\n<ghdwyhzh/>\n"
      "<bmbbbh>33.0</bmbbbh>\n<hsslbs>0</hsslbs>\n"
      "<fyxm count=\"1\">\n<group xh=\"1\">\n<fphxz>0</fphxz>\n<spmc>(详见销货清单)</spmc>\n"
      "<spsm/>\n<ggxh/>\n<dw/>\n<spsl/>\n<dj/>\n<je>150.00</je>\n<sl>0.13</sl>\n"
      "<se>19.50</se>\n<hsbz>0</hsbz>\n<spbm/>\n<zxbm/>\n<yhzcbs/>\n<slbs/>\n<zzstsgl/>\n"
      "</group>\n</fyxm>\n"
      "<qdxm count=\"16\">\n" + items + "</qdxm>\n"
      "<qtxm count=\"1\">\n<group xh=\"1\">\n<sl>0.13</sl>\n<je>150.00</je>\n<se>19.50</se>\n"
      "</group>\n</qtxm>\n"
      "<zhsl>0.13</zhsl>\n<hjje>150.00</hjje>\n<hjse>19.50</hjse>\n<jshj>169.50</jshj>\n"
      "<bz/>\n<skr/>\n<fhr/>\n<kpr>Wang</kpr>\n<jmbbh/>\n<zyspmc>(详见销货清单)</zyspmc>\n"
      "<spsm/>\n<qdbz>1</qdbz>\n<ssyf>202405</ssyf>\n<kpjh>0</kpjh>\n<tzdbh/>\n<yfpdm/>\n"
      "<yfphm/>\n<zfrq/>\n<zfr/>\n<qmcs/>\n<qmz>abcd1234</qmz>\n<ykfsje>0.00</ykfsje>\n"
      "</group>\n";
  EXPECT_EQ(group, expected);
}

// A record of kind 2 stops behind its code and number, at 290 + 12 + 8 = 310 characters. The
// values set before parsing show which fields the reader leaves alone, so a codec used for several
// records can still hold text from an earlier one.
TEST(MxZzsFixture, BlankPaperRecordEndsAfterItsNumber) {
  const std::string record = zvtest::LoadRecordFixture("zzs_007_blank.rec");
  auto codec = MakeReader("007");
  codec->ghdwmc = "kept";
  codec->Fyxm.resize(1);
  codec->FyxmCount = 1;
  codec->skm = "previous";
  ASSERT_EQ(codec->ParseDeviceInvoice(record.c_str()), 0) << codec->ErrorMsg;
  EXPECT_EQ(codec->KplxValue, 2);
  EXPECT_EQ(codec->RecordLength, 290 + kCodeDigits + kNumberDigits);
  EXPECT_EQ(codec->zfrq, "20240316");
  EXPECT_EQ(codec->zfr, "王五");
  EXPECT_EQ(codec->fpdm, "031001900211");
  EXPECT_EQ(codec->fphm, "00000078");
  EXPECT_EQ(codec->hjje, "0.00");
  // The rest of the invoice is not in the record: what the codec held stays.
  EXPECT_EQ(codec->ghdwmc, "kept");
  EXPECT_EQ(codec->skm, "previous");
  EXPECT_EQ(codec->Fyxm.size(), 1u);
}

TEST(MxZzsFixture, StatusByteGivesStateAndUploadFlag) {
  std::string record = zvtest::LoadRecordFixture("zzs_007_oil.rec");
  // Characters 4 and 5 are the status byte in hex. 0x83 is the upload bit 0x80 plus kind 3, which
  // gives fpzt 3 and scbz 1.
  record.replace(4, 2, "83");  // a voided positive invoice that has been uploaded
  auto codec = MakeReader("007");
  ASSERT_EQ(codec->ParseDeviceInvoice(record.c_str()), 0);
  codec->Xh = 1;
  std::string group;
  codec->BuildGroupXml(group);
  EXPECT_NE(group.find("<fpzt>3</fpzt>"), std::string::npos);
  EXPECT_NE(group.find("<scbz>1</scbz>"), std::string::npos);
  std::string sign;
  codec->BuildSignData(sign);
  // The flag stands directly in front of tspz, so a voided invoice with tspz 08 signs Y08.
  EXPECT_NE(sign.find("Y08"), std::string::npos);
}

// ---------------------------------------------------------------- signed text

InvoiceItem SignLine(const std::string& spmc, const std::string& ggxh, const std::string& dw,
                     const std::string& spsl, const std::string& dj, const std::string& je,
                     const std::string& sl, const std::string& se) {
  // The parameters follow the order in which BuildSignData writes a line. Members set nowhere
  // here, such as spbm, are not part of the signed text.
  InvoiceItem item;
  item.spmc = spmc;
  item.ggxh = ggxh;
  item.dw = dw;
  item.spsl = spsl;
  item.dj = dj;
  item.je = je;
  item.sl = sl;
  item.se = se;
  return item;
}

// Puts signable values straight into the codec, without parsing or issuing. They include forms
// that signing must change: leading zeros in the codes, blanks around the address, six zeros as
// the tax number and amounts with too few decimals.
void FillSignFields(ZV_MxZzs& codec) {
  codec.fpdm = "001100190021";
  codec.fphm = "00000077";
  codec.kprq = "20240401";
  codec.skm = kSkm;
  codec.sksbbh = "661234567890";
  codec.ghdwmc = "个人";
  codec.ghdwsbh = "000000";
  codec.ghdwdzdh = "  addr  ";
  codec.ghdwyhzh = "bank 1";
  codec.hjje = "3000";
  codec.hjse = "390.5";
  codec.jshj = "3390.5";
  codec.xhdwmc = "加油站";
  codec.xhdwsbh = "91310000MA1K000001";
  codec.skr = "s";
  codec.fhr = "f";
  codec.kpr = "k";
  codec.tzdbh = "1234567890123456";
  codec.yfpdm = "001100190020";
  codec.yfphm = "00000070";
  codec.tspz = "08";
  codec.spsm = "not signed";
  codec.zhsl = "0.13";
  codec.Fyxm = {SignLine("A", "g1", "L", "10", "300", "3000", "0.13", "390"),
                SignLine("B", "", "", "2.999999999", ".5", "1.234", "0.015", "0")};
  // The counts decide how many lines are signed, not the sizes of the vectors, so the two are kept
  // in step by hand. KindDecidesTheVoidFlag uses this and sets only the counts to 0.
  codec.FyxmCount = 2;
  codec.Qdxm = {SignLine("C", "", "", "", "1", "1", "0.0150", "0.01")};
  codec.QdxmCount = 1;
  // The other lines do not enter the signed text; the nines appear in none of the expected
  // strings.
  codec.Qtxm = {OtherItem{"0.13", "9", "9"}};
  codec.QtxmCount = 1;
}

TEST(MxZzsSign, OrdinaryInvoiceSignsCheckCodeAndReversedInvoice) {
  auto codec = MakeCodec("007");
  FillSignFields(*codec);
  std::string sign = "replaced";
  ASSERT_EQ(codec->BuildSignData(sign), 0);
  // Rounding shows in the second line: 2.999999999 becomes 3.00000000 and the rate 0.015 becomes
  // 0.02, while 1.234 and 0.0150 stay as they are. An empty quantity is signed as 0.00000000. The
  // detail lines are numbered from 1 again.
  EXPECT_EQ(sign, "1100190021" "00000077" "20240401" + std::string(kSkm) + kJym +
                      "661234567890" "个人" "000000000000000" "addr" "bank 1" "3000.00" "390.50"
                      "3390.50" "加油站" "91310000MA1K000001" "" "" "s" "f" "k" ""
                      "1100190020" "00000070" "N" "08"
                      "1" "A" "g1" "L" "10.00000000" "300.00000000" "3000.00" "0.13" "390.00"
                      "2" "B" "" "" "3.00000000" "0.50000000" "1.234" "0.02" "0.00"
                      "1" "C" "" "" "0.00000000" "1.00000000" "1.00" "0.0150" "0.01");
  // Building the text also trims the address in the codec itself. The tax number is widened to
  // fifteen zeros in the text alone, and the field keeps its six.
  EXPECT_EQ(codec->ghdwdzdh, "addr");
  EXPECT_EQ(codec->ghdwsbh, "000000");
}

TEST(MxZzsSign, SpecialInvoiceSignsNoticeNumberAndNoCheckCode) {
  auto codec = MakeCodec("004");
  FillSignFields(*codec);
  codec->KplxValue = 1;
  codec->ghdwsbh = " 91310000MA1K000002 ";
  // Lines and counts are cut together, because a count left at 2 would refer to a line that no
  // longer exists.
  codec->Fyxm.resize(1);
  codec->FyxmCount = 1;
  codec->Qdxm.clear();
  codec->QdxmCount = 0;
  std::string sign;
  codec->BuildSignData(sign);
  EXPECT_EQ(sign, "1100190021" "00000077" "20240401" + std::string(kSkm) + "661234567890"
                      "个人" "91310000MA1K000002" "addr" "bank 1" "3000.00" "390.50" "3390.50"
                      "加油站" "91310000MA1K000001" "" "" "s" "f" "k" "" "1234567890123456" "N"
                      "08" "1" "A" "g1" "L" "10.00000000" "300.00000000" "3000.00" "0.13"
                      "390.00");
}

// Kinds 0 and 1 are valid invoices and sign N; 2, 3 and 4 are voided and sign Y. With both line
// counts at 0 nothing follows the flag and tspz, so the last three characters are enough to tell.
TEST(MxZzsSign, KindDecidesTheVoidFlag) {
  const struct {
    int kind;
    const char* flag;
  } kCases[] = {{0, "N08"}, {1, "N08"}, {2, "Y08"}, {3, "Y08"}, {4, "Y08"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.kind);
    auto codec = MakeCodec("026");
    FillSignFields(*codec);
    codec->yfpdm.clear();
    codec->yfphm.clear();
    codec->KplxValue = c.kind;
    codec->FyxmCount = codec->QdxmCount = 0;
    std::string sign;
    codec->BuildSignData(sign);
    EXPECT_EQ(sign.substr(sign.size() - 3), c.flag);
    EXPECT_NE(sign.find(std::string(kSkm) + kJym + "661234567890"), std::string::npos);
  }
}

// ---------------------------------------------------------------- request

TEST(MxZzsRequest, FieldsAndTheirNormalForms) {
  auto codec = MakeCodec("004");
  Invoice v;
  v.tspz = "00";
  v.fyxm = {Goods("A", "1", "0.13")};
  v.hjje = "1";
  // Sent with 10 digits and held with 12 after parsing, like fpdm, so both codes have the width of
  // the record field.
  v.yfpdm = "1100190020";
  ASSERT_EQ(ParseRequest(*codec, RequestXml(v)), 0);
  EXPECT_EQ(codec->fpdm, "001100190021");
  EXPECT_EQ(codec->yfpdm, "001100190020");
  EXPECT_EQ(codec->tspz, "");
  EXPECT_FALSE(codec->IsRefinedOil);
  EXPECT_EQ(codec->ghdwmc, " 购方公司 ");  // kept as sent until the record is written
  EXPECT_EQ(codec->FyxmCount, 1);
  EXPECT_EQ(codec->Fyxm[0].spmc, "A");
  EXPECT_EQ(codec->Fyxm[0].spbm, "1090511030000000000");
  EXPECT_EQ(codec->QtxmCount, 0);
  EXPECT_EQ(codec->hjje, "1");
  EXPECT_EQ(codec->ssyf, "202403");
  EXPECT_EQ(codec->ErrorMsg, "");

  // Exactly "00" counts as no value and becomes empty; other runs of zeros stay as sent.
  for (const char* kept : {"0", "000"}) {
    auto other = MakeCodec("007");
    ParseRequest(*other, "<input><tspz>" + std::string(kept) + "</tspz></input>");
    EXPECT_EQ(other->tspz, kept);
  }
}

// The parser moves forward through its field list. hjje belongs behind kplx and fyxm, so in front
// of them it is passed by and stays empty, and the two that follow are still read without an
// error.
TEST(MxZzsRequest, ElementsAreReadOnlyInTheirOrder) {
  auto codec = MakeCodec("007");
  ParseRequest(*codec,
               "<input><hjje>5</hjje><kplx>1</kplx><fyxm count=\"1\"><group xh=\"1\"><spmc>A"
               "</spmc></group></fyxm></input>");
  EXPECT_EQ(codec->hjje, "");
  EXPECT_EQ(codec->KplxValue, 1);
  EXPECT_EQ(codec->Fyxm.size(), 1u);
}

// The announced count sets the size of the table before the groups are placed by xh. A wrong xh
// therefore leaves the empty lines in place, while a count over the limit leaves none. Type 004
// takes 8 goods lines, type 026 takes more than that but not 2001.
TEST(MxZzsRequest, LineNumbersAndCounts) {
  const struct {
    const char* name;
    const char* type;
    std::string xml;
    int64_t code;
    // Expected size of Fyxm after parsing; cases about the detail or other lines leave it at 0.
    size_t lines;
  } kCases[] = {
      {"count 2, only xh 2", "007",
       "<fyxm count=\"2\"><group xh=\"2\"><spmc>B</spmc></group></fyxm>", 0, 2},
      {"xh 3 of 2", "007", "<fyxm count=\"2\"><group xh=\"3\"/></fyxm>", kMxFyxmIndex, 2},
      {"xh 0", "007", "<fyxm count=\"2\"><group xh=\"0\"/></fyxm>", kMxFyxmIndex, 2},
      {"no count", "007", "<fyxm><group xh=\"1\"/></fyxm>", kMxFyxmIndex, 0},
      {"negative count", "007", "<fyxm count=\"-1\"><group xh=\"1\"/></fyxm>", kMxFyxmIndex, 0},
      {"8 lines", "004", "<fyxm count=\"8\"></fyxm>", 0, 8},
      {"9 lines", "004", "<fyxm count=\"9\"></fyxm>", kMxFyxmTooMany, 0},
      {"9 electronic lines", "026", "<fyxm count=\"9\"></fyxm>", 0, 9},
      {"2001 electronic lines", "026", "<fyxm count=\"2001\"></fyxm>", kMxFyxmTooMany, 0},
      {"huge count", "007", "<fyxm count=\"2147483647\"></fyxm>", kMxFyxmTooMany, 0},
      {"huge detail count", "007", "<qdxm count=\"99999999\"></qdxm>", kMxQdxmTooMany, 0},
      {"detail xh 2 of 1", "007", "<qdxm count=\"1\"><group xh=\"2\"/></qdxm>", kMxQdxmIndex, 0},
      {"256 other lines", "007", "<qtxm count=\"256\"></qtxm>", kMxQtxmTooMany, 0},
      {"other xh -1", "007", "<qtxm count=\"1\"><group xh=\"-1\"/></qtxm>", kMxQtxmIndex, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto codec = MakeCodec(c.type);
    EXPECT_EQ(ParseRequest(*codec, "<input>" + c.xml + "</input>"), c.code);
    EXPECT_EQ(codec->ErrorCode, c.code);
    EXPECT_EQ(codec->ErrorMsg, c.code ? MxMessageText(c.code) : "");
    EXPECT_EQ(codec->Fyxm.size(), c.lines);
  }
  auto codec = MakeCodec("007");
  ParseRequest(*codec, "<input><fyxm count=\"2\"><group xh=\"2\"><spmc>B</spmc></group></fyxm>"
                       "</input>");
  EXPECT_EQ(codec->Fyxm[0].spmc, "");
  EXPECT_EQ(codec->Fyxm[1].spmc, "B");
}

// A second group with the same xh goes into the same line. Only the elements it contains are
// replaced, so dw from the first group stays beside the new name.
TEST(MxZzsRequest, RepeatedLineNumberOverwritesOnlyItsFields) {
  auto codec = MakeCodec("007");
  ParseRequest(*codec,
               "<input><fyxm count=\"1\"><group xh=\"1\"><spmc>A</spmc><dw>kg</dw></group>"
               "<group xh=\"1\"><spmc>B</spmc></group></fyxm></input>");
  EXPECT_EQ(codec->Fyxm[0].spmc, "B");
  EXPECT_EQ(codec->Fyxm[0].dw, "kg");
}

// ---------------------------------------------------------------- refined oil

std::string OilRequest(const std::vector<Line>& lines, const char* cpyqybs = "") {
  Invoice v;
  // tspz 08 switches the refined-oil mode on when the request is parsed, unless cpyqybs is 01.
  v.tspz = "08";
  v.cpyqybs = cpyqybs;
  v.fyxm = lines;
  return RequestXml(v);
}

// Price, amount and tax are fixed and do not follow the quantity. The oil totals depend on unit,
// quantity and goods code, which are the three parameters.
Line Oil(const std::string& dw, const std::string& spsl, const std::string& spbm) {
  return Line{"*汽油*92号", "", dw, spsl, "8", "80", "0.13", "10.4", spbm};
}

const char kPetrol[] = "1070101010100000000";  // ninth character 1: 1388 litres a tonne
const char kDiesel[] = "1070101030100000000";  // ninth character 3: 1176 litres a tonne

// Quantities are added per goods code after tonnes are turned into litres: 10 and 1.5 tonnes of
// petrol give 13880 + 2082 = 15962. If there are goods lines but none adds anything, the invoice
// stops being refined oil.
TEST(MxZzsOil, TotalsByGoodsCodeInLitres) {
  const struct {
    const char* name;
    std::vector<Line> lines;
    const char* cpyqybs;
    bool oil;
    // Pairs of goods code and litres, in the order in which the codes first occur in the lines.
    std::vector<TextPair> totals;
  } kCases[] = {
      {"tonnes", {Oil("吨", "10", kPetrol)}, "", true, {{kPetrol, "13880"}}},
      {"tonnes twice", {Oil("吨", "10", kPetrol), Oil("吨", "1.5", kPetrol)}, "", true,
       {{kPetrol, "15962"}}},
      {"litres as they stand", {Oil("升", "10", kPetrol), Oil("升", "5.5", kPetrol)}, "", true,
       {{kPetrol, "15.5"}}},
      {"two codes in order", {Oil("升", "1", kDiesel), Oil("吨", "1", kPetrol)}, "", true,
       {{kDiesel, "1"}, {kPetrol, "1388"}}},
      {"below one counts", {Oil("升", "0.5", kPetrol)}, "", true, {{kPetrol, "0.5"}}},
      {"below one in tonnes", {Oil("吨", "0.5", kDiesel)}, "", true, {{kDiesel, "588"}}},
      {"zero quantities end the mode", {Oil("升", "0", kPetrol), Oil("升", "", kPetrol)}, "",
       false, {}},
      {"a sign and white space in front", {Oil("升", "+5", kPetrol), Oil("吨", " \t+1", kPetrol)},
       "", true, {{kPetrol, "1393"}}},
      {"texts that atoi reads as 0 add nothing", {Oil("升", "0,5", kPetrol), Oil("升", "+-5", kPetrol)},
       "", false, {}},
      {"not refined oil with cpyqybs 01", {Oil("升", "10", kPetrol)}, "01", false, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto codec = MakeCodec("007");
    ASSERT_EQ(ParseRequest(*codec, OilRequest(c.lines, c.cpyqybs)), 0) << codec->ErrorMsg;
    EXPECT_EQ(codec->IsRefinedOil, c.oil);
    // Stops the test on a different size, since the loop below indexes OilTotals by the expected
    // count.
    ASSERT_EQ(codec->OilTotals.size(), c.totals.size());
    for (size_t i = 0; i < c.totals.size(); ++i) {
      EXPECT_EQ(codec->OilTotals[i].first, c.totals[i].first);
      EXPECT_EQ(codec->OilTotals[i].second, c.totals[i].second);
    }
  }
  auto noLines = MakeCodec("007");
  ParseRequest(*noLines, "<input><tspz>08</tspz></input>");
  // With no goods lines at all the mode stays on, unlike the case where lines exist and add up to
  // zero.
  EXPECT_TRUE(noLines->IsRefinedOil);
}

TEST(MxZzsOil, QuantityBelowOneKeepsTheInvoiceRefinedOil) {
  auto codec = MakeCodec("007");
  Invoice v;
  v.tspz = "08";
  v.fyxm = {Oil("升", "0.5", kPetrol)};
  // Special mode together with refined oil is accepted by the parser and refused by CheckInvoice,
  // so the refusal proves that the 0.5 litres kept the mode on.
  v.hsslbs = "1";
  std::string xml = RequestXml(v);
  ASSERT_EQ(ParseRequest(*codec, xml), 0);
  EXPECT_TRUE(codec->IsRefinedOil);
  EXPECT_EQ(codec->CheckInvoice(), kMxOilSpecialMode);  // the refined-oil checks apply

  auto issuer = MakeCodec("007");
  v.hsslbs = "0";
  Issued issued = Issue(*issuer, RequestXml(v));
  ASSERT_EQ(issued.code, 0) << issuer->ErrorMsg;
  // The marker at 286 and the block after yfphm: one entry, kind 0, goods code, 0.5 litres.
  EXPECT_EQ(issued.body.substr(286 - 14, 4), "0014");
  // The block starts at record position 330: 290, then this invoice's code and number and the
  // reversed invoice's pair, 2 times 20 characters.
  const size_t block = 290 + 2 * (kCodeDigits + kNumberDigits) - 14;
  EXPECT_EQ(issued.body.substr(block, 4), "0101");
  EXPECT_EQ(issued.body.substr(block + 4, 48), TextToHexPadded(kPetrol, 24));
  // Litres are stored as a 16-digit hex integer in units of 0.00001: 0.5 times 100000 is 50000,
  // hex c350.
  EXPECT_EQ(issued.body.substr(block + 52, 16), "000000000000c350");

  // The stored record reads back past its oil block.
  auto reader = MakeReader("007");
  ASSERT_EQ(reader->ParseDeviceInvoice(StoredRecord(issued.body, 0).c_str()), 0);
  EXPECT_EQ(reader->Fyxm[0].spsl, "0.5");
}

TEST(MxZzsOil, RedInvoiceMarksItsBlockAndTwoEntries) {
  auto codec = MakeCodec("007");
  Invoice v = RoadInvoice(1);
  v.tspz = "08";
  v.fyxm = {Oil("升", "-10", kPetrol), Oil("吨", "-1", kDiesel)};
  Issued issued = Issue(*codec, RequestXml(v));
  ASSERT_EQ(issued.code, 0) << codec->ErrorMsg;
  const size_t block = 290 + 2 * (kCodeDigits + kNumberDigits) - 14;
  // The first byte counts the entries, here the two goods codes. The second is 00 on a red invoice
  // and 01 on a positive one.
  EXPECT_EQ(issued.body.substr(block, 4), "0200");
  auto reader = MakeReader("007");
  ASSERT_EQ(reader->ParseDeviceInvoice(StoredRecord(issued.body, 1).c_str()), 0);
  EXPECT_EQ(reader->tspz, "08");
}

// ---------------------------------------------------------------- pre-issue checks

TEST(MxZzsCheck, TableInOrder) {
  const struct {
    const char* name;
    const char* type;
    // These resize the vectors, while the count members stay untouched, so the limits are seen to
    // go by the vectors. The largest accepted sizes in the table are 8, 2000 and 255.
    size_t fyxm, qdxm, qtxm;
    const char* qdbz;
    bool oil;
    int hsslbs;
    int64_t code;
  } kCases[] = {
      {"plain", "007", 8, 2000, 255, "0", false, 0, 0},
      {"nine goods lines", "004", 9, 0, 0, "", false, 0, kMxFyxmTooMany},
      {"nine electronic goods lines", "026", 9, 0, 0, "", false, 0, 0},
      {"2001 electronic goods lines", "026", 2001, 0, 0, "", false, 0, kMxFyxmTooMany},
      {"2001 detail lines", "007", 0, 2001, 0, "", false, 0, kMxQdxmTooMany},
      {"256 other lines", "007", 0, 0, 256, "", false, 0, kMxQtxmTooMany},
      {"empty list flag", "007", 0, 0, 0, "", false, 0, 0},
      {"list flag 1", "007", 0, 0, 0, "1", false, 0, 0},
      {"list flag 2", "007", 0, 0, 0, "2", false, 0, kMxQdbzFormat},
      {"list flag a letter", "007", 0, 0, 0, "a", false, 0, kMxQdbzFormat},
      {"list flag two digits", "007", 0, 0, 0, "01", false, 0, kMxQdbzFormat},
      {"list flag -1", "007", 0, 0, 0, "-1", false, 0, 0},
      {"refined oil, list flag -1", "007", 0, 0, 0, "-1", true, 0, kMxOilWithList},
      {"refined oil with a list", "007", 0, 0, 0, "1", true, 0, kMxOilWithList},
      {"refined oil, special mode", "007", 0, 0, 0, "0", true, 1, kMxOilSpecialMode},
      {"special mode without oil", "007", 0, 0, 0, "0", false, 1, 0},
      {"first failure wins", "004", 9, 2001, 256, "x", true, 1, kMxFyxmTooMany},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto codec = MakeCodec(c.type);
    codec->Fyxm.resize(c.fyxm);
    codec->Qdxm.resize(c.qdxm);
    codec->Qtxm.resize(c.qtxm);
    codec->qdbz = c.qdbz;
    // No request is parsed here, so the text and its number are set separately. The format check
    // refuses "01" although its number is 1, and accepts "-1"; the refined-oil check then refuses
    // that -1, as it does 1.
    codec->QdbzValue = std::atoi(c.qdbz);
    codec->IsRefinedOil = c.oil;
    codec->HsslbsValue = c.hsslbs;
    EXPECT_EQ(codec->CheckInvoice(), c.code);
    EXPECT_EQ(codec->ErrorCode, c.code);
    EXPECT_EQ(codec->ErrorMsg, c.code ? MxMessageText(c.code) : "");
  }
}

// The size depends on QdxmCount alone; no lines exist here. It grows in steps, 20000 up to 50
// lines and 40000 from 51 to 100, and falls back to the 8192 of an empty list above 1600. A
// negative count gets the smallest list size.
TEST(MxZzsCheck, BufferSizeByDetailCount) {
  const struct {
    int count, size;
  } kCases[] = {{0, 8192},     {-1, 20000},    {1, 20000},     {50, 20000},  {51, 40000},
                {100, 40000},  {200, 80000},   {201, 160000},  {800, 320000}, {1600, 640000},
                {1601, 8192}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.count);
    auto codec = MakeCodec("007");
    codec->QdxmCount = c.count;
    EXPECT_EQ(codec->GetBufferSize(), c.size);
  }
}

TEST(MxZzsCheck, TypesFlagsAndReset) {
  auto zyfp = MakeCodec("004");
  auto ptfp = MakeCodec("007");
  auto dzfp = MakeCodec("026");
  ASSERT_TRUE(zyfp && ptfp && dzfp);
  EXPECT_EQ(zyfp->fplxdm, "004");
  EXPECT_EQ(ptfp->GetFplxdm(), "007");
  EXPECT_EQ(dzfp->fplxdm, "026");
  EXPECT_TRUE(zyfp->IsSpecialInvoice && !zyfp->HasCheckCode);
  EXPECT_TRUE(!ptfp->IsSpecialInvoice && ptfp->HasCheckCode);
  EXPECT_TRUE(!dzfp->IsSpecialInvoice && dzfp->HasCheckCode);
  EXPECT_EQ(dzfp->ReservedOperation(), 0);

  ptfp->Fyxm.resize(2);
  ptfp->FyxmCount = 2;
  ptfp->Qtxm.resize(1);
  ptfp->QtxmCount = 1;
  ptfp->Xh = 4;
  ptfp->RecordLength = 99;
  ptfp->hjje = "1.00";
  ptfp->AddTaxRateTotal("0.13", "1", "1", 0);
  // Reset clears the lines, their counts, the sequence number and the record length. Header fields
  // and the per-rate totals survive, which lets the totals run on over many records.
  ptfp->ResetRecord();
  EXPECT_TRUE(ptfp->Fyxm.empty() && ptfp->Qtxm.empty());
  EXPECT_EQ(ptfp->FyxmCount + ptfp->QtxmCount + ptfp->Xh + ptfp->RecordLength, 0);
  EXPECT_EQ(ptfp->hjje, "1.00");
  EXPECT_EQ(ptfp->TaxRateTotals.size(), 1u);
}

// ---------------------------------------------------------------- writer

TEST(MxZzsWriter, FieldsTheRecordCannotHoldAreRefused) {
  const std::string longText(256, 'x');
  const struct {
    const char* name;
    // A plain function pointer holds the lambdas only because they capture nothing, so the long
    // text is passed in as an argument.
    void (*spoil)(ZV_MxZzs&, const std::string&);
    int64_t code;
  } kCases[] = {
      {"kind 2", [](ZV_MxZzs& c, const std::string&) { c.KplxValue = 2; },
       kMxRecordFieldRefused},
      {"kind 3", [](ZV_MxZzs& c, const std::string&) { c.KplxValue = 3; },
       kMxRecordFieldRefused},
      {"buyer name over 255 bytes", [](ZV_MxZzs& c, const std::string& t) { c.ghdwmc = t; },
       kMxRecordFieldRefused},
      {"line name over 255 bytes", [](ZV_MxZzs& c, const std::string& t) { c.Fyxm[0].spmc = t; },
       kMxRecordFieldRefused},
      {"amount wider than its field",
       [](ZV_MxZzs& c, const std::string&) { c.hjje = "100000000000000"; },
       kMxRecordFieldRefused},
      {"negative goods count",
       [](ZV_MxZzs& c, const std::string&) { c.Fyxm.clear(); c.FyxmCount = -1; }, kMxFyxmIndex},
      {"negative other count",
       [](ZV_MxZzs& c, const std::string&) { c.Qtxm.clear(); c.QtxmCount = -2; }, kMxQtxmIndex},
      {"count beyond its lines", [](ZV_MxZzs& c, const std::string&) { c.QdxmCount = 3; },
       kMxQdxmIndex},
      {"256 oil entries",
       [](ZV_MxZzs& c, const std::string&) {
         c.IsRefinedOil = true;
         c.OilTotals.assign(256, TextPair(kPetrol, "1"));
       },
       kMxRecordFieldRefused},
      {"code of another width",
       [](ZV_MxZzs& c, const std::string&) { c.fpdm = "11001900211"; }, kMxRecordFieldRefused},
      {"number of another width",
       [](ZV_MxZzs& c, const std::string&) { c.fphm = "000000770"; }, kMxRecordFieldRefused},
      {"red invoice without the reversed invoice",
       [](ZV_MxZzs& c, const std::string&) {
         c.KplxValue = 1;
         c.yfpdm.clear();
       },
       kMxRecordFieldRefused},
      {"oil quantity wider than its field",
       [](ZV_MxZzs& c, const std::string&) {
         c.IsRefinedOil = true;
         // At 100000 units a litre this quantity is 10 to the 20th, more than the 16 hex digits of
         // the field can hold.
         c.OilTotals.assign(1, TextPair(kPetrol, "1000000000000000"));
       },
       kMxRecordFieldRefused},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto codec = MakeCodec("026");
    // Each case starts from an invoice that has just been issued with code 0, so the refusal comes
    // from the one spoiled value.
    ASSERT_EQ(Issue(*codec, RequestXml(RoadInvoice(0))).code, 0);
    c.spoil(*codec, longText);
    std::string body = "old";
    EXPECT_EQ(codec->BuildDeviceInvoice(body), c.code);
    EXPECT_EQ(codec->ErrorCode, c.code);
    // A refused write empties its output, so no part of an earlier or half-written body remains.
    // BuildGroupXml behaves differently and leaves the caller's text as it was.
    EXPECT_EQ(body, "");
  }
}

TEST(MxZzsWriter, LayoutOfAPositiveInvoice) {
  auto codec = MakeCodec("004");
  Invoice v = RoadInvoice(0);
  v.jshj = "1-14.08";  // only a leading minus is a sign
  Issued issued = Issue(*codec, RequestXml(v));
  ASSERT_EQ(issued.code, 0) << codec->ErrorMsg;
  const std::string& body = issued.body;
  // Takes positions counted from the start of the stored record, as in the layout, and shifts them
  // by the 14 characters of the frame.
  auto at = [&](size_t position, size_t count) { return body.substr(position - 14, count); };
  EXPECT_EQ(at(14, 8), "20240315");
  EXPECT_EQ(at(22, 12), "000000002774");  // 101.00
  EXPECT_EQ(at(46, 24), TextToHexPadded("13100000000", 12));
  EXPECT_EQ(at(150, 40), TextToHexPadded("91310000MA1K000001", 20));
  EXPECT_EQ(at(190, 22), "00101112" "00000000000000");
  EXPECT_EQ(at(252, 6), "000001");
  EXPECT_EQ(at(282, 8), "07680000");
  // The last 20 characters are zeros although the request names a reversed invoice: the writer
  // drops it for a positive one.
  EXPECT_EQ(at(290, 40), "001100190021" "00000077" "00000000000000000000");
  EXPECT_EQ(at(330, 6), "00" "0130");  // tzdbh empty, kpjh "0"
  // The total is stored as text behind its length, so a value that is no number goes in whole; the
  // other two sums are stored as hex numbers.
  EXPECT_NE(body.find(TextToHexWithLength("1-14.08")), std::string::npos);
  EXPECT_EQ(codec->tqm, "");
}

TEST(MxZzsWriter, ElectronicInvoiceDrawsANewExtractionCode) {
  auto codec = MakeCodec("026");
  ASSERT_EQ(Issue(*codec, RequestXml(RoadInvoice(0))).code, 0);
  std::vector<std::string> codes;
  for (int i = 0; i < 3; ++i) {
    std::string body;
    ASSERT_EQ(codec->BuildDeviceInvoice(body), 0);
    ASSERT_EQ(codec->tqm.size(), 8u);
    for (size_t k = 0; k < 8; ++k) {
      const char c = codec->tqm[k];
      EXPECT_TRUE(k % 2 ? (c >= '0' && c <= '8') : (c >= 'A' && c <= 'I')) << codec->tqm;
    }
    EXPECT_NE(body.find(TextToHexWithLength(codec->tqm)), std::string::npos);
    codes.push_back(codec->tqm);
  }
  // Draws may repeat by chance, so the test fails only if all three codes are the same.
  EXPECT_FALSE(codes[0] == codes[1] && codes[1] == codes[2]);
}

// ---------------------------------------------------------------- reader

TEST(MxZzsReader, SignsAndZerosOfRedAmounts) {
  auto issuer = MakeCodec("007");
  Invoice v = RoadInvoice(1);
  v.hjje = "0";
  v.jshj = "0";
  Issued issued = Issue(*issuer, RequestXml(v));
  ASSERT_EQ(issued.code, 0);
  auto reader = MakeReader("007");
  ASSERT_EQ(reader->ParseDeviceInvoice(StoredRecord(issued.body, 1).c_str()), 0);
  EXPECT_EQ(reader->hjje, "0.00");
  EXPECT_EQ(reader->hjse, "-13.07");
  // The record keeps the total without its sign, and on a red invoice the reader puts a minus in
  // front, even of "0". The number field hjje gets no minus at zero and reads 0.00.
  EXPECT_EQ(reader->jshj, "-0");
  EXPECT_EQ(reader->yfpdm, "001100190021");
  EXPECT_EQ(reader->yfphm, "00000070");
  EXPECT_EQ(reader->ghdwmc, "购方公司");
  EXPECT_EQ(reader->qmz, "");
}

// At the end of the text, the tax-control code is followed either by nothing or by a signature of
// the announced length, 0x768 or 1896 characters. Four characters are a length error. A width of 0
// counts as not set and has its own code.
TEST(MxZzsReader, TrailerAndLeadingChecks) {
  auto issuer = MakeCodec("007");
  Issued issued = Issue(*issuer, RequestXml(RoadInvoice(0)));
  ASSERT_EQ(issued.code, 0);
  const std::string signature(0x768, 'a');
  const struct {
    const char* name;
    std::string record;
    int codeDigits, numberDigits;
    int64_t code;
  } kCases[] = {
      {"signature of the announced length", StoredRecord(issued.body, 0, signature), 12, 8, 0},
      {"no signature", StoredRecord(issued.body, 0), 12, 8, 0},
      {"signature of another length", StoredRecord(issued.body, 0, "abcd"), 12, 8,
       kMxRecordLength},
      {"code width not set", StoredRecord(issued.body, 0), 0, 8, kMxNoCodeDigits},
      {"number width not set", StoredRecord(issued.body, 0), 12, 0, kMxNoNumberDigits},
      {"three characters", "000", 12, 8, kMxRecordLength},
      {"empty", "", 12, 8, kMxRecordLength},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto codec = MakeCodec("007");
    codec->CodeDigits = c.codeDigits;
    codec->NumberDigits = c.numberDigits;
    EXPECT_EQ(codec->ParseDeviceInvoice(c.record.c_str()), c.code);
    EXPECT_EQ(codec->ErrorMsg, c.code ? MxMessageText(c.code) : "");
    if (!c.code) {
      EXPECT_EQ(codec->RecordLength, static_cast<int>(c.record.size()));
    }
  }
}

TEST(MxZzsReader, RecordsFollowOneAnother) {
  const std::string first = zvtest::LoadRecordFixture("zzs_026_list.rec");
  const std::string second = zvtest::LoadRecordFixture("zzs_007_blank.rec");
  const std::string third = zvtest::LoadRecordFixture("zzs_004_red.rec");
  const std::string all = first + second + third;
  // One codec of type 026 reads records of all three types; the reader does not compare them with
  // its own type.
  auto codec = MakeReader("026");
  size_t at = 0;
  std::vector<std::string> numbers;
  while (at < all.size()) {
    ASSERT_EQ(codec->ParseDeviceInvoice(all.c_str() + at), 0) << at;
    numbers.push_back(codec->fphm);
    // The step must come before ResetRecord, which sets RecordLength to 0; in the other order the
    // loop would read the first record for ever.
    at += codec->RecordLength;
    codec->ResetRecord();
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"12345678", "00000078", "00001234"}));
}

TEST(MxZzsReader, ItemCountsBeyondTheRecordAreLengthErrors) {
  std::string record = zvtest::LoadRecordFixture("zzs_004_red.rec");
  // The search starts at the expected place, and the check after it stops the test if the
  // fixture's layout moves, before other characters are overwritten.
  const size_t count = record.find("0001", 570);  // the goods-line count
  ASSERT_EQ(count, 570u);
  // The record now announces 65535 goods lines. The reader must notice that it is too short for
  // them and leave no lines behind.
  record.replace(count, 4, "ffff");
  auto codec = MakeReader("004");
  EXPECT_EQ(codec->ParseDeviceInvoice(record.c_str()), kMxRecordLength);
  EXPECT_TRUE(codec->Fyxm.empty());
}

// Every proper prefix, the empty text included, must give a length error. CountTaxRates must also
// add nothing from a cut record, since its totals span several records and a partial one would
// spoil them.
TEST(MxZzsReader, SurvivesEveryTruncation) {
  for (const char* name : {"zzs_004_red.rec", "zzs_007_oil.rec", "zzs_026_list.rec"}) {
    SCOPED_TRACE(name);
    const std::string record = zvtest::LoadRecordFixture(name);
    for (size_t n = 0; n < record.size(); ++n) {
      const std::string cut = record.substr(0, n);
      auto codec = MakeReader("026");
      ASSERT_EQ(codec->ParseDeviceInvoice(cut.c_str()), kMxRecordLength) << n;
      ASSERT_EQ(codec->CountTaxRates(cut.c_str()), kMxRecordLength) << n;
      EXPECT_TRUE(codec->TaxRateTotals.empty());
    }
  }
}

// Replaces each character in turn by each of eight others, among them valid hex digits, a minus, a
// blank and a byte outside ASCII. Reading may succeed or report a length error, and no other
// result is allowed.
TEST(MxZzsReader, SurvivesByteMutations) {
  for (const char* name : {"zzs_004_red.rec", "zzs_007_oil.rec", "zzs_026_list.rec",
                           "zzs_007_blank.rec"}) {
    SCOPED_TRACE(name);
    const std::string record = zvtest::LoadRecordFixture(name);
    for (size_t i = 0; i < record.size(); ++i) {
      for (char replacement : {'0', 'f', 'F', '8', '-', ' ', 'z', '\x81'}) {
        std::string mutated = record;
        mutated[i] = replacement;
        auto codec = MakeReader("007");
        const int64_t code = codec->ParseDeviceInvoice(mutated.c_str());
        ASSERT_TRUE(code == 0 || code == kMxRecordLength) << i << " " << code;
        if (code == 0) {
          // Callers step to the next record by this length, so it must not point past the end of
          // the text.
          ASSERT_LE(codec->RecordLength, static_cast<int>(mutated.size()));
          std::string out;
          codec->Xh = 1;
          // Values from an altered record must pass through both builders without a crash. Their
          // results are not compared, as any content is possible here.
          codec->BuildGroupXml(out);
          codec->BuildSignData(out);
        }
        const int64_t counted = codec->CountTaxRates(mutated.c_str());
        ASSERT_TRUE(counted == 0 || counted == kMxRecordLength) << i;
      }
    }
  }
}

TEST(MxZzsGroup, NeedsItsSequenceNumberAndShowsJymByType) {
  auto codec = MakeReader("004");
  ASSERT_EQ(codec->ParseDeviceInvoice(zvtest::LoadRecordFixture("zzs_004_red.rec").c_str()), 0);
  std::string out = "kept";
  EXPECT_EQ(codec->BuildGroupXml(out), kMxNoSequence);
  EXPECT_EQ(codec->ErrorMsg, MxMessageText(kMxNoSequence));
  EXPECT_EQ(out, "kept");
  codec->Xh = 7;
  ASSERT_EQ(codec->BuildGroupXml(out), 0);
  // Type 004 has no jym element at all, whereas type 007 writes an empty one when there is no
  // tax-control code.
  EXPECT_EQ(out.find("<jym"), std::string::npos);
  EXPECT_NE(out.find("kept<group xh=\"7\">\n<fpdm>044031900111</fpdm>"), std::string::npos);
  EXPECT_NE(out.find("<skm>" + std::string(kSkm) + "</skm>\n<xhdwsbh>"), std::string::npos);
  EXPECT_NE(out.find("<hjje>-100.00</hjje>\n<hjse>-13.00</hjse>\n<jshj>-113.00</jshj>"),
            std::string::npos);
  EXPECT_NE(out.find("<qdxm count=\"0\"/>\n<qtxm count=\"1\">"), std::string::npos);

  auto empty = MakeCodec("007");
  empty->Xh = 1;
  std::string shown;
  ASSERT_EQ(empty->BuildGroupXml(shown), 0);
  EXPECT_NE(shown.find("<skm/>\n<jym/>\n"), std::string::npos);
  EXPECT_NE(shown.find("<fyxm count=\"0\"/>\n"), std::string::npos);
}

// ---------------------------------------------------------------- per-rate totals

std::string IssuedRecord(const char* type, int kind, const std::vector<OtherItem>& lines,
                         int status) {
  // The status is passed apart from the kind, because a record issued as positive can be voided
  // later: kind 0 with status 0x03.
  auto codec = MakeCodec(type);
  Invoice v = RoadInvoice(kind);
  v.qtxm = lines;
  Issued issued = Issue(*codec, RequestXml(v));
  // EXPECT is used because ASSERT contains a plain return and does not compile in a function that
  // returns a value.
  EXPECT_EQ(issued.code, 0) << codec->ErrorMsg;
  return StoredRecord(issued.body, status, "");
}

// One codec counts five records in a row. The status byte picks the sum: 0x00 positive, 0x81 red
// and uploaded, 0x03 voided positive, 0x04 voided red. The blank record adds nothing.
TEST(MxZzsTotals, OtherLinesAddUpByRateAndKind) {
  const std::vector<std::string> records = {
      IssuedRecord("007", 0, {{"0.13", "100", "13"}, {"0.09", "10", "0.9"}}, 0x00),
      IssuedRecord("007", 1, {{"0.130", "-50", "-6.5"}}, 0x81),
      IssuedRecord("007", 0, {{"0.13", "1", "0.13"}}, 0x03),  // voided since
      IssuedRecord("007", 1, {{"0.015", "-2", "-0.03"}}, 0x04),
      zvtest::LoadRecordFixture("zzs_007_blank.rec"),
  };
  auto codec = MakeReader("007");
  codec->hjje = "unchanged";
  for (const std::string& record : records) {
    ASSERT_EQ(codec->CountTaxRates(record.c_str()), 0) << codec->ErrorMsg;
    EXPECT_EQ(codec->RecordLength, static_cast<int>(record.size()));
    codec->ResetRecord();
  }
  // Counting works beside the invoice fields: it sets the record length but leaves hjje and the
  // goods lines alone.
  EXPECT_EQ(codec->hjje, "unchanged");
  EXPECT_TRUE(codec->Fyxm.empty());
  // Rates are compared by value and listed in order of appearance. "0.130" joins "0.13" under 13%,
  // so five lines give three entries.
  ASSERT_EQ(codec->TaxRateTotals.size(), 3u);
  const TaxRateTotal& t13 = codec->TaxRateTotals[0];
  EXPECT_EQ(t13.RateText, "13%");
  EXPECT_DOUBLE_EQ(t13.PositiveAmount, 100);
  EXPECT_DOUBLE_EQ(t13.PositiveTax, 13);
  EXPECT_DOUBLE_EQ(t13.NegativeAmount, -50);
  EXPECT_DOUBLE_EQ(t13.NegativeTax, -6.5);
  // The voided invoice has a sum of its own, so the positive amount above stays at 100 and does
  // not become 101.
  EXPECT_DOUBLE_EQ(t13.VoidedPositiveAmount, 1);
  EXPECT_DOUBLE_EQ(t13.VoidedNegativeAmount, 0);
  EXPECT_EQ(codec->TaxRateTotals[1].RateText, "9%");
  EXPECT_DOUBLE_EQ(codec->TaxRateTotals[1].PositiveTax, 0.9);
  EXPECT_EQ(codec->TaxRateTotals[2].RateText, "1.5%");
  EXPECT_DOUBLE_EQ(codec->TaxRateTotals[2].VoidedNegativeAmount, -2);
  EXPECT_DOUBLE_EQ(codec->TaxRateTotals[2].VoidedNegativeTax, -0.03);
}

// The widths are asked for one after the other, the code before the number, and each absence has
// its own error. Nothing is added until both are set, so the one successful call leaves a single
// rate with -100.
TEST(MxZzsTotals, CountsNeedTheDigitWidths) {
  auto codec = MakeCodec("004");
  const std::string record = zvtest::LoadRecordFixture("zzs_004_red.rec");
  EXPECT_EQ(codec->CountTaxRates(record.c_str()), kMxNoCodeDigits);
  codec->CodeDigits = kCodeDigits;
  EXPECT_EQ(codec->CountTaxRates(record.c_str()), kMxNoNumberDigits);
  codec->NumberDigits = kNumberDigits;
  ASSERT_EQ(codec->CountTaxRates(record.c_str()), 0);
  EXPECT_EQ(codec->KplxValue, 1);
  ASSERT_EQ(codec->TaxRateTotals.size(), 1u);
  EXPECT_DOUBLE_EQ(codec->TaxRateTotals[0].NegativeAmount, -100);
  EXPECT_EQ(codec->qmz, "");  // stepped over, not kept
}

}  // namespace
}  // namespace zv
