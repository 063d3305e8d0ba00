#include "key_store.h"

#include <dlfcn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "emu_key_codes.h"

namespace zvemu {
namespace {

// The default user ID of SM2 signatures.
constexpr char kSm2Id[] = "1234567812345678";
constexpr char kStateMagic[] = "zvemu-key 1";

EVP_PKEY* Pkey(void* key) { return static_cast<EVP_PKEY*>(key); }

std::string Hex(const unsigned char* bytes, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) out += {kDigits[bytes[i] >> 4], kDigits[bytes[i] & 15]};
  return out;
}

// The PIN never reaches the state file: a salted SHA-256 of it does.
std::string PinHash(const std::string& salt, const std::string& pin) {
  const std::string input = salt + pin;
  unsigned char digest[32];
  unsigned int n = 0;
  EVP_Digest(input.data(), input.size(), digest, &n, EVP_sha256(), nullptr);
  return Hex(digest, n);
}

bool ConstantTimeEqual(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::string StatePath() {
  const char* state = std::getenv("ZVEMU_STATE");
  return state != nullptr && *state ? std::string(state) + ".key" : std::string();
}

std::string DefaultsPath() {
  const char* path = std::getenv("ZVEMU_KEY_DEFAULTS");
  if (path != nullptr && *path) return path;
  const std::string dir = OwnDirectory();
  return dir.empty() ? std::string() : dir + "zvemu_default_key.txt";
}

bool ReadFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  *text = all.str();
  return true;
}

void SetDefault(KeyDefaults* d, const std::string& name, const std::string& value) {
  if (name == "pin") d->pin = value;
  if (name == "tries") d->tries = std::atoi(value.c_str());
  if (name == "common_name") d->commonName = value;
  if (name == "organization") d->organization = value;
  if (name == "tax_number") d->taxNumber = value;
  if (name == "issuer_name") d->issuerName = value;
  if (name == "valid_days") d->validDays = std::atoi(value.c_str());
}

EVP_PKEY* GenerateSm2Key() {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "SM2", nullptr);
  EVP_PKEY* key = nullptr;
  if (ctx != nullptr && EVP_PKEY_keygen_init(ctx) > 0) EVP_PKEY_generate(ctx, &key);
  EVP_PKEY_CTX_free(ctx);
  return key;
}

void AddName(X509_NAME* name, const char* field, const std::string& value) {
  if (value.empty()) return;
  X509_NAME_add_entry_by_txt(name, field, MBSTRING_ASC, reinterpret_cast<const unsigned char*>(value.c_str()),
                             -1, -1, 0);
}

// SM3 with SM2 under the default user ID, for the certificate and for every signature.
EVP_MD_CTX* Sm2DigestContext(EVP_PKEY* key, bool sign) {
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  EVP_PKEY_CTX* pkey = EVP_PKEY_CTX_new(key, nullptr);
  if (md == nullptr || pkey == nullptr) {
    EVP_MD_CTX_free(md);
    EVP_PKEY_CTX_free(pkey);
    return nullptr;
  }
  EVP_PKEY_CTX_set1_id(pkey, kSm2Id, std::strlen(kSm2Id));
  EVP_MD_CTX_set_pkey_ctx(md, pkey);  // md keeps but does not own it: FreeDigestContext frees both
  const int ok = sign ? EVP_DigestSignInit(md, nullptr, EVP_sm3(), nullptr, key)
                      : EVP_DigestVerifyInit(md, nullptr, EVP_sm3(), nullptr, key);
  if (ok <= 0) {
    EVP_MD_CTX_free(md);
    EVP_PKEY_CTX_free(pkey);
    return nullptr;
  }
  return md;
}

void FreeDigestContext(EVP_MD_CTX* md) {
  if (md == nullptr) return;
  EVP_PKEY_CTX* pkey = EVP_MD_CTX_get_pkey_ctx(md);
  EVP_MD_CTX_free(md);
  EVP_PKEY_CTX_free(pkey);
}

Bytes SelfSignedCertificate(EVP_PKEY* key, const KeyDefaults& d) {
  Bytes der;
  X509* cert = X509_new();
  if (cert == nullptr) return der;
  unsigned char serial[16];
  RAND_bytes(serial, sizeof serial);
  serial[0] &= 0x7f;  // a positive serial number
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
  BN_free(bn);
  X509_set_version(cert, 2);
  X509_gmtime_adj(X509_getm_notBefore(cert), 0);
  X509_time_adj_ex(X509_getm_notAfter(cert), d.validDays, 0, nullptr);
  X509_NAME* subject = X509_get_subject_name(cert);
  AddName(subject, "C", "CN");
  AddName(subject, "O", d.organization);
  AddName(subject, "CN", d.commonName);
  AddName(subject, "serialNumber", d.taxNumber);
  X509_NAME* issuer = X509_get_issuer_name(cert);
  AddName(issuer, "C", "CN");
  AddName(issuer, "CN", d.issuerName);
  X509_set_pubkey(cert, key);
  EVP_MD_CTX* md = Sm2DigestContext(key, true);
  if (md != nullptr && X509_sign_ctx(cert, md) > 0) {
    const int n = i2d_X509(cert, nullptr);
    if (n > 0) {
      der.resize(static_cast<size_t>(n));
      unsigned char* out = der.data();
      i2d_X509(cert, &out);
    }
  }
  FreeDigestContext(md);
  X509_free(cert);
  return der;
}

std::string Pem(EVP_PKEY* key, const Bytes& certificate) {
  std::string text;
  BIO* bio = BIO_new(BIO_s_mem());
  const unsigned char* p = certificate.data();
  X509* cert = d2i_X509(nullptr, &p, static_cast<long>(certificate.size()));
  if (bio != nullptr && cert != nullptr && PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr) &&
      PEM_write_bio_X509(bio, cert)) {
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    text.assign(data, static_cast<size_t>(n));
  }
  X509_free(cert);
  BIO_free(bio);
  return text;
}

}  // namespace

std::string OwnDirectory() {
  Dl_info info;
  std::memset(&info, 0, sizeof info);
  if (dladdr(reinterpret_cast<void*>(&OwnDirectory), &info) == 0 || info.dli_fname == nullptr) return std::string();
  const std::string path = info.dli_fname;
  const size_t cut = path.rfind('/');
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

KeyStore::~KeyStore() { EVP_PKEY_free(Pkey(key_)); }

int KeyStore::LoadDefaults() {
  if (defaultsLoaded_) return kKeyOk;
  std::string text;
  if (!ReadFile(DefaultsPath(), &text)) return kKeyStateUnavailable;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    line = Trim(line);
    const size_t eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    SetDefault(&defaults_, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
  }
  if (defaults_.pin.empty() || defaults_.tries <= 0) return kKeyStateUnavailable;
  defaultsLoaded_ = true;
  return kKeyOk;
}

int KeyStore::Ensure() {
  if (Ready()) return kKeyOk;
  const int result = LoadDefaults();
  if (result != kKeyOk) return result;
  const std::string path = StatePath();
  std::string text;
  if (!path.empty() && ReadFile(path, &text)) return Load(text);
  return Create();
}

void KeyStore::StorePin(const std::string& pin) {
  unsigned char salt[16];
  RAND_bytes(salt, sizeof salt);
  pinSalt_ = Hex(salt, sizeof salt);
  pinHash_ = PinHash(pinSalt_, pin);
}

int KeyStore::Create() {
  EVP_PKEY* key = GenerateSm2Key();
  if (key == nullptr) return kKeyCryptoFailure;
  Bytes certificate = SelfSignedCertificate(key, defaults_);
  if (certificate.empty()) {
    EVP_PKEY_free(key);
    return kKeyCryptoFailure;
  }
  key_ = key;
  certificate_ = std::move(certificate);
  StorePin(defaults_.pin);
  triesLeft_ = defaults_.tries;
  return Save();
}

int KeyStore::Load(const std::string& text) {
  std::istringstream lines(text);
  std::string magic, line;
  std::getline(lines, magic);
  if (Trim(magic) != kStateMagic) return kKeyStateUnavailable;
  std::string salt, hash;
  int tries = -1;
  while (std::getline(lines, line) && line.rfind("-----", 0) != 0) {
    std::istringstream words(line);
    std::string name, value;
    words >> name >> value;
    if (name == "pin-salt") salt = value;
    if (name == "pin-hash") hash = value;
    if (name == "tries-left") tries = std::atoi(value.c_str());
  }
  const size_t pem = text.find("-----BEGIN");
  if (salt.empty() || hash.empty() || tries < 0 || pem == std::string::npos) return kKeyStateUnavailable;
  BIO* bio = BIO_new_mem_buf(text.data() + pem, static_cast<int>(text.size() - pem));
  EVP_PKEY* key = bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr;
  X509* cert = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
  BIO_free(bio);
  const int n = cert ? i2d_X509(cert, nullptr) : 0;
  if (key == nullptr || n <= 0) {
    EVP_PKEY_free(key);
    X509_free(cert);
    return kKeyStateUnavailable;
  }
  certificate_.resize(static_cast<size_t>(n));
  unsigned char* out = certificate_.data();
  i2d_X509(cert, &out);
  X509_free(cert);
  key_ = key;
  pinSalt_ = salt, pinHash_ = hash, triesLeft_ = tries;
  return kKeyOk;
}

// Temporary file and rename: another process never reads half a state.
int KeyStore::Save() const {
  const std::string path = StatePath();
  if (path.empty()) return kKeyOk;
  const std::string temporary = path + ".tmp." + std::to_string(getpid());
  const std::string text = std::string(kStateMagic) + "\npin-salt " + pinSalt_ + "\npin-hash " + pinHash_ +
                           "\ntries-left " + std::to_string(triesLeft_) + "\n" + Pem(Pkey(key_), certificate_);
  const mode_t old = umask(077);  // the file holds a private key
  FILE* file = std::fopen(temporary.c_str(), "wb");
  umask(old);
  if (file == nullptr) return kKeyStateUnavailable;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return kKeyStateUnavailable;
  }
  return kKeyOk;
}

int KeyStore::CheckPin(const std::string& pin) {
  if (triesLeft_ <= 0) return kKeyPinLocked;
  if (ConstantTimeEqual(PinHash(pinSalt_, pin), pinHash_)) {
    triesLeft_ = defaults_.tries;
    Save();
    return kKeyOk;
  }
  --triesLeft_;
  Save();
  return triesLeft_ <= 0 ? kKeyPinLocked : kKeyPinWrong;
}

int KeyStore::SetPin(const std::string& pin) {
  StorePin(pin);
  return Save();
}

int KeyStore::ResetPin() {
  if (!Ready()) return kKeyOk;
  StorePin(defaults_.pin);
  triesLeft_ = defaults_.tries;
  return Save();
}

int KeyStore::Sign(const Bytes& data, Bytes* signature) const {
  EVP_MD_CTX* md = Sm2DigestContext(Pkey(key_), true);
  size_t n = 0;
  int result = kKeyCryptoFailure;
  if (md != nullptr && EVP_DigestSign(md, nullptr, &n, data.data(), data.size()) > 0) {
    signature->resize(n);
    if (EVP_DigestSign(md, signature->data(), &n, data.data(), data.size()) > 0) {
      signature->resize(n);
      result = kKeyOk;
    }
  }
  FreeDigestContext(md);
  return result;
}

bool KeyStore::Verify(const Bytes& signature, const Bytes& data) const {
  EVP_MD_CTX* md = Sm2DigestContext(Pkey(key_), false);
  const bool valid = md != nullptr && EVP_DigestVerify(md, signature.data(), signature.size(), data.data(),
                                                       data.size()) == 1;
  FreeDigestContext(md);
  return valid;
}

}  // namespace zvemu
