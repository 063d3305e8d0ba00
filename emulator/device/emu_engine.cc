#include "emu_engine.h"

#include <random>

#include "emu_text.h"

namespace zvemu {

namespace {

// Status words of the device (their texts are the product's device message table).
constexpr uint16_t kIllegalCommand = 0x2000;
constexpr uint16_t kOverCapacity = 0x2100;
constexpr uint16_t kBadParameter = 0x2400;
constexpr uint16_t kBadLength = 0x2401;
constexpr uint16_t kBadDate = 0x2403;
constexpr uint16_t kMismatch = 0x2404;
constexpr uint16_t kTypeMismatch = 0x2405;
constexpr uint16_t kNoRight = 0xC000;
constexpr uint16_t kNoApplication = 0xC005;
constexpr uint16_t kNotFound = 0xD106;
constexpr uint16_t kPinLocked = 0xD10B;
constexpr uint16_t kNoSuchType = 0xD110;
constexpr uint16_t kNoApplicationType = 0xD114;
constexpr uint16_t kNoTypeSelected = 0xD117;
constexpr uint16_t kSectionExists = 0xD119;
constexpr uint16_t kStockSign = 0xD134;
constexpr uint16_t kStockSerial = 0xD13A;
constexpr uint16_t kStockCodeTwice = 0xD13B;
constexpr uint16_t kPinTriesLeftBase = 0xD1C0;

bool IsEvenHex(const std::string& text) { return text.size() % 2 == 0 && IsHexText(text); }

std::string WithHeader(const std::string& head, const std::string& body) {
  return head + Hex(body.size() / 2, 4) + body;
}

}  // namespace

Engine::Engine() = default;

int Engine::Refuse(uint16_t status) {
  last_status_ = status;
  return -1;
}

void Engine::Reset(const DeviceState& state) {
  state_ = state;
  IndexRecords();
  open_ = pin_ok_ = false;
  selected_ = 0;
  last_status_ = 0;
  Changed();
}

bool Engine::SetClock(const std::string& clock) {
  if (!IsClockText(clock)) return false;
  state_.clock = clock;
  Changed();
  return true;
}

void Engine::SetPin(const std::string& pin) {
  state_.pin = pin;
  state_.pin_tries_left = state_.pin_tries_max;
  Changed();
}

int Engine::RequireOpen() { return open_ ? 0 : Refuse(kNoApplication); }

int Engine::RequirePin() {
  if (int r = RequireOpen()) return r;
  return pin_ok_ ? 0 : Refuse(kNoRight);
}

int Engine::RequireType() {
  if (int r = RequirePin()) return r;
  return selected_ != 0 && FindType(state_, selected_) ? 0 : Refuse(kNoTypeSelected);
}

InvoiceTypeState& Engine::Selected() { return *FindType(state_, selected_); }

int Engine::OpenApp(unsigned app, std::string* out) {
  if (app != 1) return Refuse(kNoApplicationType);
  open_ = true;
  pin_ok_ = false;
  selected_ = 0;
  *out = state_.sksbbh + state_.bbh.substr(0, 14);
  return 0;
}

int Engine::CloseApp() {
  open_ = pin_ok_ = false;
  selected_ = 0;
  return 0;
}

// A wrong PIN costs one try; none left locks the PIN until a right one is set from outside.
int Engine::VerifyPin(const std::string& pin) {
  if (state_.pin_tries_left <= 0) return Refuse(kPinLocked);
  if (pin == state_.pin) {
    if (state_.pin_tries_left != state_.pin_tries_max) Changed();
    state_.pin_tries_left = state_.pin_tries_max;
    return 0;
  }
  --state_.pin_tries_left;
  Changed();
  if (state_.pin_tries_left == 0) return Refuse(kPinLocked);
  return Refuse(static_cast<uint16_t>(kPinTriesLeftBase + state_.pin_tries_left));
}

int Engine::CheckPin(const std::string& pin) {
  if (int r = RequireOpen()) return r;
  pin_ok_ = false;
  if (int r = VerifyPin(pin)) return r;
  pin_ok_ = true;
  return 0;
}

int Engine::ModifyPin(const std::string& old_pin, const std::string& new_pin) {
  if (int r = RequireOpen()) return r;
  if (int r = VerifyPin(old_pin)) return r;
  if (new_pin.empty() || new_pin.size() > 8) return Refuse(kBadParameter);
  state_.pin = new_pin;
  Changed();
  return 0;
}

int Engine::GetClock(std::string* out) {
  if (int r = RequireOpen()) return r;
  *out = state_.clock;
  return 0;
}

// The clock ciphertext of this device is the new clock itself.
int Engine::WriteClock(unsigned kind, const std::string& szmw) {
  if (kind != 2) return Refuse(kBadParameter);
  if (!SetClock(szmw)) return Refuse(kBadDate);
  return 0;
}

int Engine::ReadManageData(unsigned item, std::string* out) {
  if (int r = RequirePin()) return r;
  switch (item) {
    case 1: *out = state_.item1; return 0;
    case 2: *out = state_.item2; return 0;
    case 3: *out = state_.item3; return 0;
    case 20:
      if (state_.item20.empty()) return Refuse(kNotFound);
      *out = state_.item20;
      return 0;
    case 17: case 18: case 19:
      if (int r = RequireType()) return r;
      *out = item == 17 ? Selected().item17 : item == 18 ? Selected().item18 : Selected().item19;
      return 0;
    default:
      return Refuse(kBadParameter);
  }
}

int Engine::WriteManageData(unsigned kind, const std::string& data) {
  if (int r = RequirePin()) return r;
  if (kind != 2) return Refuse(kBadParameter);
  if (data.size() < 6 || !IsEvenHex(data)) return Refuse(kBadLength);
  unsigned item = static_cast<unsigned>(HexValue(data, 0, 2));
  if (item >= 0x11 && item <= 0x13) {
    if (int r = RequireType()) return r;
    if (HexValue(data, 2, 2) != static_cast<uint64_t>(selected_)) return Refuse(kTypeMismatch);
    std::string& target = item == 0x11 ? Selected().item17 : item == 0x12 ? Selected().item18
                                                                          : Selected().item19;
    target = data;
  } else if (item == 0x01) {
    // The registration record names the device; one for another device is refused.
    if (Cut(data, 6, 12) != state_.sksbbh) return Refuse(kMismatch);
    state_.item1 = data;
  } else if (item == 0x02) {
    state_.item2 = data;
  } else if (item == 0x03) {
    state_.item3 = data;
  } else if (item == 0x14) {
    state_.item20 = data;
  } else {
    return Refuse(kBadParameter);
  }
  Changed();
  return 0;
}

int Engine::SendManageData(unsigned kind, const std::string& data) {
  if (int r = RequirePin()) return r;
  if (kind != 2) return Refuse(kBadParameter);
  if (data.size() < 10 || !IsEvenHex(data)) return Refuse(kBadLength);
  int code = static_cast<int>(HexValue(data, 0, 2));
  InvoiceTypeState* type = FindType(state_, code);
  if (!type) return Refuse(kNoSuchType);
  std::string item17 = data.substr(2);
  if (HexValue(item17, 0, 2) != 0x11 || HexValue(item17, 2, 2) != static_cast<uint64_t>(code))
    return Refuse(kMismatch);
  type->item17 = item17;
  state_.declare[2] = state_.clock;
  Changed();
  return 0;
}

int Engine::QueryInvoType(std::string* out) {
  if (int r = RequirePin()) return r;
  *out = Hex(state_.types.size(), 2);
  for (const auto& type : state_.types) *out += Hex(type.code, 2);
  return 0;
}

int Engine::SelectInvoType(unsigned type, std::string* out) {
  if (int r = RequirePin()) return r;
  if (!FindType(state_, static_cast<int>(type))) return Refuse(kNoSuchType);
  selected_ = static_cast<int>(type);
  // Characters 14-15 and 22-23 give the byte counts of invoice code and number.
  *out = Hex(type, 2) + state_.sksbbh + Hex(kCodeDigits / 2, 2) + "00" + "0000" +
         Hex(kNumberDigits / 2, 2) + "00";
  return 0;
}

int Engine::ReadLastDeclareDate(unsigned item, std::string* out) {
  if (int r = RequirePin()) return r;
  if (item > 2) return Refuse(kBadParameter);
  *out = state_.declare[item];
  return 0;
}

// The stock record from character 6 on: a 32-byte serial, then 66-character entries of a 24-byte
// goods code, a sign byte and a 16-digit quantity.
int Engine::UpdateStockInfo(unsigned kind, const std::string& data) {
  if (int r = RequirePin()) return r;
  if (kind != 2) return Refuse(kBadParameter);
  if (data.size() < 64 || (data.size() - 64) % 66 != 0 || !IsHexText(data)) return Refuse(kBadLength);
  if (Cut(data, 0, 64) == Cut(state_.item3, 6, 64)) return Refuse(kStockSerial);
  for (size_t p = 64; p < data.size(); p += 66) {
    uint64_t sign = HexValue(data, p + 48, 2);
    if (sign > 1) return Refuse(kStockSign);
    for (size_t q = 64; q < p; q += 66)
      if (data.compare(q, 48, data, p, 48) == 0) return Refuse(kStockCodeTwice);
  }
  state_.item3 = WithHeader("03", data);
  Changed();
  return 0;
}

// A command of the device number, "FF", a slot byte and 8 characters addresses a slot.
std::string Engine::SlotOf(const std::string& command) const {
  if (command.size() < 24 || command.compare(0, 12, state_.sksbbh) != 0) return std::string();
  std::string kind = command.substr(12, 2);
  if (kind != "FF" && kind != "ff") return std::string();
  std::string slot = command.substr(14, 2);
  return IsHexText(slot) ? Hex(HexValue(slot, 0, 2), 2) : std::string();
}

int Engine::ReadCommonData(const std::string& command, std::string* out) {
  if (int r = RequirePin()) return r;
  std::string slot = command.empty() ? "00" : SlotOf(command);
  if (slot.empty()) return Refuse(kIllegalCommand);
  auto found = state_.common.find(slot);
  *out = found == state_.common.end() ? std::string() : found->second;
  return 0;
}

int Engine::WriteCommonData(const std::string& text) {
  if (int r = RequirePin()) return r;
  std::string slot = SlotOf(text);
  std::string data = slot.empty() ? text : text.substr(24);
  if (slot.empty()) slot = "00";
  if (data.size() > kBufferLimit) return Refuse(kOverCapacity);
  state_.common[slot] = data;
  Changed();
  return 0;
}

int Engine::GetRand(unsigned bytes, std::string* out) {
  if (int r = RequireOpen()) return r;
  if (bytes == 0) return Refuse(kBadParameter);
  std::random_device source;
  out->clear();
  for (unsigned i = 0; i < bytes; ++i) *out += Hex(source() & 0xFF, 2);
  return 0;
}

int Engine::GenerateInsideAuth(const std::string& server_rand, std::string* out) {
  if (int r = RequirePin()) return r;
  if (server_rand.empty() || !IsEvenHex(server_rand)) return Refuse(kBadLength);
  uint64_t first = Fnv64(state_.key + server_rand);
  *out = Hex(first, 16) + Hex(Fnv64(server_rand, first), 16);
  return 0;
}

int Engine::CheckSecureText(const std::string& text, bool may_be_empty) {
  if (int r = RequirePin()) return r;
  if (text.empty()) return may_be_empty ? 0 : Refuse(kBadLength);
  return IsEvenHex(text) ? 0 : Refuse(kBadLength);
}

// A stand-in for the device's block cipher: a key stream from the device key, so that the
// same call with mode 1 restores what mode 0 produced. Not a protection of anything.
int Engine::DataEnDecrypt(unsigned mode, const unsigned char* in, unsigned long length,
                          unsigned char* out) {
  if (int r = RequireOpen()) return r;
  if (mode > 1) return Refuse(kBadParameter);
  if (length == 0 || length > 256) return Refuse(kBadLength);
  uint64_t stream = Fnv64(state_.key + state_.sksbbh);
  for (unsigned long i = 0; i < length; ++i) {
    if (i % 8 == 0) stream = Fnv64(std::to_string(i), stream);
    out[i] = static_cast<unsigned char>(in[i] ^ (stream >> (8 * (i % 8))));
  }
  return 0;
}

int Engine::QueryInvoSection(unsigned kind, std::string* out) {
  if (int r = RequireType()) return r;
  if (kind != 2) return Refuse(kBadParameter);
  const InvoiceTypeState& type = Selected();
  std::string current_code(kCodeDigits, '0'), current_number(kNumberDigits, '0');
  uint64_t remaining = 0;
  std::string records;
  for (const auto& section : type.sections) {
    uint64_t left = section.fpfs - UseOf(section).used;
    if (left > 0 && remaining == 0) {
      current_code = section.fpdm;
      current_number = Cut(SectionRecord(section), kCodeDigits, kNumberDigits);
    }
    remaining += left;
    records += SectionRecord(section);
  }
  *out = current_code + current_number + Hex(remaining, 8) + Hex(type.sections.size(), 8) + records;
  if (out->size() > kBufferLimit) return Refuse(kOverCapacity);
  return 0;
}

int Engine::WriteInvoSection(unsigned kind, const std::string& data) {
  if (int r = RequireType()) return r;
  if (kind != 2) return Refuse(kBadParameter);
  if (data.size() != kCodeDigits + kNumberDigits + 56 || !IsHexText(data)) return Refuse(kBadLength);
  Section section;
  section.fpdm = data.substr(0, kCodeDigits);
  section.qshm = data.substr(kCodeDigits, kNumberDigits);
  section.fpfs = static_cast<uint32_t>(HexValue(data, kCodeDigits + kNumberDigits, 8));
  section.lgrq = data.substr(kCodeDigits + kNumberDigits + 8, 8);
  section.lgry = HexName(data.substr(kCodeDigits + kNumberDigits + 16));
  if (!IsDigitText(section.fpdm) || !IsDigitText(section.qshm) || section.fpfs == 0)
    return Refuse(kBadParameter);
  if (!IsDateText(section.lgrq)) return Refuse(kBadDate);
  uint64_t first = std::stoull(section.qshm), last = first + section.fpfs - 1;
  if (last > 99999999ULL) return Refuse(kBadParameter);
  for (const auto& other : Selected().sections) {
    uint64_t other_first = std::stoull(other.qshm), other_last = other_first + other.fpfs - 1;
    if (other.fpdm == section.fpdm && first <= other_last && other_first <= last)
      return Refuse(kSectionExists);
  }
  Selected().sections.push_back(section);
  Changed();
  return 0;
}

}  // namespace zvemu
