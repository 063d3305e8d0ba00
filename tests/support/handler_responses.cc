/*
 * Builds handler requests and expected failure texts, and reads or writes the emulated device
 * directly, past the product. The direct helpers share one path: OpenSession opens the device,
 * checks the PIN and selects a type if asked, then one device call follows and the session is
 * closed.
 */
#include "support/handler_responses.h"

#include <cstdio>
#include <vector>

namespace zvtest {

namespace {
const char kHead[] = "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n";
const char kPin[] = "88888888";

// Opens a session with the default PIN (and selects `type` when not 0).
bool OpenSession(EmuDeviceApi& emu, int type) {
  std::vector<char> buffer(8192, '\0');
  // The device functions take a non-const char*, so the constant is copied into writable memory.
  std::string pin = kPin;
  if (emu.OpenApp(1, buffer.data()) != 0 || emu.CheckPIN(&pin[0]) != 0) return false;
  return type == 0 || emu.SelectInvoType(static_cast<unsigned char>(type), buffer.data()) == 0;
}
}  // namespace

std::string HandlerRequest(const std::string& code, const std::string& fields) {
  return std::string(kHead) + "<business id=\"" + code + "\"><body><input>" + fields + "</input></body></business>";
}

std::string HandlerFailure(const std::string& code, const std::string& comment, const std::string& returncode,
                           const std::string& message) {
  return HandlerResponse(code, comment, FailureTail(returncode, message));
}

std::string CommonFields(const std::string& fplxdm) {
  std::string fields =
      "<nsrsbh>91110108MA01ZV0X9K</nsrsbh><sksbbh>661234567890</sksbbh><sksbkl>88888888</sksbkl>";
  if (!fplxdm.empty()) fields += "<fplxdm>" + fplxdm + "</fplxdm>";
  return fields;
}

std::string ReadDeviceItem(EmuDeviceApi& emu, int item, int type) {
  std::vector<char> buffer(8192, '\0');
  const bool ok = OpenSession(emu, type) &&
                  emu.ReadManageData(static_cast<unsigned char>(item), buffer.data()) == 0;
  // Runs also after a refused PIN or a failed read, so no session is left open for the product's
  // next request.
  emu.CloseApp();
  return ok ? std::string(buffer.data()) : std::string();
}

std::string ReadDeviceSections(EmuDeviceApi& emu, int type) {
  std::vector<char> buffer(8192, '\0');
  const bool ok = OpenSession(emu, type) && emu.QueryInvoSection(2, buffer.data()) == 0;
  emu.CloseApp();
  return ok ? std::string(buffer.data()) : std::string();
}

bool WriteDeviceItem(EmuDeviceApi& emu, const std::string& record) {
  std::string data = record;
  const bool ok = OpenSession(emu, 0) && emu.WriteManageData(2, &data[0]) == 0;
  emu.CloseApp();
  return ok;
}

std::string PaddedNameHex(const std::string& text, size_t bytes) {
  std::string hex;
  char pair[3];
  for (size_t i = 0; i < bytes; ++i) {
    // The cast keeps bytes from 0x80 up from being sign-extended, which would print FFFFFFB1 for
    // B1 and be cut to "FF". Text beyond `bytes` is dropped; "AB" padded to 3 gives "414220".
    std::snprintf(pair, sizeof pair, "%02X", i < text.size() ? static_cast<unsigned char>(text[i]) : 0x20);
    hex += pair;
  }
  return hex;
}

}  // namespace zvtest
