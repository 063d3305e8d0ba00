// The emulated signing key's one device: an SM2 key pair, its self-signed certificate and the
// PIN with its tries. Made at first use; kept in "$ZVEMU_STATE.key" when ZVEMU_STATE is set.
#pragma once
#include <string>
#include <vector>

namespace zvemu {

using Bytes = std::vector<unsigned char>;

struct KeyDefaults {
  std::string pin;
  int tries = 5;
  std::string commonName = "ZV Test Taxpayer";
  std::string organization = "ZV Test Company";
  std::string taxNumber;
  std::string issuerName = "ZV Emulated CA";
  int validDays = 3650;
};

class KeyStore {
 public:
  ~KeyStore();
  // Loads the state file or makes a new key; 0 or a KeyResult code.
  int Ensure();
  bool Ready() const { return key_ != nullptr; }

  int CheckPin(const std::string& pin);  // counts tries; 0, kKeyPinWrong or kKeyPinLocked
  int SetPin(const std::string& pin);
  // Back to the development PIN and full tries; the key pair and certificate stay.
  int ResetPin();
  int TriesLeft() const { return triesLeft_; }

  int Sign(const Bytes& data, Bytes* signature) const;
  bool Verify(const Bytes& signature, const Bytes& data) const;
  const Bytes& Certificate() const { return certificate_; }

 private:
  int LoadDefaults();
  int Create();
  int Load(const std::string& text);
  int Save() const;
  void StorePin(const std::string& pin);

  KeyDefaults defaults_;
  bool defaultsLoaded_ = false;
  void* key_ = nullptr;  // EVP_PKEY
  Bytes certificate_;    // DER
  std::string pinSalt_, pinHash_;
  int triesLeft_ = 0;
};

// The directory of this library, with a trailing '/', or empty.
std::string OwnDirectory();

}  // namespace zvemu
