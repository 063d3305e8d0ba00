// The signing-key access object against the emulated key: every operation opens and closes the
// key, failures carry the key library's texts, the certificate is read once and the key closed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "device/key_api.h"
#include "device/sign_data.h"
#include "support/emu_key_helpers.h"

namespace zv {
namespace {

// The development PIN of emulator/key/default_key.txt, and the emulator's result codes.
constexpr char kPin[] = "12345678";
constexpr int kKeyNoContainer = 2;
constexpr int kKeyPinWrong = 3;
constexpr int kKeyPinLocked = 4;
constexpr int kKeySignatureInvalid = 7;
constexpr int kCertNoSuchField = 21;
constexpr int kTries = 5;

class SignDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::BindEmulatedKey());
    ASSERT_TRUE(control.Ready());
    control.Reset();
  }
  void TearDown() override { control.Reset(); }

  std::string Sign(const std::string& text) {
    CSignData signer;
    std::string signature, error;
    EXPECT_EQ(signer.SignText(kPin, text, &signature, &error), 0) << error;
    return signature;
  }

  test::EmuKeyControl control;
};

TEST_F(SignDataTest, SignedTextVerifies) {
  const std::string text = "发票数据0123456789";
  const std::string signature = Sign(text);
  ASSERT_FALSE(signature.empty());
  EXPECT_EQ(signature.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(control.Journal(), "OpenUsbkey 0\nVerifyPin 0\nSignData 0\nCloseUsbkey 0\n");

  control.Reset();
  CSignData verifier;
  std::string error;
  EXPECT_EQ(verifier.VerifyText(text, signature, &error), 0) << error;
  EXPECT_EQ(control.Journal(), "OpenUsbkey 0\nVerifySign 0\nCloseUsbkey 0\n");
}

// A signature wrapped by a caller into lines still verifies: breaks between groups are skipped.
TEST_F(SignDataTest, SignatureBrokenIntoLinesVerifies) {
  const std::string text = "<fpdm>1234567890</fpdm>";
  const std::string signature = Sign(text);
  std::string wrapped;
  for (size_t at = 0; at < signature.size(); at += 64) wrapped += signature.substr(at, 64) + "\r\n";
  CSignData verifier;
  std::string error;
  EXPECT_EQ(verifier.VerifyText(text, wrapped, &error), 0) << error;
}

TEST_F(SignDataTest, TamperedTextOrSignatureFails) {
  const std::string text = "amount=100.00";
  std::string signature = Sign(text);
  std::string tamperedSignature = signature;
  tamperedSignature[10] = tamperedSignature[10] == 'A' ? 'B' : 'A';
  const struct {
    const char* name;
    std::string text;
    std::string signature;
  } cases[] = {
      {"text changed", "amount=900.00", signature},
      {"text longer", text + " ", signature},
      {"signature changed", text, tamperedSignature},
      {"signature empty", text, ""},
      {"signature not base64", text, "%%%%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CSignData verifier;
    std::string error;
    EXPECT_EQ(verifier.VerifyText(c.text, c.signature, &error), kKeySignatureInvalid);
    EXPECT_EQ(error, "签名验证失败");
  }
}

TEST_F(SignDataTest, EmptyTextIsRefusedWithoutTouchingTheKey) {
  CSignData verifier;
  std::string error;
  EXPECT_EQ(verifier.VerifyText("", "AAAA", &error), -1003);
  EXPECT_EQ(error, "签名信息为空！");
  EXPECT_EQ(control.Journal(), "");
}

TEST_F(SignDataTest, WrongPinFailsAndClosesTheKey) {
  CSignData signer;
  std::string error, signature = "unchanged";
  EXPECT_EQ(signer.VerifyKeyPin("00000000", &error), kKeyPinWrong);
  EXPECT_EQ(error, "证书口令错误");
  EXPECT_EQ(control.TriesLeft(), kTries - 1);
  EXPECT_EQ(signer.SignText("00000000", "text", &signature, &error), kKeyPinWrong);
  EXPECT_EQ(signature, "unchanged");
  EXPECT_EQ(control.Journal(),
            "OpenUsbkey 0\nVerifyPin 3\nCloseUsbkey 0\n"
            "OpenUsbkey 0\nVerifyPin 3\nCloseUsbkey 0\n");
  // A right PIN restores the tries.
  EXPECT_EQ(signer.VerifyKeyPin(kPin, &error), 0);
  EXPECT_EQ(control.TriesLeft(), kTries);
}

TEST_F(SignDataTest, KeyLocksAfterTheLastTry) {
  CSignData signer;
  std::string error;
  for (int i = 1; i < kTries; ++i) ASSERT_EQ(signer.VerifyKeyPin("bad", &error), kKeyPinWrong);
  EXPECT_EQ(signer.VerifyKeyPin("bad", &error), kKeyPinLocked);
  EXPECT_EQ(signer.VerifyKeyPin(kPin, &error), kKeyPinLocked);
  EXPECT_EQ(error, "证书口令已锁定");
  std::string signature;
  EXPECT_EQ(signer.SignText(kPin, "text", &signature, &error), kKeyPinLocked);
  EXPECT_TRUE(signature.empty());
  control.Reset();
  EXPECT_EQ(signer.VerifyKeyPin(kPin, &error), 0);
}

TEST_F(SignDataTest, ChangedPinReplacesTheOldOne) {
  CSignData signer;
  std::string error;
  EXPECT_EQ(signer.ChangeKeyPin("wrong", "87654321", &error), kKeyPinWrong);
  EXPECT_EQ(error, "证书口令错误");
  ASSERT_EQ(signer.ChangeKeyPin(kPin, "87654321", &error), 0) << error;
  EXPECT_EQ(signer.VerifyKeyPin(kPin, &error), kKeyPinWrong);
  EXPECT_EQ(signer.VerifyKeyPin("87654321", &error), 0);
  std::string signature;
  EXPECT_EQ(signer.SignText("87654321", "text", &signature, &error), 0);
}

TEST_F(SignDataTest, FieldNumbersOutsideTheSetAreRefusedWithoutTouchingTheKey) {
  CSignData reader;
  for (int field : {0, 2, 8, 23, 26, 70, 85, -1, 1000}) {
    SCOPED_TRACE(field);
    std::string text = "unchanged", error;
    EXPECT_EQ(reader.ReadCertField(field, &text, &error), -1004);
    EXPECT_EQ(error, "解析证书数据索引号错误！");
    EXPECT_EQ(text, "unchanged");
  }
  EXPECT_EQ(control.Journal(), "");
}

TEST_F(SignDataTest, FieldsComeFromOneCertificateReadAndTheKeyIsClosedAfterIt) {
  CSignData reader;
  std::string version, name, error;
  ASSERT_EQ(reader.ReadCertField(1, &version, &error), 0) << error;
  ASSERT_EQ(reader.ReadCertField(71, &name, &error), 0) << error;
  EXPECT_EQ(version, "00000003");  // a number field, printed as %08i
  EXPECT_EQ(name, "ZV Test Taxpayer");
  EXPECT_GT(reader.CertLength, 0);
  EXPECT_EQ(control.Journal(), "OpenUsbkey 0\nReadCert 0\nCloseUsbkey 0\n");
}

TEST_F(SignDataTest, EveryFieldOfTheSetReads) {
  CSignData reader;
  for (int field : {1, 9, 21, 22, 25, 27, 71, 83, 84}) {
    SCOPED_TRACE(field);
    std::string text, error;
    EXPECT_EQ(reader.ReadCertField(field, &text, &error), 0) << error;
    EXPECT_FALSE(text.empty());
  }
  std::string start, subject, error;
  reader.ReadCertField(25, &start, &error);
  reader.ReadCertField(22, &subject, &error);
  EXPECT_EQ(start.size(), 14u);
  EXPECT_NE(subject.find("CN=ZV Test Taxpayer"), std::string::npos);
}

TEST_F(SignDataTest, KeyFailuresCarryTheKeyTexts) {
  const struct {
    const char* name;
    const char* function;
    int result;
    const char* text;
    const char* journal;
  } cases[] = {
      {"open", "OpenUsbkey", kKeyNoContainer, "密钥容器不存在", "OpenUsbkey 2\n"},
      {"sign", "SignData", 10, "密码运算失败", "OpenUsbkey 0\nVerifyPin 0\nSignData 10\nCloseUsbkey 0\n"},
      {"unknown code", "SignData", 999, "未知错误", "OpenUsbkey 0\nVerifyPin 0\nSignData 999\nCloseUsbkey 0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    control.Reset();
    control.FailNext(c.function, c.result);
    CSignData signer;
    std::string signature = "unchanged", error;
    EXPECT_EQ(signer.SignText(kPin, "text", &signature, &error), c.result);
    EXPECT_EQ(error, c.text);
    EXPECT_EQ(signature, "unchanged");
    EXPECT_EQ(control.Journal(), c.journal);
  }
}

TEST_F(SignDataTest, FailedCertificateReadIsClosedAndTriedAgainLater) {
  CSignData reader;
  std::string text = "unchanged", error;
  control.FailNext("ReadCert", 6);
  EXPECT_EQ(reader.ReadCertField(9, &text, &error), 6);
  EXPECT_EQ(error, "缓冲区不足");
  EXPECT_EQ(text, "unchanged");
  EXPECT_EQ(reader.CertLength, 0);
  EXPECT_EQ(reader.ReadCertField(9, &text, &error), 0);
  EXPECT_EQ(control.Journal(), "OpenUsbkey 0\nReadCert 6\nCloseUsbkey 0\nOpenUsbkey 0\nReadCert 0\nCloseUsbkey 0\n");
}

TEST_F(SignDataTest, DecoderFailureIsExplainedByTheKeyLibrary) {
  CSignData reader;
  std::string text = "unchanged", error;
  control.CertFailNext(kCertNoSuchField);
  EXPECT_EQ(reader.ReadCertField(83, &text, &error), kCertNoSuchField);
  EXPECT_EQ(error, "证书项不存在");
  EXPECT_EQ(text, "unchanged");
  EXPECT_EQ(reader.ReadCertField(83, &text, &error), 0);  // the certificate was kept
  EXPECT_EQ(text, "ZV Test Company");
}

TEST_F(SignDataTest, DestructorForgetsTheCertificate) {
  alignas(CSignData) unsigned char storage[sizeof(CSignData)];
  CSignData* reader = new (storage) CSignData();
  std::string text, error;
  ASSERT_EQ(reader->ReadCertField(9, &text, &error), 0);
  reader->~CSignData();
  const CSignData* gone = reinterpret_cast<const CSignData*>(storage);
  // The bytes of a destroyed object: nothing of the certificate is left behind.
  unsigned char zeros[CSignData::kCertCapacity] = {0};
  EXPECT_EQ(std::memcmp(gone->CertBuffer, zeros, sizeof zeros), 0);
  EXPECT_EQ(gone->CertLength, 0);
}

TEST(SignDataMissingLibraryTest, EveryOperationSaysTheLibraryIsMissing) {
  EXPECT_FALSE(BindKeyLibrariesForTest("/nonexistent/libSm2Clt.so", "/nonexistent/libdecodecert.so"));
  CSignData signer;
  std::string text = "unchanged", error;
  EXPECT_EQ(signer.VerifyKeyPin(kPin, &error), kKeyLibraryMissing);
  EXPECT_EQ(error, "签名密钥库Sm2Clt未能加载！");
  EXPECT_EQ(signer.SignText(kPin, "t", &text, &error), kKeyLibraryMissing);
  EXPECT_EQ(signer.VerifyText("t", "AAAA", &error), kKeyLibraryMissing);
  EXPECT_EQ(signer.ChangeKeyPin(kPin, "1", &error), kKeyLibraryMissing);
  EXPECT_EQ(signer.ReadCertField(9, &text, &error), kKeyLibraryMissing);
  EXPECT_EQ(error, "签名密钥库Sm2Clt未能加载！");
  EXPECT_EQ(text, "unchanged");
  // The empty-text and field-number checks come before the key.
  EXPECT_EQ(signer.VerifyText("", "AAAA", &error), -1003);
  EXPECT_EQ(signer.ReadCertField(2, &text, &error), -1004);
}

// The decoder exports none of the class's members: loaded in the key library's place it binds
// nothing, and no key object is constructed.
TEST(SignDataMissingLibraryTest, ALibraryWithoutTheClassIsAsGoodAsMissing) {
  EXPECT_FALSE(BindKeyLibrariesForTest(test::EmulatedCertDecoderPath(), test::EmulatedCertDecoderPath()));
  CSignData signer;
  EXPECT_EQ(signer.Key.Self(), nullptr);
  std::string text = "unchanged", error;
  EXPECT_EQ(signer.VerifyKeyPin(kPin, &error), kKeyLibraryMissing);
  EXPECT_EQ(error, "签名密钥库Sm2Clt未能加载！");
  EXPECT_EQ(signer.ReadCertField(9, &text, &error), kKeyLibraryMissing);
  EXPECT_EQ(text, "unchanged");
  test::BindEmulatedKey();
}

TEST(SignDataMissingLibraryTest, MissingDecoderFailsOnlyTheFieldDecoding) {
  EXPECT_FALSE(BindKeyLibrariesForTest(test::EmulatedKeyLibraryPath(), "/nonexistent/libdecodecert.so"));
  CSignData reader;
  std::string text = "unchanged", error;
  EXPECT_EQ(reader.VerifyKeyPin(kPin, &error), 0) << error;
  EXPECT_EQ(reader.ReadCertField(9, &text, &error), kCertDecoderMissing);
  EXPECT_EQ(error, "证书解析库decodecert未能加载！");
  EXPECT_EQ(text, "unchanged");
  EXPECT_GT(reader.CertLength, 0);
  test::BindEmulatedKey();
}

// A key library that hands back more than it was given room for.
struct OverlongKey {
  static void ZV_KEY_MEMBER Lifetime(CSm2Clt*) {}
  static int ZV_KEY_MEMBER Open(CSm2Clt*, char*, char*, char*) { return 0; }
  static int ZV_KEY_MEMBER Close(CSm2Clt*) { return 0; }
  static int ZV_KEY_MEMBER Pin(CSm2Clt*, char*) { return 0; }
  static int ZV_KEY_MEMBER Change(CSm2Clt*, char*, char*) { return 0; }
  static int ZV_KEY_MEMBER Sign(CSm2Clt*, unsigned char*, unsigned long, unsigned char* out, unsigned long& length,
                                unsigned long, unsigned long) {
    std::memset(out, 0xff, length);
    length = 1u << 20;
    return 0;
  }
  static int ZV_KEY_MEMBER Verify(CSm2Clt*, unsigned char*, unsigned long, unsigned char*, unsigned long,
                                  unsigned char*, unsigned long, unsigned long) {
    return 42;
  }
  static int ZV_KEY_MEMBER Read(CSm2Clt*, unsigned char* cert, unsigned long& length, unsigned long) {
    std::memset(cert, 0x30, length);
    length = 1u << 20;
    return 0;
  }
  static char* ZV_KEY_MEMBER Text(CSm2Clt*, int) { return nullptr; }
  static int ZV_CERT_CALL Info(int length, unsigned char*, int, int*, int* textLength, char* text) {
    std::memset(text, 'x', static_cast<size_t>(*textLength));  // no terminator within the length
    *textLength = length * 2;
    return 0;
  }
};

TEST(SignDataClampTest, LengthsFromTheKeyLibraryAreClampedToTheBuffers) {
  KeyApi api{};
  api.Construct = &OverlongKey::Lifetime;
  api.Destruct = &OverlongKey::Lifetime;
  api.OpenUsbkey = &OverlongKey::Open;
  api.CloseUsbkey = &OverlongKey::Close;
  api.VerifyPin = &OverlongKey::Pin;
  api.ChangePin = &OverlongKey::Change;
  api.SignData = &OverlongKey::Sign;
  api.VerifySign = &OverlongKey::Verify;
  api.ReadCert = &OverlongKey::Read;
  api.Err2Str = &OverlongKey::Text;
  api.GetCertInfo = &OverlongKey::Info;
  api.keyBound = true;
  UseKeyApiForTest(api);
  {
    CSignData signer;
    std::string signature, text, error = "unchanged";
    ASSERT_EQ(signer.SignText(kPin, "t", &signature, &error), 0);
    EXPECT_EQ(signature.size(), 8192u / 3 * 4 + 4);  // base64 of 8192 bytes
    ASSERT_EQ(signer.ReadCertField(22, &text, &error), 0);
    EXPECT_EQ(signer.CertLength, CSignData::kCertCapacity);
    EXPECT_EQ(text, std::string(8192, 'x'));
    EXPECT_EQ(signer.VerifyText("t", signature, &error), 42);
    EXPECT_EQ(error, "");  // a null text from the library reads as empty
  }
  test::BindEmulatedKey();
}

}  // namespace
}  // namespace zv
