// The product library as it is shipped (libQEVOR_ZOVOC.so, QEVOR_ZOVOC.dll), loaded from the
// build folder where the key libraries lie beside it (on Windows the MSVC-ABI stand-ins), and
// what it hands the signing key, seen in the key's call journal: the container of every open,
// the last two arguments of SignData, the zero byte and the length after a signature to verify,
// the certificate kind, a close after each operation, and one key object constructed and
// destroyed by the library for each request. Then a thousand certificate requests
// in one process: a binding that unbalances the stack or the key object fails long before that.
#include <gtest/gtest.h>

#include <string>

#include "client/client.h"
#include "support/device_fixture.h"
#include "support/emu_key_helpers.h"
#include "support/invoice_requests.h"
#include "support/request_helpers.h"
#include "support/shipped_library.h"

namespace zvtest {
namespace {

// The product as the build left it, beside the key libraries; its exports found once.
const ProductExports& TheProduct() {
  static const ProductExports product = LoadProduct(std::string(ZV_BUILD_LIB_DIR) + "/" + kProductFile);
  return product;
}

std::string Serve(const std::string& xml) {
  return ServeThrough(TheProduct(), zv::client::EncryptRequest(xml).c_str());
}

const char kHead[] = "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n";

std::string Request(const std::string& code, const std::string& fields) {
  return std::string(kHead) + "<business id=\"" + code + "\"><body><input>" + fields + "</input></body></business>";
}

// How many bytes a one-line base64 text stands for.
size_t DecodedLength(const std::string& base64) {
  size_t padding = 0;
  while (padding < base64.size() && base64[base64.size() - 1 - padding] == '=') ++padding;
  return base64.size() / 4 * 3 - padding;
}

class SigningKeyCallsTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    ASSERT_TRUE(TheProduct().operate != nullptr && TheProduct().release != nullptr);
    ASSERT_TRUE(key.Ready());
    key.Reset();
  }
  void TearDown() override { key.Reset(); }

  zv::test::EmuKeyControl key;
};

TEST_F(SigningKeyCallsTest, IssuingSignsAndVerifyingPassesTheSignatureWithAZeroByte) {
  const std::string issued = Serve(FpkjRequest(FpkjFields{}, BlueInvoice("001100253130", "00000001")));
  ASSERT_NE(issued.find("<returncode>0</returncode>"), std::string::npos) << issued;
  EXPECT_EQ(key.Calls(),
            "CSm2Clt()\n"
            "OpenUsbkey(null, //SM2/SM2CONTAINER0002, null) 0\n"
            "VerifyPin(********) 0\n"
            "CloseUsbkey() 0\n"
            "OpenUsbkey(null, //SM2/SM2CONTAINER0002, null) 0\n"
            "VerifyPin(********) 0\n"
            "SignData(data, 376, data, 8192, 0, 23) 0\n"
            "CloseUsbkey() 0\n"
            "~CSm2Clt()\n");
  const std::string qmz = zv::test::ElementText(issued, "qmz");
  ASSERT_FALSE(qmz.empty()) << issued;

  key.Reset();
  FpqmyqFields verify;
  verify.fpdm = "001100253130";
  verify.fphm = "00000001";
  verify.czlx = "1";
  const std::string verified = Serve(FpqmyqRequest(verify));
  EXPECT_EQ(zv::test::ElementText(verified, "returncode"), "0") << verified;
  EXPECT_EQ(key.Calls(), "CSm2Clt()\n"
                         "OpenUsbkey(null, //SM2/SM2CONTAINER0002, null) 0\n"
                         "VerifySign(data ending 00, " +
                             std::to_string(DecodedLength(qmz) + 1) +
                             ", data, 376, null, 0, 0) 0\n"
                             "CloseUsbkey() 0\n"
                             "~CSm2Clt()\n");
}

TEST_F(SigningKeyCallsTest, CertificateRequestsOpenTheContainerAndCloseAfterEachOperation) {
  const struct {
    const char* name;
    std::string request;
    const char* calls;
  } cases[] = {
      {"ZSKLYZ", Request("ZSKLYZ", "<zssbmc>key</zssbmc><zskl>12345678</zskl>"),
       "CSm2Clt()\nOpenUsbkey(null, //SM2/SM2CONTAINER0002, null) 0\nVerifyPin(********) 0\nCloseUsbkey() 0\n"
       "~CSm2Clt()\n"},
      {"ZSKLXG", Request("ZSKLXG", "<zssbmc>key</zssbmc><yzskl>12345678</yzskl><xzskl>1234</xzskl>"),
       "CSm2Clt()\nOpenUsbkey(null, //SM2/SM2CONTAINER0002, null) 0\nChangePin(********, ****) 0\nCloseUsbkey() 0\n"
       "~CSm2Clt()\n"},
      {"ZSXXCX", Request("ZSXXCX", "<czlx>5</czlx>"),
       "CSm2Clt()\nOpenUsbkey(null, //SM2/SM2CONTAINER0002, null) 0\nReadCert(data, 8192, 2) 0\nCloseUsbkey() 0\n"
       "~CSm2Clt()\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    key.Reset();
    const std::string response = Serve(c.request);
    EXPECT_EQ(zv::test::ElementText(response, "returncode"), "0") << response;
    EXPECT_EQ(key.Calls(), c.calls);
  }
  EXPECT_EQ(Journal(), "");  // the tax application is never opened
}

TEST_F(SigningKeyCallsTest, AThousandCertificateRequestsInOneProcessAnswerAlike) {
  const std::string request = Request("ZSXXCX", "<czlx>7</czlx>");
  const std::string want = HandlerResponse("ZSXXCX", "证书信息查询", "<zsxx>ZV Test Company</zsxx>\n" + SuccessTail());
  int alike = 0;
  for (int i = 0; i < 1000; ++i) {
    if (Serve(request) == want) ++alike;
  }
  EXPECT_EQ(alike, 1000);
  // And the key still verifies and signs afterwards.
  EXPECT_EQ(zv::test::ElementText(Serve(Request("ZSKLYZ", "<zssbmc>key</zssbmc><zskl>12345678</zskl>")), "returncode"),
            "0");
}

}  // namespace
}  // namespace zvtest
