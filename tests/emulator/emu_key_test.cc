// The emulated signing key and certificate decoder through their exports: container check,
// PIN rules, buffer sizes, the zero byte after a signature, the certificate fields, and the
// state kept beside ZVEMU_STATE. Fresh copies of the library files give fresh emulated keys.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "device/key_api.h"
#include "platform/platform.h"
#include "support/emu_key_helpers.h"

namespace zv {
namespace {

using Bytes = std::vector<unsigned char>;
char kContainer[] = "//SM2/SM2CONTAINER0002";
char kPin[] = "12345678";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void CopyFile(const std::string& from, const std::string& to) {
  std::ofstream(to, std::ios::binary) << ReadAll(from);
}

// One emulated key of its own: a copy of the library loaded under a new name, its class's
// members bound by the names the library's table binds, one object constructed in its block.
class EmuKey {
 public:
  explicit EmuKey(const std::string& folder, const std::string& tag) {
    const std::string path = folder + "/libSm2Clt_" + tag + ".so";
    CopyFile(test::EmulatedKeyLibraryPath(), path);
    // The copy finds its development PIN file beside it.
    CopyFile(std::string(ZV_BUILD_LIB_DIR) + "/zvemu_default_key.txt", folder + "/zvemu_default_key.txt");
    library_ = platform::LoadLibraryFile(path);
    const ExportName* names = kKeyApiExportNames;
    bound_ = Find(names[0].name, &api.Construct) && Find(names[1].name, &api.Destruct) &&
             Find(names[2].name, &api.OpenUsbkey) && Find(names[3].name, &api.CloseUsbkey) &&
             Find(names[4].name, &api.VerifyPin) && Find(names[5].name, &api.ChangePin) &&
             Find(names[6].name, &api.SignData) && Find(names[7].name, &api.VerifySign) &&
             Find(names[8].name, &api.ReadCert) && Find(names[9].name, &api.Err2Str) &&
             Find("ZVKey_Journal", &journal) && Find("ZVKey_FailNext", &failNext);
    if (bound_) {
      key = reinterpret_cast<CSm2Clt*>(block_->bytes);
      api.Construct(key);
    }
  }
  ~EmuKey() {
    if (key) api.Destruct(key);
  }
  bool Ready() const { return bound_; }

  int Open() { return api.OpenUsbkey(key, nullptr, kContainer, nullptr); }
  Bytes Cert() {
    Bytes cert(8192);
    unsigned long length = cert.size();
    EXPECT_EQ(api.ReadCert(key, cert.data(), length, 2), 0);
    cert.resize(length);
    return cert;
  }
  Bytes Sign(const std::string& text) {
    Bytes signature(8192);
    unsigned long length = signature.size();
    Bytes data(text.begin(), text.end());
    EXPECT_EQ(api.SignData(key, data.data(), data.size(), signature.data(), length, 0, 23), 0);
    signature.resize(length);
    return signature;
  }
  int Verify(Bytes signature, const std::string& text) {
    Bytes data(text.begin(), text.end());
    return api.VerifySign(key, signature.data(), signature.size(), data.data(), data.size(), nullptr, 0, 0);
  }

  KeyApi api{};
  int (*journal)(char*, int) = nullptr;
  void (*failNext)(const char*, int) = nullptr;
  CSm2Clt* key = nullptr;

 private:
  template <typename Fn>
  bool Find(const char* name, Fn* slot) {
    *slot = reinterpret_cast<Fn>(platform::FindFunction(library_, name));
    return *slot != nullptr;
  }
  void* library_ = nullptr;
  bool bound_ = false;
  std::unique_ptr<KeyObjectBlock> block_ = std::make_unique<KeyObjectBlock>();
};

class EmuKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zvemu_key_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    unsetenv("ZVEMU_STATE");
  }
  void TearDown() override {
    unsetenv("ZVEMU_STATE");
    for (const std::string& name : platform::ListFiles(folder_, "")) platform::RemoveFile(folder_ + "/" + name);
    rmdir(folder_.c_str());
  }
  std::string folder_;
  int copies_ = 0;
  std::unique_ptr<EmuKey> NewKey() {
    auto key = std::make_unique<EmuKey>(folder_, std::to_string(++copies_));
    EXPECT_TRUE(key->Ready());
    return key;
  }
};

TEST_F(EmuKeyTest, CallsNeedTheContainerOpenAndThePinVerified) {
  auto k = NewKey();
  char other[] = "//SM2/SM2CONTAINER0001";
  unsigned char buffer[8192];
  unsigned long length = sizeof buffer;
  unsigned char data[] = "x";
  EXPECT_EQ(k->api.OpenUsbkey(k->key, nullptr, other, nullptr), 2);
  EXPECT_EQ(k->api.OpenUsbkey(k->key, nullptr, nullptr, nullptr), 2);
  EXPECT_EQ(k->api.ReadCert(k->key, buffer, length, 2), 1);
  EXPECT_EQ(k->api.VerifyPin(k->key, kPin), 1);
  ASSERT_EQ(k->Open(), 0);
  EXPECT_EQ(k->api.SignData(k->key, data, 1, buffer, length, 0, 23), 5);  // PIN not verified yet
  EXPECT_EQ(k->api.ReadCert(k->key, buffer, length, 1), 8);          // only the signing certificate
  ASSERT_EQ(k->api.VerifyPin(k->key, kPin), 0);
  length = 10;
  EXPECT_EQ(k->api.SignData(k->key, data, 1, buffer, length, 0, 23), 6);  // too small for a signature
  length = 10;
  EXPECT_EQ(k->api.ReadCert(k->key, buffer, length, 2), 6);
  EXPECT_EQ(k->api.CloseUsbkey(k->key), 0);
  EXPECT_EQ(k->api.CloseUsbkey(k->key), 1);
  EXPECT_STREQ(k->api.Err2Str(k->key, 5), "证书口令未校验");
}

// The caller appends a zero byte to the signature it verifies; other trailing bytes break it.
TEST_F(EmuKeyTest, SignatureWithOneTrailingZeroVerifies) {
  auto k = NewKey();
  ASSERT_EQ(k->Open(), 0);
  ASSERT_EQ(k->api.VerifyPin(k->key, kPin), 0);
  Bytes signature = k->Sign("data to sign");
  ASSERT_FALSE(signature.empty());
  EXPECT_EQ(k->Verify(signature, "data to sign"), 0);
  Bytes zero = signature;
  zero.push_back(0);
  EXPECT_EQ(k->Verify(zero, "data to sign"), 0);
  Bytes one = signature;
  one.push_back(1);
  EXPECT_EQ(k->Verify(one, "data to sign"), 7);
  EXPECT_EQ(k->Verify(zero, "data to sigN"), 7);
  Bytes cut(signature.begin(), signature.end() - 1);
  EXPECT_EQ(k->Verify(cut, "data to sign"), 7);
}

// An outside check of the emulator's signature: OpenSSL verifies it with the certificate's key
// under the default SM2 user ID.
TEST_F(EmuKeyTest, SignatureIsSm2WithSm3UnderTheDefaultId) {
  auto k = NewKey();
  ASSERT_EQ(k->Open(), 0);
  ASSERT_EQ(k->api.VerifyPin(k->key, kPin), 0);
  const std::string text = "oracle";
  const Bytes signature = k->Sign(text);
  const Bytes der = k->Cert();
  const unsigned char* p = der.data();
  X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
  ASSERT_NE(cert, nullptr);
  EVP_PKEY* key = X509_get0_pubkey(cert);
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  EVP_PKEY_CTX* pctx = EVP_PKEY_CTX_new(key, nullptr);
  EVP_PKEY_CTX_set1_id(pctx, "1234567812345678", 16);
  EVP_MD_CTX_set_pkey_ctx(md, pctx);
  ASSERT_EQ(EVP_DigestVerifyInit(md, nullptr, EVP_sm3(), nullptr, key), 1);
  EXPECT_EQ(EVP_DigestVerify(md, signature.data(), signature.size(),
                             reinterpret_cast<const unsigned char*>(text.data()), text.size()),
            1);
  ASN1_OCTET_STRING* id = ASN1_OCTET_STRING_new();
  ASN1_OCTET_STRING_set(id, reinterpret_cast<const unsigned char*>("1234567812345678"), 16);
  X509_set0_distinguishing_id(cert, id);  // the certificate owns it from here
  EXPECT_EQ(X509_verify(cert, key), 1);   // self-signed under the same ID
  EVP_MD_CTX_free(md);
  EVP_PKEY_CTX_free(pctx);
  X509_free(cert);
}

TEST_F(EmuKeyTest, FaultsQueueInOrderAndTheJournalIsBounded) {
  auto k = NewKey();
  k->failNext("OpenUsbkey", 77);
  k->failNext("OpenUsbkey", 78);
  EXPECT_EQ(k->Open(), 77);
  EXPECT_EQ(k->Open(), 78);
  EXPECT_EQ(k->Open(), 0);
  const std::string whole = "OpenUsbkey 77\nOpenUsbkey 78\nOpenUsbkey 0\n";
  EXPECT_EQ(k->journal(nullptr, 0), static_cast<int>(whole.size()));
  char small[8];
  EXPECT_EQ(k->journal(small, sizeof small), static_cast<int>(whole.size()));
  EXPECT_EQ(std::string(small), whole.substr(0, 7));
}

TEST_F(EmuKeyTest, StatePersistsBesideZvemuStateWithoutTheClearPin) {
  const std::string state = folder_ + "/state";
  setenv("ZVEMU_STATE", state.c_str(), 1);
  char newPin[] = "24681357";
  Bytes first;
  {
    auto k = NewKey();
    ASSERT_EQ(k->Open(), 0);
    first = k->Cert();
    ASSERT_EQ(k->api.ChangePin(k->key, kPin, newPin), 0);
    EXPECT_EQ(k->api.VerifyPin(k->key, kPin), 3);
  }
  const std::string saved = ReadAll(state + ".key");
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(saved.find(newPin), std::string::npos);
  EXPECT_NE(saved.find("tries-left 4"), std::string::npos);  // the wrong PIN above counted
  struct stat info;
  ASSERT_EQ(stat((state + ".key").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 077, 0u);  // it holds a private key
  EXPECT_FALSE(platform::PathExists(state));  // the device emulator's own file is left alone

  auto again = NewKey();  // another instance, as another process would be
  ASSERT_EQ(again->Open(), 0);
  EXPECT_EQ(again->Cert(), first);
  EXPECT_EQ(again->api.VerifyPin(again->key, newPin), 0);
}

TEST_F(EmuKeyTest, WithoutStateEachInstanceMakesItsOwnKey) {
  auto a = NewKey();
  auto b = NewKey();
  ASSERT_EQ(a->Open(), 0);
  ASSERT_EQ(b->Open(), 0);
  EXPECT_NE(a->Cert(), b->Cert());
}

TEST_F(EmuKeyTest, DecoderAnswersTheDocumentedFieldsAndRefusesTheRest) {
  auto k = NewKey();
  ASSERT_EQ(k->Open(), 0);
  Bytes cert = k->Cert();
  void* decoder = platform::LoadLibraryFile(test::EmulatedCertDecoderPath());
  auto getCertInfo = reinterpret_cast<GetCertInfoFn>(platform::FindFunction(decoder, "GetCertInfo"));
  ASSERT_NE(getCertInfo, nullptr);
  const auto field = [&](int number, int capacity, std::string* text, int* value) {
    std::vector<char> buffer(static_cast<size_t>(capacity) + 1, 0);
    int length = capacity;
    *value = 0;
    const int result = getCertInfo(static_cast<int>(cert.size()), cert.data(), number, value, &length, buffer.data());
    text->assign(buffer.data(), length > 0 ? static_cast<size_t>(length) : 0);
    return result;
  };
  std::string text;
  int value = 0;
  EXPECT_EQ(field(1, 8192, &text, &value), 0);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(text, "");
  EXPECT_EQ(field(21, 8192, &text, &value), 0);
  EXPECT_EQ(text, "C=CN,CN=ZV Emulated CA");
  EXPECT_EQ(field(84, 8192, &text, &value), 0);
  EXPECT_EQ(text, "91110000000000000X");
  EXPECT_EQ(field(9, 8192, &text, &value), 0);
  EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_EQ(field(2, 8192, &text, &value), 21);
  EXPECT_EQ(field(22, 4, &text, &value), 22);  // no room for the subject
  cert[0] ^= 0xff;
  EXPECT_EQ(field(9, 8192, &text, &value), 20);
}

}  // namespace
}  // namespace zv
