#include "support/emu_key_helpers.h"

#include <vector>

#include "device/key_api.h"
#include "platform/platform.h"

namespace zv::test {

namespace {

// On Windows the stand-ins land beside the test programs: found from the running program, the
// tests also run from a copy of that folder.
std::string KeyLibraryFolder() {
#if defined(_WIN32)
  const std::string program = platform::ExecutablePath();
  const size_t folderEnd = program.find_last_of("\\/");
  if (folderEnd != std::string::npos) return program.substr(0, folderEnd);
#endif
  return ZV_BUILD_LIB_DIR;
}

}  // namespace

std::string EmulatedKeyLibraryPath() { return KeyLibraryFolder() + "/" + kKeyLibraryFileName; }
std::string EmulatedCertDecoderPath() { return KeyLibraryFolder() + "/" + kCertDecoderFileName; }

bool IsKeySignature(const std::string& base64) {
#if defined(_WIN32)
  return base64.size() == 44 && base64.find('=') == 43;
#else
  return base64.rfind("ME", 0) == 0 && base64.size() >= 88 && base64.size() <= 96;
#endif
}

bool BindEmulatedKey() { return BindKeyLibrariesForTest(EmulatedKeyLibraryPath(), EmulatedCertDecoderPath()); }

template <typename Fn>
void Find(void* library, const char* name, Fn* slot) {
  *slot = reinterpret_cast<Fn>(platform::FindFunction(library, name));
}

// Loading the same files again gives the instances the key table already uses.
EmuKeyControl::EmuKeyControl() {
  void* key = platform::LoadLibraryFile(EmulatedKeyLibraryPath());
  void* decoder = platform::LoadLibraryFile(EmulatedCertDecoderPath());
  Find(key, "ZVKey_Reset", &reset_);
  Find(key, "ZVKey_FailNext", &failNext_);
  Find(key, "ZVKey_Journal", &journal_);
  Find(key, "ZVKey_Calls", &calls_);
  Find(key, "ZVKey_TriesLeft", &triesLeft_);
  Find(decoder, "ZVCert_FailNext", &certFailNext_);
}

void EmuKeyControl::Reset() const { reset_(); }
void EmuKeyControl::FailNext(const char* function, int result) const { failNext_(function, result); }
void EmuKeyControl::CertFailNext(int result) const { certFailNext_(result); }
int EmuKeyControl::TriesLeft() const { return triesLeft_(); }

namespace {

std::string CopyJournal(int (*journal)(char*, int)) {
  const int length = journal(nullptr, 0);
  std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
  journal(text.data(), length + 1);
  return std::string(text.data(), static_cast<size_t>(length));
}

}  // namespace

std::string EmuKeyControl::Journal() const { return CopyJournal(journal_); }
std::string EmuKeyControl::Calls() const { return CopyJournal(calls_); }

}  // namespace zv::test
