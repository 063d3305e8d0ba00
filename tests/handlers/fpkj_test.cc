// FPKJ end to end against the emulated device and signing key: responses compared byte for byte,
// with the tax control code and the signature taken from the invoice the device stored.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/device_fixture.h"
#include "support/emu_key_helpers.h"
#include "support/invoice_requests.h"
#include "support/request_helpers.h"
#include "util/text/convert.h"

namespace zvtest {
namespace {

const char kOpenToSelect[] = "ZV_OpenApp\nZV_GetClock\nZV_CheckPIN\nZV_ReadManageData\nZV_SelectInvoType\n";
const char kOpened[] = "ZV_OpenApp\nZV_GetClock\nZV_CheckPIN\nZV_ReadManageData\n";
const char kPinChecked[] = "OpenUsbkey 0\nVerifyPin 0\nCloseUsbkey 0\n";
const char kSigned[] = "OpenUsbkey 0\nVerifyPin 0\nSignData 0\nCloseUsbkey 0\n";

std::string Fpkj(const std::string& output) { return HandlerResponse("FPKJ", "发票开具", output); }
std::string FpkjFailure(const std::string& code, const std::string& message) {
  return Fpkj(FailureTail(code, message));
}

// The stock of each VAT type in the emulated device's default profile.
struct VatType {
  const char* fplxdm;
  const char* fpdm;        // as the device holds it
  const char* answerFpdm;  // as the response gives it
  bool hasJym;
};
const VatType kVatTypes[] = {
    {"004", "001100253130", "1100253130", false},
    {"007", "011002500111", "011002500111", true},
    {"026", "011002500211", "011002500211", true},
};

class FpkjTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    ASSERT_TRUE(zv::test::BindEmulatedKey());
    ASSERT_TRUE(key.Ready());
    key.Reset();
  }

  // The success response for the invoice the device now holds under fpdm and fphm.
  std::string IssuedResponse(const VatType& type, const std::string& fphm, bool isSigned) {
    const StoredTrailer stored =
        ReadTrailer(StoredInvoiceRecord(type.fplxdm, type.fpdm, fphm), isSigned);
    EXPECT_EQ(stored.skm.find_first_not_of("0123456789"), std::string::npos) << stored.skm;
    std::string output = std::string("<fplxdm>") + type.fplxdm + "</fplxdm>\n<fpdm>" + type.answerFpdm +
                         "</fpdm>\n<fphm>" + fphm + "</fphm>\n<kprq>20261215</kprq>\n<skm>" + stored.skm +
                         "</skm>\n";
    if (type.hasJym) output += "<jym>" + zv::MakeCheckCode(stored.skm) + "</jym>\n";
    output += stored.qmz.empty() ? "<qmz/>\n" : "<qmz>" + stored.qmz + "</qmz>\n";
    return Fpkj(output + SuccessTail());
  }

  zv::test::EmuKeyControl key;
};

TEST_F(FpkjTest, IssuesSignsAndStoresABlueThenARedInvoiceOfEachVatType) {
  for (const VatType& type : kVatTypes) {
    SCOPED_TRACE(type.fplxdm);
    FpkjFields fields;
    fields.fplxdm = type.fplxdm;
    const TestInvoice blue = BlueInvoice(type.fpdm, "00000001");
    emu().ClearJournal();
    key.Reset();
    const std::string issued = zv::test::Call(FpkjRequest(fields, blue));
    EXPECT_EQ(Journal(), std::string(kOpenToSelect) + "ZV_MakeoutInvo\nZV_SignInvo\nZV_CloseApp\n");
    EXPECT_EQ(key.Journal(), std::string(kPinChecked) + kSigned);
    EXPECT_EQ(issued, IssuedResponse(type, "00000001", true));
    EXPECT_TRUE(zv::test::IsKeySignature(zv::test::ElementText(issued, "qmz"))) << issued;

    const std::string red = zv::test::Call(FpkjRequest(fields, RedInvoice(blue, "00000002")));
    EXPECT_EQ(red, IssuedResponse(type, "00000002", true));
    // The device took it as the reversal of the first: a second one would exceed the original.
    const std::string again = zv::test::Call(FpkjRequest(fields, RedInvoice(blue, "00000003")));
    EXPECT_NE(again.find("<returncode>00001013</returncode>"), std::string::npos) << again;
  }
}

TEST_F(FpkjTest, TenDigitInvoiceCodeIsIssuedUnderItsTwelveDigitForm) {
  const std::string response = zv::test::Call(FpkjRequest(FpkjFields(), BlueInvoice("1100253130", "00000005")));
  EXPECT_EQ(response, IssuedResponse(kVatTypes[0], "00000005", true));
}

TEST_F(FpkjTest, UnsignedChoiceSkipsTheCertificateAndClosesTheApplication) {
  FpkjFields fields;
  fields.qmfs = "1";
  fields.certpwd = "wrong";
  const std::string response = zv::test::Call(FpkjRequest(fields, BlueInvoice("001100253130", "00000001")));
  EXPECT_EQ(Journal(), std::string(kOpenToSelect) + "ZV_MakeoutInvo\nZV_CloseApp\n");
  EXPECT_EQ(key.Journal(), "");
  EXPECT_EQ(response, IssuedResponse(kVatTypes[0], "00000001", false));
  EXPECT_NE(response.find("<qmz/>\n"), std::string::npos);
}

// The certificate PIN is checked right after the device PIN, before the request's device and
// seller numbers are compared with the device's; an empty qmfs counts as 0.
TEST_F(FpkjTest, CertificatePinComesBeforeTheComparisons) {
  struct Case {
    const char* name;
    std::string sksbbh, certpwd, qmfs, xhdwsbh;
    std::string want, keyJournal;
  };
  const std::string other = "91110108MA01ZV0X9L";
  const Case cases[] = {
      {"wrong PIN and wrong device", "661234567891", "wrong", "0", "91110108MA01ZV0X9K",
       FpkjFailure("0000102B", "校验证书口令时异常证书口令错误"), "OpenUsbkey 0\nVerifyPin 3\nCloseUsbkey 0\n"},
      {"wrong PIN, empty qmfs", "661234567890", "wrong", "", "91110108MA01ZV0X9K",
       FpkjFailure("0000102B", "校验证书口令时异常证书口令错误"), "OpenUsbkey 0\nVerifyPin 3\nCloseUsbkey 0\n"},
      {"wrong device", "661234567891", "12345678", "0", other,
       FpkjFailure("01000006", "输入盘号与当前盘号不一致"), kPinChecked},
      {"seller not the device's taxpayer", "661234567890", "12345678", "0", other,
       FpkjFailure("01000007", "输入税号与当前税号不一致"), kPinChecked},
      {"unsigned, seller differs", "661234567890", "wrong", "1", other,
       FpkjFailure("01000007", "输入税号与当前税号不一致"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emu().ClearJournal();
    key.Reset();
    FpkjFields fields;
    fields.sksbbh = c.sksbbh;
    fields.certpwd = c.certpwd;
    fields.qmfs = c.qmfs;
    TestInvoice invoice = BlueInvoice("001100253130", "00000001");
    invoice.xhdwsbh = c.xhdwsbh;
    EXPECT_EQ(zv::test::Call(FpkjRequest(fields, invoice)), c.want);
    EXPECT_EQ(Journal(), kOpened) << "no type selected, nothing issued, application left open";
    EXPECT_EQ(key.Journal(), c.keyJournal);
  }
}

// Failures of the request's own content: reported with their codes, the device untouched or
// left before anything is issued.
TEST_F(FpkjTest, RequestFailuresAreAnsweredBeforeAnythingIsIssued) {
  struct Case {
    const char* name;
    std::string fplxdm;
    TestInvoice invoice;
    std::string want, journal;
  };
  const TestInvoice blue = BlueInvoice("001100253130", "00000001");
  const TestInvoice red = RedInvoice(blue, "00000002");
  auto with = [](TestInvoice v, std::string TestInvoice::*field, const std::string& text) {
    v.*field = text;
    return v;
  };
  TestInvoice tooManyLines = blue;
  tooManyLines.lines.assign(9, blue.lines[0]);
  TestInvoice sevenDigitRed = red;
  sevenDigitRed.yfphm = "0000001";
  const std::string opened = std::string(kOpenToSelect);
  const Case cases[] = {
      {"no codec for the type", "008", blue, FpkjFailure("01000012", "未定义的发票类型"), ""},
      {"negative type code", "-004", blue, FpkjFailure("01000012", "未定义的发票类型"), ""},
      {"codec refuses the request", "004", tooManyLines, FpkjFailure("02000007", "费用项目条数最多8条"), ""},
      {"codec's pre-issue check", "004", with(blue, &TestInvoice::qdbz, "2"),
       FpkjFailure("02000014", "清单标志格式错误"), opened},
      {"code with a letter", "004", with(blue, &TestInvoice::fpdm, "00110025313A"),
       FpkjFailure("01000015", "发票代码格式有误"), opened},
      {"code of eleven digits", "004", with(blue, &TestInvoice::fpdm, "01100253130"),
       FpkjFailure("01000015", "发票代码格式有误"), opened},
      {"number of seven digits", "004", with(blue, &TestInvoice::fphm, "0000001"),
       FpkjFailure("01000016", "发票号码格式有误"), opened},
      {"number with a sign", "004", with(blue, &TestInvoice::fphm, "-0000001"),
       FpkjFailure("01000016", "发票号码格式有误"), opened},
      {"red: original code empty", "004", with(red, &TestInvoice::yfpdm, ""),
       FpkjFailure("01000015", "发票代码格式有误"), opened},
      {"red: original number short", "004", sevenDigitRed, FpkjFailure("01000016", "发票号码格式有误"), opened},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emu().ClearJournal();
    key.Reset();
    FpkjFields fields;
    fields.fplxdm = c.fplxdm;
    EXPECT_EQ(zv::test::Call(FpkjRequest(fields, c.invoice)), c.want);
    EXPECT_EQ(Journal(), c.journal);
    EXPECT_EQ(key.Journal(), c.journal.empty() ? "" : kPinChecked);
  }
}

TEST_F(FpkjTest, InvoiceFieldGivenBeforeFplxdmIsNotRead) {
  TestInvoice invoice = BlueInvoice("001100253130", "00000001");
  invoice.xhdwsbh.clear();
  std::string request = FpkjRequest(FpkjFields(), invoice);
  request.replace(request.find("<fplxdm>"), 0, "<xhdwsbh>91110108MA01ZV0X9K</xhdwsbh>");
  EXPECT_EQ(zv::test::Call(request), FpkjFailure("01000007", "输入税号与当前税号不一致"));
}

// Each call of the device and the key failing in turn; the application stays open after a
// failure, and nothing is signed once a step has failed.
TEST_F(FpkjTest, EachFailingDeviceOrKeyCallIsAnsweredWithItsCode) {
  struct Case {
    const char* function;
    int result;
    bool keyCall;
    std::string want, journal;
  };
  const std::string issued = std::string(kOpenToSelect) + "ZV_MakeoutInvo\n";
  const Case cases[] = {
      {"ZV_OpenApp", -1, false, FpkjFailure("00001000", "没有USB设备"), "ZV_OpenApp\n"},
      {"ZV_GetClock", 4, false, FpkjFailure("00001005", "获取税控设备时钟异常 盘错误代码:4"),
       "ZV_OpenApp\nZV_GetClock\n"},
      {"ZV_CheckPIN", 4, false, FpkjFailure("00001006", "税控设备密码错误 盘错误代码:4"),
       "ZV_OpenApp\nZV_GetClock\nZV_CheckPIN\n"},
      {"ZV_ReadManageData", 4, false, FpkjFailure("0000100C", "获取管理信息时异常 盘错误代码:4"), kOpened},
      {"VerifyPin", 10, true, FpkjFailure("0000102B", "校验证书口令时异常密码运算失败"), kOpened},
      {"ZV_SelectInvoType", 4, false, FpkjFailure("00001027", "选择发票类型时错误 盘错误代码:4"),
       kOpenToSelect},
      {"ZV_MakeoutInvo", 4, false, FpkjFailure("00001013", "税控设备开具发票时异常 盘错误代码:4"), issued},
      {"SignData", 10, true, FpkjFailure("0000102A", "发票数据签名时异常密码运算失败"), issued},
      {"ZV_SignInvo", 4, false, FpkjFailure("0000104F", "发票签名或更新签名值失败 盘错误代码:4"),
       issued + "ZV_SignInvo\n"},
  };
  int number = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    emu().ClearJournal();
    if (c.keyCall) key.FailNext(c.function, c.result);
    else emu().FailNext(c.function, c.result, 0);
    char fphm[16];
    std::snprintf(fphm, sizeof fphm, "%08d", number++);
    EXPECT_EQ(zv::test::Call(FpkjRequest(FpkjFields(), BlueInvoice("001100253130", fphm))), c.want);
    EXPECT_EQ(Journal(), c.journal);
  }
}

// The tax control code is cut from the front of the issuing answer, which ends with the code,
// number, date and time (12 + 8 + 14 characters): an answer shorter than that holds no code.
TEST_F(FpkjTest, IssuingAnswerTooShortForItsLayoutIsAnIssuingFailure) {
  for (const std::string& answer : {std::string(), std::string("0123"), std::string(33, '1')}) {
    SCOPED_TRACE(answer.size());
    emu().ClearJournal();
    key.Reset();
    emu().SetAnswer("ZV_MakeoutInvo", answer.c_str());
    EXPECT_EQ(zv::test::Call(FpkjRequest(FpkjFields(), BlueInvoice("001100253130", "00000001"))),
              FpkjFailure("00001013", "税控设备开具发票时异常"));
    EXPECT_EQ(Journal(), std::string(kOpenToSelect) + "ZV_MakeoutInvo\n");
    EXPECT_EQ(key.Journal(), kPinChecked) << "nothing signed";
  }
  // Exactly the trailer: an empty tax control code, taken as the device gave it.
  emu().SetAnswer("ZV_MakeoutInvo", std::string(34, '1').c_str());
  FpkjFields unsignedChoice;
  unsignedChoice.qmfs = "1";
  EXPECT_EQ(zv::test::Call(FpkjRequest(unsignedChoice, BlueInvoice("001100253130", "00000001"))),
            Fpkj("<fplxdm>004</fplxdm>\n<fpdm>1100253130</fpdm>\n<fphm>00000001</fphm>\n<kprq>20261215</kprq>\n"
                 "<skm/>\n<qmz/>\n" + SuccessTail()));
}

// ---------------------------------------------------------------- refined-oil quantities

const char kPetrolCode[] = "1070101010100000000";  // ninth character 1: 1388 litres a tonne

TestInvoice OilInvoice(const std::string& dw, const std::string& spsl) {
  TestInvoice oil = BlueInvoice("001100253130", "00000001");
  oil.tspz = "08";
  oil.lines[0].dw = dw;
  oil.lines[0].spsl = spsl;
  oil.lines[0].spbm = kPetrolCode;
  return oil;
}

// A quantity is read as the C conventions read a number: a sign and white space in front are
// part of it. The stored record carries the marker at 286 and, after yfpdm and yfphm, the
// block: one entry, a blue invoice, the goods code in 24 bytes and the litres with 5 decimals.
TEST_F(FpkjTest, RefinedOilQuantityWithASignIsIssuedAsOneEntryOfTheBlock) {
  const struct {
    const char* name;
    std::string dw, spsl, block;
  } cases[] = {
      {"+5 litres", "升", "+5",
       "0101" "313037303130313031303130303030303030302020202020" "000000000007a120"},
      {"white space, +0.5 litres", "升", " \t+0.5",
       "0101" "313037303130313031303130303030303030302020202020" "000000000000c350"},
      {"+2 tonnes", "吨", "+2",
       "0101" "313037303130313031303130303030303030302020202020" "00000000108bd700"},
  };
  int number = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char fphm[16];
    std::snprintf(fphm, sizeof fphm, "%08d", number++);
    TestInvoice oil = OilInvoice(c.dw, c.spsl);
    oil.fphm = fphm;
    emu().ClearJournal();
    const std::string response = zv::test::Call(FpkjRequest(FpkjFields(), oil));
    EXPECT_EQ(Journal(), std::string(kOpenToSelect) + "ZV_MakeoutInvo\nZV_SignInvo\nZV_CloseApp\n");
    EXPECT_EQ(response, IssuedResponse(kVatTypes[0], fphm, true));
    const std::string record = StoredInvoiceRecord("004", "001100253130", fphm);
    ASSERT_GT(record.size(), 330u + c.block.size());
    EXPECT_EQ(record.substr(286, 4), "0014");
    EXPECT_EQ(record.substr(330, c.block.size()), c.block);
  }
}

// A quantity that atoi counts but that cannot be read exactly is refused before the device is
// opened; left out of the totals, it would issue the invoice without its block and its checks.
TEST_F(FpkjTest, RefinedOilQuantityThatCannotBeReadExactlyIsRefused) {
  const std::string refused = FpkjFailure("02000019", "成品油发票数量不能为负或为空");
  const struct {
    const char* name;
    std::string dw, spsl;
  } cases[] = {
      {"exponent", "升", "1e3"},
      {"decimal comma", "升", "1,5"},
      {"two points", "升", "1.5.0"},
      {"text after the digits", "升", "5L"},
      {"a word after a space", "升", "+5 L"},
      {"101 digits", "升", std::string(101, '1')},
      {"exponent in tonnes", "吨", "2e1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    emu().ClearJournal();
    key.Reset();
    EXPECT_EQ(zv::test::Call(FpkjRequest(FpkjFields(), OilInvoice(c.dw, c.spsl))), refused);
    EXPECT_EQ(Journal(), "");
    EXPECT_EQ(key.Journal(), "");
  }
  // Read as a number, the quantity keeps the invoice refined oil, and its checks apply.
  TestInvoice special = OilInvoice("升", "+5");
  special.hsslbs = "1";
  emu().ClearJournal();
  EXPECT_EQ(zv::test::Call(FpkjRequest(FpkjFields(), special)),
            FpkjFailure("02000016", "成品油发票不允许使用差额征收、减按计征开票"));
  EXPECT_EQ(Journal(), kOpenToSelect) << "checked before anything is issued";
}

}  // namespace
}  // namespace zvtest
