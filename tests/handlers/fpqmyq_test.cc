// FPQMYQ end to end against the emulated device and signing key: invoices issued by FPKJ are
// signed and verified from the record that the device hands back.
#include <gtest/gtest.h>

#include <string>

#include "support/device_fixture.h"
#include "support/emu_key_helpers.h"
#include "support/invoice_requests.h"
#include "support/request_helpers.h"

namespace zvtest {
namespace {

const char kOpenToSelect[] = "ZV_OpenApp\nZV_GetClock\nZV_CheckPIN\nZV_ReadManageData\nZV_SelectInvoType\n";
const char kSigned[] = "OpenUsbkey 0\nVerifyPin 0\nSignData 0\nCloseUsbkey 0\n";
const char kVerified[] = "OpenUsbkey 0\nVerifySign 0\nCloseUsbkey 0\n";

std::string Fpqmyq(const std::string& output) { return HandlerResponse("FPQMYQ", "发票签名验签", output); }
std::string FpqmyqFailure(const std::string& code, const std::string& message) {
  return Fpqmyq(FailureTail(code, message));
}
std::string FpqmyqSuccess(const std::string& qmz) { return Fpqmyq("<qmz>" + qmz + "</qmz>\n" + SuccessTail()); }

class FpqmyqTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    ASSERT_TRUE(zv::test::BindEmulatedKey());
    ASSERT_TRUE(key.Ready());
    key.Reset();
  }

  // Issues a blue invoice of type 004 under fphm; signed unless qmfs is "1".
  void Issue(const std::string& fphm, const std::string& qmfs) {
    FpkjFields fields;
    fields.qmfs = qmfs;
    const std::string response = zv::test::Call(FpkjRequest(fields, BlueInvoice("001100253130", fphm)));
    ASSERT_NE(response.find("<returncode>0</returncode>"), std::string::npos) << response;
    emu().ClearJournal();
    key.Reset();
  }

  static FpqmyqFields Request(const std::string& fphm, const std::string& czlx) {
    FpqmyqFields fields;
    fields.fpdm = "001100253130";
    fields.fphm = fphm;
    fields.czlx = czlx;
    return fields;
  }

  zv::test::EmuKeyControl key;
};

// The VAT types with their stock in the emulated device's default profile.
struct VatType {
  const char* fplxdm;
  const char* fpdm;
};
const VatType kVatTypes[] = {{"004", "001100253130"}, {"007", "011002500111"}, {"026", "011002500211"}};

TEST_F(FpqmyqTest, SignsAndVerifiesBlueAndRedInvoicesOfEachVatType) {
  for (const VatType& type : kVatTypes) {
    SCOPED_TRACE(type.fplxdm);
    FpkjFields issuing;
    issuing.fplxdm = type.fplxdm;
    issuing.qmfs = "1";
    const TestInvoice blue = BlueInvoice(type.fpdm, "00000001");
    ASSERT_NE(zv::test::Call(FpkjRequest(issuing, blue)).find("<qmz/>"), std::string::npos);
    issuing.qmfs = "0";  // the red one signed at issuing
    const std::string red = zv::test::Call(FpkjRequest(issuing, RedInvoice(blue, "00000002")));
    ASSERT_TRUE(zv::test::IsKeySignature(zv::test::ElementText(red, "qmz"))) << red;

    FpqmyqFields fields;
    fields.fplxdm = type.fplxdm;
    fields.fpdm = type.fpdm;
    fields.fphm = "00000001";
    emu().ClearJournal();
    key.Reset();
    const std::string signedBlue = zv::test::Call(FpqmyqRequest(fields));
    const std::string stored = ReadTrailer(StoredInvoiceRecord(type.fplxdm, type.fpdm, "00000001"), true).qmz;
    EXPECT_EQ(signedBlue, FpqmyqSuccess(stored)) << "the new signature, answered and stored";
    EXPECT_TRUE(zv::test::IsKeySignature(stored)) << stored;
    EXPECT_EQ(key.Journal(), kSigned);
    EXPECT_EQ(emu().HeldResults(), 0);

    for (const std::string fphm : {"00000001", "00000002"}) {
      SCOPED_TRACE(fphm);
      fields.fphm = fphm;
      fields.czlx = "1";
      fields.certpwd = "not used";
      emu().ClearJournal();
      key.Reset();
      const std::string qmz = ReadTrailer(StoredInvoiceRecord(type.fplxdm, type.fpdm, fphm), true).qmz;
      emu().ClearJournal();
      EXPECT_EQ(zv::test::Call(FpqmyqRequest(fields)), FpqmyqSuccess(qmz));
      EXPECT_EQ(Journal(), std::string(kOpenToSelect) + "ZV_QueryInvo\nZV_FreeMemory\nZV_CloseApp\n");
      EXPECT_EQ(key.Journal(), kVerified);
    }
  }
}

TEST_F(FpqmyqTest, SigningJournalAndAnyNonZeroCzlxVerifies) {
  Issue("00000001", "1");
  FpqmyqFields fields = Request("00000001", "");
  fields.fpdm = "1100253130";  // looked up with "00" in front
  const std::string signedNow = zv::test::Call(FpqmyqRequest(fields));
  EXPECT_EQ(Journal(), std::string(kOpenToSelect) + "ZV_QueryInvo\nZV_FreeMemory\nZV_SignInvo\nZV_CloseApp\n");
  const std::string qmz = ReadTrailer(StoredInvoiceRecord("004", "001100253130", "00000001"), true).qmz;
  EXPECT_EQ(signedNow, FpqmyqSuccess(qmz));
  for (const char* czlx : {"1", "2", "-1", " 7x"}) {
    SCOPED_TRACE(czlx);
    fields.czlx = czlx;
    EXPECT_EQ(zv::test::Call(FpqmyqRequest(fields)), FpqmyqSuccess(qmz));
  }
}

// A change of one digit anywhere in what was signed, or in the signature itself, fails.
TEST_F(FpqmyqTest, TamperedRecordFailsVerification) {
  Issue("00000001", "0");
  const std::string record = StoredInvoiceRecord("004", "001100253130", "00000001");
  const std::string qmz = ReadTrailer(record, true).qmz;
  ASSERT_FALSE(qmz.empty());
  struct Case {
    const char* name;
    size_t at;
  };
  const size_t signatureAt = record.size() - qmz.size();
  for (const Case& c : {Case{"amount", 33}, Case{"buyer's tax number", 112},
                        Case{"signature", signatureAt + 20}}) {
    SCOPED_TRACE(c.name);
    std::string tampered = record;
    tampered[c.at] = tampered[c.at] == '1' ? '2' : '1';
    emu().SetAnswer("ZV_QueryInvo", tampered.c_str());
    const std::string response = zv::test::Call(FpqmyqRequest(Request("00000001", "1")));
    EXPECT_EQ(response, FpqmyqFailure("00001050", "发票数据验签时异常签名验证失败"));
  }
  // The device's own record still verifies.
  EXPECT_EQ(zv::test::Call(FpqmyqRequest(Request("00000001", "1"))), FpqmyqSuccess(qmz));
}

// An unsigned invoice has no signature in its record: verification fails, it is no success.
TEST_F(FpqmyqTest, InvoiceNeverSignedFailsVerification) {
  Issue("00000001", "1");
  EXPECT_EQ(zv::test::Call(FpqmyqRequest(Request("00000001", "1"))),
            FpqmyqFailure("00001050", "发票数据验签时异常签名验证失败"));
}

// The device has issued the invoice when signing or storing the signature fails: the request
// answers that failure, and the invoice, found again by its number, is signed afterwards.
TEST_F(FpqmyqTest, IssuedInvoiceWhoseSigningFailedIsSignedLater) {
  struct Case {
    const char* function;
    bool keyCall;
    std::string want;
  };
  const Case cases[] = {
      {"SignData", true, HandlerResponse("FPKJ", "发票开具", FailureTail("0000102A", "发票数据签名时异常密码运算失败"))},
      {"ZV_SignInvo", false,
       HandlerResponse("FPKJ", "发票开具", FailureTail("0000104F", "发票签名或更新签名值失败 盘错误代码:4"))},
  };
  int number = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    const std::string fphm = "0000000" + std::to_string(number++);
    if (c.keyCall) key.FailNext(c.function, 10);
    else emu().FailNext(c.function, 4, 0);
    EXPECT_EQ(zv::test::Call(FpkjRequest(FpkjFields(), BlueInvoice("001100253130", fphm))), c.want);
    const std::string unsignedRecord = StoredInvoiceRecord("004", "001100253130", fphm);
    ASSERT_FALSE(unsignedRecord.empty()) << "issued";
    EXPECT_EQ(ReadTrailer(unsignedRecord, false).skm.size(), 112u);

    const std::string signedNow = zv::test::Call(FpqmyqRequest(Request(fphm, "0")));
    const std::string qmz = ReadTrailer(StoredInvoiceRecord("004", "001100253130", fphm), true).qmz;
    EXPECT_EQ(signedNow, FpqmyqSuccess(qmz));
    EXPECT_EQ(zv::test::Call(FpqmyqRequest(Request(fphm, "1"))), FpqmyqSuccess(qmz));
  }
}

TEST_F(FpqmyqTest, MalformedFieldsTouchNoDevice) {
  struct Case {
    const char* name;
    std::string FpqmyqFields::*field;
    std::string text;
    std::string want;
  };
  const Case cases[] = {
      {"tax number of 14", &FpqmyqFields::nsrsbh, "91110108MA01ZV", FpqmyqFailure("01000004", "纳税人识别号格式有误")},
      {"tax number with '-'", &FpqmyqFields::nsrsbh, "91110108-A01ZV0X9K", FpqmyqFailure("01000004", "纳税人识别号格式有误")},
      {"device number of 11", &FpqmyqFields::sksbbh, "66123456789", FpqmyqFailure("01000008", "税控盘编号格式有误")},
      {"empty PIN", &FpqmyqFields::sksbkl, "", FpqmyqFailure("01000001", "税控设备口令长度错误")},
      {"PIN of 9", &FpqmyqFields::sksbkl, "123456789", FpqmyqFailure("01000001", "税控设备口令长度错误")},
      {"type of two digits", &FpqmyqFields::fplxdm, "04", FpqmyqFailure("01000005", "发票类型格式有误")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FpqmyqFields fields = Request("00000001", "1");
    fields.*c.field = c.text;
    EXPECT_EQ(zv::test::Call(FpqmyqRequest(fields)), c.want);
    EXPECT_EQ(Journal(), "");
  }
  FpqmyqFields both = Request("00000001", "1");
  both.nsrsbh = "X";
  both.sksbbh = "X";
  EXPECT_EQ(zv::test::Call(FpqmyqRequest(both)), FpqmyqFailure("01000004", "纳税人识别号格式有误"));
}

// Failures after the device was opened: the comparisons, the invoice's code and number (which
// the query text carries as fixed-width digits), the type without a codec, an invoice the device
// does not hold, and each failing device or key call. No query result is left held.
TEST_F(FpqmyqTest, FailuresAfterOpeningAreAnsweredWithTheirCodes) {
  Issue("00000001", "0");
  struct Case {
    const char* name;
    FpqmyqFields fields;
    const char* failFunction;  // device call, or key call when it has no "ZV_" prefix
    std::string want, journal;
  };
  auto with = [this](std::string FpqmyqFields::*field, const std::string& text, const char* czlx = "0") {
    FpqmyqFields fields = Request("00000001", czlx);
    fields.*field = text;
    return fields;
  };
  const std::string opened = "ZV_OpenApp\nZV_GetClock\nZV_CheckPIN\nZV_ReadManageData\n";
  const std::string queried = std::string(kOpenToSelect) + "ZV_QueryInvo\nZV_FreeMemory\n";
  const Case cases[] = {
      {"other device", with(&FpqmyqFields::sksbbh, "661234567891"), nullptr,
       FpqmyqFailure("01000006", "输入盘号与当前盘号不一致"), opened},
      {"other taxpayer", with(&FpqmyqFields::nsrsbh, "91110108MA01ZV0X9L"), nullptr,
       FpqmyqFailure("01000007", "输入税号与当前税号不一致"), opened},
      {"code of eleven digits", with(&FpqmyqFields::fpdm, "11002531301"), nullptr,
       FpqmyqFailure("01000015", "发票代码格式有误"), kOpenToSelect},
      {"code with a letter", with(&FpqmyqFields::fpdm, "00110025313A"), nullptr,
       FpqmyqFailure("01000015", "发票代码格式有误"), kOpenToSelect},
      {"number of one digit", with(&FpqmyqFields::fphm, "1"), nullptr,
       FpqmyqFailure("01000016", "发票号码格式有误"), kOpenToSelect},
      {"number that carries the count", with(&FpqmyqFields::fphm, "0000000100000002"), nullptr,
       FpqmyqFailure("01000016", "发票号码格式有误"), kOpenToSelect},
      {"motor-vehicle type, no such invoice", with(&FpqmyqFields::fplxdm, "005"), nullptr,
       FpqmyqFailure("02000006", "解析税控盘发票长度有误"), queried},
      {"invoice not on the device", with(&FpqmyqFields::fphm, "00000099"), nullptr,
       FpqmyqFailure("02000006", "解析税控盘发票长度有误"), queried},
      {"wrong certificate PIN", with(&FpqmyqFields::certpwd, "wrong"), nullptr,
       FpqmyqFailure("0000102A", "发票数据签名时异常证书口令错误"), queried},
      {"open", Request("00000001", "0"), "ZV_OpenApp", FpqmyqFailure("00001003", "非税控设备"), "ZV_OpenApp\n"},
      {"type selection", Request("00000001", "0"), "ZV_SelectInvoType",
       FpqmyqFailure("00001027", "选择发票类型时错误 盘错误代码:4"), kOpenToSelect},
      {"query", Request("00000001", "0"), "ZV_QueryInvo", FpqmyqFailure("0000104B", "查询指令错误 盘错误代码:4"),
       std::string(kOpenToSelect) + "ZV_QueryInvo\n"},
      {"signing", Request("00000001", "0"), "SignData", FpqmyqFailure("0000102A", "发票数据签名时异常密码运算失败"),
       queried},
      {"storing the signature", Request("00000001", "0"), "ZV_SignInvo",
       FpqmyqFailure("0000104F", "发票签名或更新签名值失败 盘错误代码:4"), queried + "ZV_SignInvo\n"},
      {"verification", Request("00000001", "1"), "VerifySign",
       FpqmyqFailure("00001050", "发票数据验签时异常密码运算失败"), queried},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emu().ClearJournal();
    key.Reset();
    if (c.failFunction != nullptr && std::string(c.failFunction).rfind("ZV_", 0) == 0)
      emu().FailNext(c.failFunction, 4, 0);
    else if (c.failFunction != nullptr)
      key.FailNext(c.failFunction, 10);
    EXPECT_EQ(zv::test::Call(FpqmyqRequest(c.fields)), c.want);
    EXPECT_EQ(Journal(), c.journal);
    EXPECT_EQ(emu().HeldResults(), 0);
  }
}

}  // namespace
}  // namespace zvtest
