// The life of VAT invoices on the emulated device and signing key, request by request through
// ZV_OperateDisk: issue, query, sign and verify, upload, void and the month's totals. Every
// response is compared whole; the tax control code and the signature come from the record the
// device stored (an SM2 signature differs at every signing), the extraction code from the answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/device_fixture.h"
#include "support/emu_key_helpers.h"
#include "support/invoice_requests.h"
#include "support/request_helpers.h"
#include "util/text/convert.h"

namespace zvtest {
namespace {

const char kHead[] = "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n";
const char kDeviceFields[] =
    "<nsrsbh>91110108MA01ZV0X9K</nsrsbh><sksbbh>661234567890</sksbbh><sksbkl>88888888</sksbkl>";

// The stock of each VAT type in the emulated device's default profile.
struct VatType {
  const char* fplxdm;
  const char* fpdm;        // as the device holds it
  const char* answerFpdm;  // as issuing and queries answer it
  bool hasJym;
  bool hasTqm;  // the electronic invoice carries a random extraction code
};
// The three VAT types: two on paper and the electronic one.
const VatType kZyfp{"004", "001100253130", "1100253130", false, false};
const VatType kPtfp{"007", "011002500111", "011002500111", true, false};
const VatType kDzfp{"026", "011002500211", "011002500211", true, true};
const VatType kVatTypes[] = {kZyfp, kPtfp, kDzfp};

struct OtherLine {
  std::string sl, je, se;
};

// An invoice with its other lines, which the month's totals are made of.
struct LifeInvoice {
  TestInvoice invoice;
  std::vector<OtherLine> qtxm;
};

std::string Negated(const std::string& amount) { return amount[0] == '-' ? amount.substr(1) : "-" + amount; }

// Two goods lines at 13% and 6%: 150.00, tax 16.00.
LifeInvoice Blue(const VatType& type, const std::string& fphm) {
  LifeInvoice v;
  v.invoice = BlueInvoice(type.fpdm, fphm);
  v.invoice.lines.push_back(
      InvoiceLine{"*信息技术服务*维护费", "", "次", "1", "50", "50.00", "0.06", "3.00", "3040201000000000000"});
  v.invoice.hjje = "150.00";
  v.invoice.hjse = "16.00";
  v.invoice.jshj = "166.00";
  v.qtxm = {{"0.13", "100.00", "13.00"}, {"0.06", "50.00", "3.00"}};
  return v;
}

// The whole reversal of `blue`.
LifeInvoice Red(const LifeInvoice& blue, const std::string& fphm) {
  LifeInvoice v;
  v.invoice = RedInvoice(blue.invoice, fphm);
  for (const OtherLine& line : blue.qtxm) v.qtxm.push_back({line.sl, Negated(line.je), Negated(line.se)});
  return v;
}

std::string Element(const std::string& name, const std::string& text) {
  return text.empty() ? "<" + name + "/>\n" : "<" + name + ">" + text + "</" + name + ">\n";
}

std::string Request(const std::string& code, const std::string& fields) {
  return std::string(kHead) + "<business id=\"" + code + "\"><body><input>" + fields + "</input></body></business>";
}

std::string IssueRequest(const VatType& type, const LifeInvoice& v, const std::string& qmfs = "0") {
  FpkjFields fields;
  fields.fplxdm = type.fplxdm;
  fields.qmfs = qmfs;
  std::string request = FpkjRequest(fields, v.invoice);
  std::string lines = "<qtxm count=\"" + std::to_string(v.qtxm.size()) + "\">";
  for (size_t i = 0; i < v.qtxm.size(); ++i) {
    lines += "<group xh=\"" + std::to_string(i + 1) + "\"><sl>" + v.qtxm[i].sl + "</sl><je>" + v.qtxm[i].je +
             "</je><se>" + v.qtxm[i].se + "</se></group>";
  }
  const std::string none = "<qtxm count=\"0\"></qtxm>";
  return request.replace(request.find(none), none.size(), lines + "</qtxm>");
}

std::string QueryRequest(const VatType& type, const std::string& cxfs, const std::string& cxtj,
                         const std::string& cxlx = "0") {
  return Request("FPCX", std::string(kDeviceFields) + "<fplxdm>" + type.fplxdm + "</fplxdm><cxfs>" + cxfs +
                             "</cxfs><cxtj>" + cxtj + "</cxtj><cxlx>" + cxlx + "</cxlx>");
}

std::string NumberRange(const VatType& type, const std::string& first, const std::string& last) {
  return std::string(type.fpdm) + first + last;
}

std::string SignRequest(const VatType& type, const std::string& fphm, const std::string& czlx) {
  FpqmyqFields fields;
  fields.fplxdm = type.fplxdm;
  fields.fpdm = type.fpdm;
  fields.fphm = fphm;
  fields.czlx = czlx;
  return FpqmyqRequest(fields);
}

std::string UploadRequest(const VatType& type, const std::string& fpzs, const std::string& czlx) {
  return Request("FPSC", std::string(kDeviceFields) + "<fplxdm>" + type.fplxdm + "</fplxdm><fpzs>" + fpzs +
                             "</fpzs><czlx>" + czlx + "</czlx>");
}

std::string ConfirmRequest(const VatType& type, const std::string& czlx, const std::string& scqrbw) {
  return Request("FPGX", std::string(kDeviceFields) + "<fplxdm>" + type.fplxdm + "</fplxdm><czlx>" + czlx +
                             "</czlx><scqrbw>" + scqrbw + "</scqrbw>");
}

std::string VoidRequest(const VatType& type, const std::string& zflx, const std::string& fphm,
                        const std::string& hjje) {
  return Request("FPZF", std::string(kDeviceFields) + "<fplxdm>" + type.fplxdm + "</fplxdm><zflx>" + zflx +
                             "</zflx><fpdm>" + type.fpdm + "</fpdm><fphm>" + fphm + "</fphm><hjje>" + hjje +
                             "</hjje><zfr>张三</zfr>");
}

std::string TotalsRequest(const VatType& type, const std::string& tjyf) {
  return Request("SLTJXX", std::string(kDeviceFields) + "<fplxdm>" + type.fplxdm + "</fplxdm><tjyf>" + tjyf +
                               "</tjyf>");
}

// Texts of every element `name` in the response, in order.
std::vector<std::string> ElementTexts(const std::string& response, const std::string& name) {
  std::vector<std::string> texts;
  const std::string open = "<" + name + ">", close = "</" + name + ">";
  for (size_t at = response.find(open); at != std::string::npos; at = response.find(open, at)) {
    at += open.size();
    texts.push_back(response.substr(at, response.find(close, at) - at));
  }
  return texts;
}

bool IsExtractionCode(const std::string& tqm) {
  if (tqm.size() != 8) return false;
  for (size_t i = 0; i < 8; ++i) {
    const char c = tqm[i];
    if (i % 2 == 0 ? (c < 'A' || c > 'I') : (c < '0' || c > '8')) return false;
  }
  return true;
}

// What the device's record of an invoice says beyond the request: its state and its trailer.
struct Stored {
  std::string fpzt = "0", scbz = "0", zfrq, zfr, ykfsje = "0.00", tqm;
  bool isSigned = true;
};

std::string GoodsGroup(size_t xh, const InvoiceLine& l) {
  return "<group xh=\"" + std::to_string(xh) + "\">\n" + Element("fphxz", "0") + Element("spmc", l.spmc) +
         Element("spsm", "") + Element("ggxh", l.ggxh) + Element("dw", l.dw) + Element("spsl", l.spsl) +
         Element("dj", l.dj) + Element("je", l.je) + Element("sl", l.sl) + Element("se", l.se) +
         Element("hsbz", "0") + Element("spbm", l.spbm) + Element("zxbm", "") + Element("yhzcbs", "0") +
         Element("slbs", "") + Element("zzstsgl", "") + "</group>\n";
}

// One group of the query answer, written out field by field.
std::string QueryGroup(const VatType& type, int xh, const LifeInvoice& life, const Stored& s) {
  const TestInvoice& v = life.invoice;
  const StoredTrailer trailer = ReadTrailer(StoredInvoiceRecord(type.fplxdm, type.fpdm, v.fphm), s.isSigned);
  std::string g = "<group xh=\"" + std::to_string(xh) + "\">\n" + Element("fpdm", type.answerFpdm) +
                  Element("fphm", v.fphm) + Element("fpzt", s.fpzt) + Element("ptlx", "") + Element("ptxh", "") +
                  Element("tqm", s.tqm) + Element("scbz", s.scbz) + Element("kprq", "20261215") +
                  Element("kpsj", "093000") + Element("tspz", "") + Element("sksbbh", "661234567890") +
                  Element("skm", trailer.skm);
  if (type.hasJym) g += Element("jym", zv::MakeCheckCode(trailer.skm));
  g += Element("xhdwsbh", v.xhdwsbh) + Element("xhdwmc", v.xhdwmc) + Element("xhdwdzdh", "北京市海淀区 010-1") +
       Element("xhdwyhzh", "工行 6222") + Element("ghdwsbh", v.ghdwsbh) + Element("ghdwmc", v.ghdwmc) +
       Element("ghdwdzdh", "上海市 021-2") + Element("ghdwyhzh", "建行 6217") + Element("bmbbbh", "33.0") +
       Element("hsslbs", "0");
  g += "<fyxm count=\"" + std::to_string(v.lines.size()) + "\">\n";
  for (size_t i = 0; i < v.lines.size(); ++i) g += GoodsGroup(i + 1, v.lines[i]);
  g += "</fyxm>\n<qdxm count=\"0\"/>\n<qtxm count=\"" + std::to_string(life.qtxm.size()) + "\">\n";
  for (size_t i = 0; i < life.qtxm.size(); ++i) {
    g += "<group xh=\"" + std::to_string(i + 1) + "\">\n" + Element("sl", life.qtxm[i].sl) +
         Element("je", life.qtxm[i].je) + Element("se", life.qtxm[i].se) + "</group>\n";
  }
  g += "</qtxm>\n" + Element("zhsl", v.zhsl) + Element("hjje", v.hjje) + Element("hjse", v.hjse) +
       Element("jshj", v.jshj) + Element("bz", "备注") + Element("skr", "收款人") + Element("fhr", "复核人") +
       Element("kpr", "开票人") + Element("jmbbh", "") + Element("zyspmc", "") + Element("spsm", "") +
       Element("qdbz", v.qdbz) + Element("ssyf", "202612") + Element("kpjh", "0") + Element("tzdbh", v.tzdbh) +
       Element("yfpdm", zv::Number12To10(v.yfpdm)) + Element("yfphm", v.yfphm) + Element("zfrq", s.zfrq) +
       Element("zfr", s.zfr) + Element("qmcs", "") + Element("qmz", trailer.qmz) + Element("ykfsje", s.ykfsje) +
       "</group>\n";
  return g;
}

std::string QueryAnswer(const VatType& type, const std::string& groups, int count) {
  const std::string list = "<fpxx count=\"" + std::to_string(count) + "\"";
  return HandlerResponse("FPCX", "发票查询",
                         Element("fplxdm", type.fplxdm) + SuccessTail() +
                             (groups.empty() ? list + "/>\n" : list + ">\n" + groups + "</fpxx>\n"));
}

std::string IssueAnswer(const VatType& type, const std::string& fphm, bool isSigned = true) {
  const StoredTrailer trailer = ReadTrailer(StoredInvoiceRecord(type.fplxdm, type.fpdm, fphm), isSigned);
  std::string output = Element("fplxdm", type.fplxdm) + Element("fpdm", type.answerFpdm) + Element("fphm", fphm) +
                       Element("kprq", "20261215") + Element("skm", trailer.skm);
  if (type.hasJym) output += Element("jym", zv::MakeCheckCode(trailer.skm));
  return HandlerResponse("FPKJ", "发票开具", output + Element("qmz", trailer.qmz) + SuccessTail());
}

std::string SignAnswer(const std::string& qmz) {
  return HandlerResponse("FPQMYQ", "发票签名验签", Element("qmz", qmz) + SuccessTail());
}

std::string VoidAnswer(const VatType& type, const std::string& fphm, const std::string& zfrq = "20261215") {
  return HandlerResponse("FPZF", "发票作废",
                         Element("fplxdm", type.fplxdm) + Element("fpdm", type.fpdm) + Element("fphm", fphm) +
                             Element("zfrq", zfrq) + SuccessTail());
}

std::string Failure(const std::string& code, const std::string& comment, const std::string& returncode,
                    const std::string& returnmsg, const std::string& before = "") {
  return HandlerResponse(code, comment, before + FailureTail(returncode, returnmsg));
}

class InvoiceLifecycleTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    ASSERT_TRUE(zv::test::BindEmulatedKey());
    ASSERT_TRUE(key.Ready());
    key.Reset();
  }

  // Issues and checks the answer against the record the device now holds.
  void Issue(const VatType& type, const LifeInvoice& v, const std::string& qmfs = "0") {
    const std::string answer = zv::test::Call(IssueRequest(type, v, qmfs));
    EXPECT_EQ(answer, IssueAnswer(type, v.invoice.fphm, qmfs != "1")) << v.invoice.fphm;
  }

  // Stores `qmz` as the signature of an invoice, as a program writing the device directly could.
  void StoreSignature(const VatType& type, const std::string& fphm, const std::string& qmz) {
    char out[512] = {0};
    char pin[] = "88888888";
    ASSERT_EQ(emu().OpenApp(1, out), 0);
    ASSERT_EQ(emu().CheckPIN(pin), 0);
    ASSERT_EQ(emu().SelectInvoType(static_cast<unsigned char>(std::stoi(type.fplxdm)), out), 0);
    std::string data = std::string(type.fpdm) + fphm + "20261215" + qmz;
    ASSERT_EQ(emu().SignInvo(1, &data[0]), 0);
    emu().CloseApp();
  }

  zv::test::EmuKeyControl key;
};

// Blue, then red against it: the three queries decode the same two invoices, the raw text is
// the device's own records.
TEST_F(InvoiceLifecycleTest, IssuesBlueAndRedOfEachVatTypeAndFindsThemByEveryQuery) {
  for (const VatType& type : kVatTypes) {
    SCOPED_TRACE(type.fplxdm);
    const LifeInvoice blue = Blue(type, "00000001"), red = Red(blue, "00000002");
    Issue(type, blue);
    Issue(type, red);

    const std::string byNumber = zv::test::Call(QueryRequest(type, "0", NumberRange(type, "00000001", "00000002")));
    const std::vector<std::string> tqm = ElementTexts(byNumber, "tqm");
    ASSERT_EQ(tqm.size(), type.hasTqm ? 2u : 0u) << byNumber;
    Stored blueState, redState;
    blueState.ykfsje = "150.00";  // the amount reversed by the red invoice
    redState.fpzt = "1";
    if (type.hasTqm) {
      EXPECT_TRUE(IsExtractionCode(tqm[0]) && IsExtractionCode(tqm[1])) << tqm[0] << " " << tqm[1];
      blueState.tqm = tqm[0];
      redState.tqm = tqm[1];
    }
    const std::string groups = QueryGroup(type, 1, blue, blueState) + QueryGroup(type, 2, red, redState);
    EXPECT_EQ(byNumber, QueryAnswer(type, groups, 2));
    EXPECT_EQ(zv::test::Call(QueryRequest(type, "1", "2026120120261215")), QueryAnswer(type, groups, 2));
    EXPECT_EQ(zv::test::Call(QueryRequest(type, "2", "0")), QueryAnswer(type, groups, 2));
    EXPECT_EQ(zv::test::Call(QueryRequest(type, "2", "1")), QueryAnswer(type, QueryGroup(type, 1, blue, blueState), 1));
    EXPECT_EQ(zv::test::Call(QueryRequest(type, "1", "2026110120261130")), QueryAnswer(type, "", 0));

    const std::string records = StoredInvoiceRecord(type.fplxdm, type.fpdm, "00000001") +
                                StoredInvoiceRecord(type.fplxdm, type.fpdm, "00000002");
    EXPECT_EQ(zv::test::Call(QueryRequest(type, "0", NumberRange(type, "00000001", "00000009"), "1")),
              HandlerResponse("FPCX", "发票查询",
                              Element("fplxdm", type.fplxdm) + Element("fpmx", records) + SuccessTail()));
    EXPECT_EQ(emu().HeldResults(), 0);
  }
}

TEST_F(InvoiceLifecycleTest, SignsAndVerifiesAnIssuedInvoiceAndRefusesATamperedOne) {
  for (const VatType& type : kVatTypes) {
    SCOPED_TRACE(type.fplxdm);
    Issue(type, Blue(type, "00000001"), "1");
    Issue(type, Blue(type, "00000002"));

    const std::string signedAnswer = zv::test::Call(SignRequest(type, "00000001", "0"));
    const StoredTrailer stored = ReadTrailer(StoredInvoiceRecord(type.fplxdm, type.fpdm, "00000001"), true);
    ASSERT_FALSE(stored.qmz.empty());
    EXPECT_EQ(signedAnswer, SignAnswer(stored.qmz));
    EXPECT_EQ(zv::test::Call(SignRequest(type, "00000001", "1")), SignAnswer(stored.qmz));
    // Signing again gives a new signature, which replaces the old one and verifies too.
    const std::string resigned = zv::test::Call(SignRequest(type, "00000001", "0"));
    const StoredTrailer restored = ReadTrailer(StoredInvoiceRecord(type.fplxdm, type.fpdm, "00000001"), true);
    EXPECT_EQ(resigned, SignAnswer(restored.qmz));
    EXPECT_EQ(zv::test::Call(SignRequest(type, "00000001", "1")), SignAnswer(restored.qmz));

    const std::string refused =
        Failure("FPQMYQ", "发票签名验签", "00001050", "发票数据验签时异常签名验证失败");
    // The first invoice's signature stored on the second, which differs only in its number.
    StoreSignature(type, "00000002", restored.qmz);
    EXPECT_EQ(zv::test::Call(SignRequest(type, "00000002", "1")), refused);
    // A record whose amount was changed after signing.
    std::string record = StoredInvoiceRecord(type.fplxdm, type.fpdm, "00000001");
    record.replace(22, 12, "000000003a99");  // 150.01 in fen
    emu().SetAnswer("ZV_QueryInvo", record.c_str());
    EXPECT_EQ(zv::test::Call(SignRequest(type, "00000001", "1")), refused);
    EXPECT_EQ(emu().HeldResults(), 0);
  }
}

// Issued by the device, then refused by the device's signature store or by the key: the answer
// is that failure, and the unsigned invoice is found and signed afterwards.
TEST_F(InvoiceLifecycleTest, AnInvoiceLeftUnsignedByAFailureIsFoundAndSignedLater) {
  const struct {
    const char* name;
    bool keyCall;
    const char* function;
    int result;
    std::string returncode, returnmsg;
  } cases[] = {
      {"device refuses the signature", false, "ZV_SignInvo", 4, "0000104F", "发票签名或更新签名值失败 盘错误代码:4"},
      {"key fails to sign", true, "SignData", 10, "0000102A", "发票数据签名时异常密码运算失败"},
  };
  int number = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string fphm = "0000000" + std::to_string(number++);
    const LifeInvoice blue = Blue(kZyfp, fphm);
    if (c.keyCall) key.FailNext(c.function, c.result);
    else emu().FailNext(c.function, c.result, 0);
    EXPECT_EQ(zv::test::Call(IssueRequest(kZyfp, blue)),
              Failure("FPKJ", "发票开具", c.returncode, c.returnmsg));

    Stored unsignedState;
    unsignedState.isSigned = false;
    EXPECT_EQ(zv::test::Call(QueryRequest(kZyfp, "0", NumberRange(kZyfp, fphm, fphm))),
              QueryAnswer(kZyfp, QueryGroup(kZyfp, 1, blue, unsignedState), 1));
    const std::string signedAnswer = zv::test::Call(SignRequest(kZyfp, fphm, "0"));
    const StoredTrailer stored = ReadTrailer(StoredInvoiceRecord("004", kZyfp.fpdm, fphm), true);
    EXPECT_EQ(signedAnswer, SignAnswer(stored.qmz));
    EXPECT_EQ(zv::test::Call(SignRequest(kZyfp, fphm, "1")), SignAnswer(stored.qmz));
    EXPECT_EQ(zv::test::Call(QueryRequest(kZyfp, "0", NumberRange(kZyfp, fphm, fphm))),
              QueryAnswer(kZyfp, QueryGroup(kZyfp, 1, blue, Stored()), 1));
  }
}

TEST_F(InvoiceLifecycleTest, ReadsTheInvoicesAwaitingUploadAndConfirmsThem) {
  const VatType& type = kPtfp;
  const LifeInvoice first = Blue(type, "00000001"), second = Blue(type, "00000002");
  Issue(type, first);
  Issue(type, second);
  const auto count = [&](const std::string& czlx, const std::string& n) {
    EXPECT_EQ(zv::test::Call(UploadRequest(type, "", czlx)),
              HandlerResponse("FPSC", "发票上传", Element("fpzs", n) + SuccessTail()));
  };
  count("1", "2");
  count("2", "0");

  // The batch trailer names the first and last invoice, the count and the batch serial.
  const std::string records = StoredInvoiceRecord("007", type.fpdm, "00000001") +
                              StoredInvoiceRecord("007", type.fpdm, "00000002");
  const std::string wsclsh = "0110025001110000000101100250011100000002" "00000002" "00000001";
  EXPECT_EQ(zv::test::Call(UploadRequest(type, "0", "0")),
            HandlerResponse("FPSC", "发票上传", Element("fpmx", records) + Element("wsclsh", wsclsh) + SuccessTail()));
  // A confirmation of another batch is the device's to refuse.
  EXPECT_EQ(zv::test::Call(ConfirmRequest(type, "0", "0110025001110000000101100250011100000002"
                                                    "0000000200000009")),
            Failure("FPGX", "发票更新", "00001037", "写上传确认报文时错误 盘错误代码:092404 盘错误信息:数据校验不一致"));
  EXPECT_EQ(zv::test::Call(ConfirmRequest(type, "0", wsclsh)), HandlerResponse("FPGX", "发票更新", SuccessTail()));
  count("1", "0");
  count("2", "2");
  EXPECT_EQ(zv::test::Call(QueryRequest(type, "2", "0")), QueryAnswer(type, "", 0));
  Stored uploaded;
  uploaded.scbz = "1";
  EXPECT_EQ(zv::test::Call(QueryRequest(type, "0", NumberRange(type, "00000001", "00000002"))),
            QueryAnswer(type, QueryGroup(type, 1, first, uploaded) + QueryGroup(type, 2, second, uploaded), 2));

  // Dropping a batch (czlx 1) leaves its invoices waiting.
  const LifeInvoice third = Blue(type, "00000003");
  Issue(type, third);
  const std::string thirdBatch = "0110025001110000000301100250011100000003" "00000001" "00000003";
  EXPECT_EQ(zv::test::Call(UploadRequest(type, "1", "0")),
            HandlerResponse("FPSC", "发票上传",
                            Element("fpmx", StoredInvoiceRecord("007", type.fpdm, "00000003")) +
                                Element("wsclsh", thirdBatch) + SuccessTail()));
  EXPECT_EQ(zv::test::Call(ConfirmRequest(type, "1", thirdBatch)), HandlerResponse("FPGX", "发票更新", SuccessTail()));
  count("1", "1");
}

TEST_F(InvoiceLifecycleTest, VoidsIssuedAndBlankInvoicesAndRefusesWhatItMust) {
  const VatType& type = kZyfp;
  const LifeInvoice blue = Blue(type, "00000001"), red = Red(blue, "00000002"), other = Blue(type, "00000003");
  Issue(type, blue);
  Issue(type, red);
  Issue(type, other);
  const std::string comment = "发票作废";
  const struct {
    const char* name;
    std::string zflx, fphm, hjje, want;
  } refusals[] = {
      {"amount differs", "1", "00000003", "150.01",
       Failure("FPZF", comment, "0200000E", "作废金额不等于原发票金额")},
      {"a red invoice was issued against it", "1", "00000001", "150.00",
       Failure("FPZF", comment, "02000012", "此发票已开负数发票，不能作废")},
      {"not issued on this device", "1", "00000101", "150.00",
       Failure("FPZF", comment, "0100001A", "作废发票或开具红字发票，原发票不在本税控盘中")},
      {"blank paper never issued", "1", "00000050", "0",
       Failure("FPZF", comment, "01000018", "作废发票或开具红字发票，原发票为空白发票")},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zv::test::Call(VoidRequest(type, c.zflx, c.fphm, c.hjje)), c.want);
  }

  EXPECT_EQ(zv::test::Call(VoidRequest(type, "1", "00000003", "150")), VoidAnswer(type, "00000003"));
  EXPECT_EQ(zv::test::Call(VoidRequest(type, "1", "00000003", "150.00")),
            Failure("FPZF", comment, "01000017", "作废发票或开具红字发票，原发票已开作废发票"));
  // The red invoice may be voided (its amount is negative); the blue one then may be too.
  EXPECT_EQ(zv::test::Call(VoidRequest(type, "1", "00000002", "-150.00")), VoidAnswer(type, "00000002"));
  EXPECT_EQ(zv::test::Call(VoidRequest(type, "1", "00000001", "150.00")), VoidAnswer(type, "00000001"));

  EXPECT_EQ(zv::test::Call(VoidRequest(type, "0", "00000010", "")), VoidAnswer(type, "00000010"));
  EXPECT_EQ(zv::test::Call(VoidRequest(type, "1", "00000010", "0")),
            Failure("FPZF", comment, "01000017", "作废发票或开具红字发票，原发票已开作废发票"));
  EXPECT_EQ(zv::test::Call(VoidRequest(type, "0", "00000010", "")),
            Failure("FPZF", comment, "00001015", "税控设备作废发票时异常 盘错误代码:09D104 盘错误信息:此发票已作废票处理"));

  Stored blueState, redState, otherState;
  blueState.fpzt = "3";
  redState.fpzt = "4";
  otherState.fpzt = "3";
  for (Stored* s : {&blueState, &redState, &otherState}) {
    s->zfrq = "20261215";
    s->zfr = "张三";
  }
  const std::string voided = QueryGroup(type, 1, blue, blueState) + QueryGroup(type, 2, red, redState) +
                             QueryGroup(type, 3, other, otherState);
  EXPECT_EQ(zv::test::Call(QueryRequest(type, "0", NumberRange(type, "00000001", "00000003"))),
            QueryAnswer(type, voided, 3));

  // The voided blank paper is a short record of its own kind; the walk over the month's records
  // must step over it to the invoice issued after it.
  const LifeInvoice later = Blue(type, "00000004");
  Issue(type, later);
  const std::string blankPaper =
      "<group xh=\"4\">\n<fpdm>1100253130</fpdm>\n<fphm>00000010</fphm>\n<fpzt>2</fpzt>\n<ptlx/>\n<ptxh/>\n"
      "<tqm/>\n<scbz>0</scbz>\n<kprq>20261215</kprq>\n<kpsj>093000</kpsj>\n<tspz/>\n"
      "<sksbbh>661234567890</sksbbh>\n<skm/>\n<xhdwsbh/>\n<xhdwmc/>\n<xhdwdzdh/>\n<xhdwyhzh/>\n<ghdwsbh/>\n"
      "<ghdwmc/>\n<ghdwdzdh/>\n<ghdwyhzh/>\n<bmbbbh/>\n<hsslbs/>\n<fyxm count=\"0\"/>\n<qdxm count=\"0\"/>\n"
      "<qtxm count=\"0\"/>\n<zhsl/>\n<hjje>0.00</hjje>\n<hjse>0.00</hjse>\n<jshj/>\n<bz/>\n<skr/>\n<fhr/>\n"
      "<kpr/>\n<jmbbh/>\n<zyspmc/>\n<spsm/>\n<qdbz/>\n<ssyf/>\n<kpjh/>\n<tzdbh/>\n<yfpdm/>\n<yfphm/>\n"
      "<zfrq>20261215</zfrq>\n<zfr>张三</zfr>\n<qmcs/>\n<qmz/>\n<ykfsje>0.00</ykfsje>\n</group>\n";
  EXPECT_EQ(zv::test::Call(QueryRequest(type, "1", "2026120120261231")),
            QueryAnswer(type, voided + blankPaper + QueryGroup(type, 5, later, Stored()), 5));
}

// The void checks that need another date: an invoice of last month, and one of this month that
// was issued before the last declaration.
TEST_F(InvoiceLifecycleTest, RefusesToVoidAcrossMonthsOrAfterTheDeclaration) {
  const VatType& type = kPtfp;
  emu().SetEmuClock("20261130093000");
  ASSERT_NE(zv::test::Call(IssueRequest(type, Blue(type, "00000001"))).find("<returncode>0<"), std::string::npos);
  emu().SetEmuClock("20261110093000");
  ASSERT_NE(zv::test::Call(IssueRequest(type, Blue(type, "00000002"))).find("<returncode>0<"), std::string::npos);

  emu().SetEmuClock("20261201093000");
  EXPECT_EQ(zv::test::Call(VoidRequest(type, "1", "00000001", "150.00")),
            Failure("FPZF", "发票作废", "02000011", "跨月不能作废"));
  emu().SetEmuClock("20261120093000");
  EXPECT_EQ(zv::test::Call(VoidRequest(type, "1", "00000002", "150.00")),
            Failure("FPZF", "发票作废", "02000013", "已抄报发票不能作废"));
  emu().SetEmuClock("20261130180000");
  EXPECT_EQ(zv::test::Call(VoidRequest(type, "1", "00000001", "150.00")), VoidAnswer(type, "00000001", "20261130"));
}

std::string RateGroup(int xh, const std::string& sl, const std::vector<std::string>& totals) {
  static const char* const kNames[] = {"zsfpljje", "zsfpljse", "zffpljje", "zffpljse",
                                       "fsfpljje", "fsfpljse", "fffpljje", "fffpljse"};
  std::string g = "<group xh=\"" + std::to_string(xh) + "\">\n" + Element("sl", sl);
  for (size_t i = 0; i < 8; ++i) g += Element(kNames[i], totals[i]);
  return g + "</group>\n";
}

// The totals come from the other lines, by the kind of each invoice: positive, voided positive,
// negative, voided negative; a voided blank paper has no lines.
TEST_F(InvoiceLifecycleTest, TotalsTheMonthByTaxRateFromTheOtherLines) {
  for (const VatType& type : kVatTypes) {
    SCOPED_TRACE(type.fplxdm);
    const LifeInvoice kept = Blue(type, "00000001"), voided = Blue(type, "00000002");
    const LifeInvoice credited = Blue(type, "00000003"), red = Red(credited, "00000004");
    const LifeInvoice reversedBlue = Blue(type, "00000005"), voidedRed = Red(reversedBlue, "00000006");
    for (const LifeInvoice* v : {&kept, &voided, &credited, &red, &reversedBlue, &voidedRed}) Issue(type, *v);
    // A blank paper voided between two invoices: its record has no lines and the walk goes on.
    EXPECT_EQ(zv::test::Call(VoidRequest(type, "0", "00000008", "")), VoidAnswer(type, "00000008"));
    LifeInvoice zeroRated = Blue(type, "00000007");
    zeroRated.qtxm = {{"0.015", "10.00", "0.15"}};
    Issue(type, zeroRated);
    EXPECT_EQ(zv::test::Call(VoidRequest(type, "1", "00000002", "150.00")), VoidAnswer(type, "00000002"));
    EXPECT_EQ(zv::test::Call(VoidRequest(type, "1", "00000006", "-150.00")), VoidAnswer(type, "00000006"));

    const std::string rates =
        RateGroup(1, "13%", {"300.00", "39.00", "100.00", "13.00", "-100.00", "-13.00", "-100.00", "-13.00"}) +
        RateGroup(2, "6%", {"150.00", "9.00", "50.00", "3.00", "-50.00", "-3.00", "-50.00", "-3.00"}) +
        RateGroup(3, "1.5%", {"10.00", "0.15", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"});
    EXPECT_EQ(zv::test::Call(TotalsRequest(type, "202612")),
              HandlerResponse("SLTJXX", "税率统计信息",
                              Element("fplxdm", type.fplxdm) + Element("tjyf", "202612") +
                                  "<tjxx count=\"3\">\n" + rates + "</tjxx>\n" + SuccessTail()));
    EXPECT_EQ(zv::test::Call(TotalsRequest(type, "202611")),
              HandlerResponse("SLTJXX", "税率统计信息",
                              Element("fplxdm", type.fplxdm) + Element("tjyf", "202611") + "<tjxx count=\"0\"/>\n" +
                                  SuccessTail()));
    EXPECT_EQ(emu().HeldResults(), 0);
  }
}

}  // namespace
}  // namespace zvtest
