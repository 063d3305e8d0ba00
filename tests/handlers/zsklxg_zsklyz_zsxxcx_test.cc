// ZSKLXG, ZSKLYZ and ZSXXCX end to end against the emulated signing key: the certificate PIN
// changed and verified, the certificate's items read. None of them touches the tax device.
#include <gtest/gtest.h>

#include <string>

#include "support/device_fixture.h"
#include "support/emu_key_helpers.h"
#include "support/invoice_requests.h"
#include "support/request_helpers.h"

namespace zvtest {
namespace {

const char kHead[] = "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n";
const char kKeyPin[] = "12345678";  // the emulated key's development PIN

std::string Request(const std::string& code, const std::string& fields) {
  return std::string(kHead) + "<business id=\"" + code + "\"><body><input>" + fields + "</input></body></business>";
}

std::string Zsklxg(const std::string& output) { return HandlerResponse("ZSKLXG", "证书口令修改", output); }
std::string Zsklyz(const std::string& output) { return HandlerResponse("ZSKLYZ", "证书口令验证", output); }
std::string Zsxxcx(const std::string& output) { return HandlerResponse("ZSXXCX", "证书信息查询", output); }
// Items the key makes when it is first used (serial number, validity) are checked by shape: '#'
// stands for an upper-case hex digit, '9' for a decimal digit; anything else must be the text.
bool HasShape(const std::string& text, const std::string& shape) {
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool digit = c >= '0' && c <= '9', hex = digit || (c >= 'A' && c <= 'F');
    if (shape[i] == '#' ? !hex : shape[i] == '9' ? !digit : c != shape[i]) return false;
  }
  return true;
}

std::string Item(const std::string& zsxx) { return Zsxxcx("<zsxx>" + zsxx + "</zsxx>\n" + SuccessTail()); }

std::string Verify(const std::string& pin) {
  return zv::test::Call(Request("ZSKLYZ", "<zssbmc>key</zssbmc><zskl>" + pin + "</zskl>"));
}
std::string Change(const std::string& oldPin, const std::string& newPin) {
  return zv::test::Call(
      Request("ZSKLXG", "<zssbmc>key</zssbmc><yzskl>" + oldPin + "</yzskl><xzskl>" + newPin + "</xzskl>"));
}

class CertificateTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    ASSERT_TRUE(zv::test::BindEmulatedKey());
    ASSERT_TRUE(key.Ready());
    key.Reset();
  }
  void TearDown() override { key.Reset(); }

  zv::test::EmuKeyControl key;
};

TEST_F(CertificateTest, VerifiesTheRightPinAndReportsAWrongOneWithTheKeysText) {
  EXPECT_EQ(Verify(kKeyPin), Zsklyz(SuccessTail()));
  EXPECT_EQ(key.Journal(), "OpenUsbkey 0\nVerifyPin 0\nCloseUsbkey 0\n");
  EXPECT_EQ(Verify("1234567"), Zsklyz(FailureTail("0000102B", "校验证书口令时异常证书口令错误")));
  EXPECT_EQ(Verify(""), Zsklyz(FailureTail("0000102B", "校验证书口令时异常证书口令错误")));
  EXPECT_EQ(Journal(), "");  // the tax application is never opened
}

TEST_F(CertificateTest, ChangesThePinThatTheNextVerificationNeeds) {
  EXPECT_EQ(Change(kKeyPin, "87654321"), Zsklxg(SuccessTail()));
  EXPECT_EQ(key.Journal(), "OpenUsbkey 0\nChangePin 0\nCloseUsbkey 0\n");
  EXPECT_EQ(Verify("87654321"), Zsklyz(SuccessTail()));
  EXPECT_EQ(Verify(kKeyPin), Zsklyz(FailureTail("0000102B", "校验证书口令时异常证书口令错误")));
  EXPECT_EQ(Change("00000000", "11111111"), Zsklxg(FailureTail("00001048", "修改证书口令失败证书口令错误")));
  EXPECT_EQ(Verify("87654321"), Zsklyz(SuccessTail()));
  EXPECT_EQ(Journal(), "");
}

TEST_F(CertificateTest, ReadsTheFieldsInOrderSoPinsBeforeTheDeviceNameAreNotSeen) {
  const std::string response =
      zv::test::Call(Request("ZSKLYZ", "<zskl>" + std::string(kKeyPin) + "</zskl><zssbmc>key</zssbmc>"));
  EXPECT_EQ(response, Zsklyz(FailureTail("0000102B", "校验证书口令时异常证书口令错误")));
}

TEST_F(CertificateTest, KeyFailuresAreReported) {
  key.FailNext("OpenUsbkey", 2);
  const std::string verify = Verify(kKeyPin);
  EXPECT_NE(verify.find("<returncode>0000102B</returncode>"), std::string::npos) << verify;
  key.FailNext("ChangePin", 8);
  const std::string change = Change(kKeyPin, "87654321");
  EXPECT_NE(change.find("<returncode>00001048</returncode>"), std::string::npos) << change;
  EXPECT_EQ(Verify(kKeyPin), Zsklyz(SuccessTail()));
  key.FailNext("ReadCert", 1);
  const std::string item = zv::test::Call(Request("ZSXXCX", "<czlx>5</czlx>"));
  EXPECT_NE(item.find("<returncode>0000102F</returncode>"), std::string::npos) << item;
  EXPECT_EQ(item.find("<zsxx>"), std::string::npos) << item;
}

TEST_F(CertificateTest, AnswersEachCertificateItemWithoutAPin) {
  const struct {
    const char* czlx;
    std::string shape;
  } cases[] = {
      {"", "00000003"},  // absent: item 0, the version as a number
      {"<czlx>0</czlx>", "00000003"},
      {"<czlx>1</czlx>", std::string(32, '#')},
      {"<czlx>2</czlx>", "C=CN,CN=ZV Emulated CA"},
      {"<czlx>3</czlx>", "C=CN,O=ZV Test Company,CN=ZV Test Taxpayer,serialNumber=91110000000000000X"},
      {"<czlx>4</czlx>", std::string(14, '9')},
      {"<czlx>5</czlx>", "ZV Test Taxpayer"},
      {"<czlx>6</czlx>", std::string(14, '9')},
      {"<czlx>7</czlx>", "ZV Test Company"},
      {"<czlx>x</czlx>", "00000003"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.czlx);
    const std::string response =
        zv::test::Call(Request("ZSXXCX", "<zssbmc>key</zssbmc><zskl>wrong</zskl>" + std::string(c.czlx)));
    const size_t start = response.find("<zsxx>"), end = response.find("</zsxx>");
    ASSERT_NE(start, std::string::npos) << response;
    ASSERT_NE(end, std::string::npos) << response;
    const std::string zsxx = response.substr(start + 6, end - start - 6);
    EXPECT_TRUE(HasShape(zsxx, c.shape)) << zsxx;
    EXPECT_EQ(response, Item(zsxx));
  }
  EXPECT_EQ(key.Journal().find("VerifyPin"), std::string::npos) << key.Journal();
  EXPECT_EQ(Journal(), "");
}

TEST_F(CertificateTest, OnlyItemsZeroToSevenAreAsked) {
  for (const char* czlx : {"8", "-1", "99"}) {
    SCOPED_TRACE(czlx);
    EXPECT_EQ(zv::test::Call(Request("ZSXXCX", std::string("<czlx>") + czlx + "</czlx>")),
              Zsxxcx(FailureTail("0100002A", "操作类型格式有误")));
  }
  EXPECT_EQ(key.Journal(), "");
}

}  // namespace
}  // namespace zvtest
