// The emulated signing key and certificate decoder from the build (on Windows the stand-ins),
// for tests.
#pragma once
#include <string>

namespace zv::test {

std::string EmulatedKeyLibraryPath();
std::string EmulatedCertDecoderPath();
// Whether a base64 text has the shape of the key's signatures: on Linux the emulated key's DER
// SM2 signature (a SEQUENCE, so "ME" in base64), on Windows the stand-in's 32-byte digest.
bool IsKeySignature(const std::string& base64);

// Binds the library's key table to the two emulated libraries of the build.
bool BindEmulatedKey();

// The emulator's control interface, found in the emulated key library as loaded.
class EmuKeyControl {
 public:
  EmuKeyControl();
  bool Ready() const { return reset_ && failNext_ && journal_ && calls_ && triesLeft_ && certFailNext_; }
  void Reset() const;
  void FailNext(const char* function, int result) const;
  void CertFailNext(int result) const;
  std::string Journal() const;
  // The calls with their arguments (ZVKey_Calls).
  std::string Calls() const;
  int TriesLeft() const;

 private:
  void (*reset_)() = nullptr;
  void (*failNext_)(const char*, int) = nullptr;
  int (*journal_)(char*, int) = nullptr;
  int (*calls_)(char*, int) = nullptr;
  int (*triesLeft_)() = nullptr;
  void (*certFailNext_)(int) = nullptr;
};

}  // namespace zv::test
