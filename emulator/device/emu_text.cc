#include "emu_text.h"

#include <cstdio>

namespace zvemu {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Padded(const char* digits, int width) {
  std::string text(digits);
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), '0');
  return text;
}

}  // namespace

std::string Hex(uint64_t value, int width) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%llx", static_cast<unsigned long long>(value));
  return Padded(digits, width);
}

std::string HexUpper(uint64_t value, int width) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%llX", static_cast<unsigned long long>(value));
  return Padded(digits, width);
}

uint64_t HexValue(const std::string& text, size_t pos, size_t count) {
  uint64_t value = 0;
  for (size_t i = pos; i < text.size() && i < pos + count; ++i) {
    int digit = HexDigit(text[i]);
    if (digit < 0) break;
    value = (value << 4) | static_cast<uint64_t>(digit);
  }
  return value;
}

bool IsHexText(const std::string& text) {
  for (char c : text)
    if (HexDigit(c) < 0) return false;
  return true;
}

bool IsDigitText(const std::string& text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string Cut(const std::string& text, size_t pos, size_t count) {
  if (pos >= text.size()) return std::string();
  return text.substr(pos, count);
}

std::string NameHex(const std::string& text, size_t bytes) {
  std::string hex;
  for (size_t i = 0; i < bytes; ++i) {
    unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : 0x20;
    hex += Hex(c, 2);
  }
  return hex;
}

std::string LengthNameHex(const std::string& text) {
  std::string name = text.substr(0, 255);
  return HexUpper(name.size(), 2) + NameHex(name, name.size());
}

std::string HexName(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    char c = static_cast<char>(HexValue(hex, i, 2));
    if (c == 0) break;
    bytes += c;
  }
  return Trim(bytes);
}

uint64_t AmountUnits(const std::string& text, int decimals) {
  uint64_t units = 0;
  int fraction = -1;
  for (char c : Trim(text)) {
    if (c == '-' || c == '+') continue;
    if (c == '.') {
      if (fraction >= 0) break;
      fraction = 0;
      continue;
    }
    if (c < '0' || c > '9') break;
    if (fraction >= decimals) continue;
    units = units * 10 + static_cast<uint64_t>(c - '0');
    if (fraction >= 0) ++fraction;
  }
  for (int i = fraction < 0 ? 0 : fraction; i < decimals; ++i) units *= 10;
  return units;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == separator)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  for (auto& part : parts) part = Trim(part);
  return parts;
}

std::string Trim(const std::string& text) {
  auto space = [](char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); };
  size_t begin = 0, end = text.size();
  while (begin < end && space(text[begin])) ++begin;
  while (end > begin && space(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool IsDateText(const std::string& date) {
  if (date.size() != 8 || !IsDigitText(date)) return false;
  int year = std::stoi(date.substr(0, 4)), month = std::stoi(date.substr(4, 2));
  int day = std::stoi(date.substr(6, 2));
  return day >= 1 && day <= DaysInMonth(year, month);
}

bool IsClockText(const std::string& clock) {
  if (clock.size() != 14 || !IsDateText(clock.substr(0, 8)) || !IsDigitText(clock)) return false;
  return std::stoi(clock.substr(8, 2)) < 24 && std::stoi(clock.substr(10, 2)) < 60 &&
         std::stoi(clock.substr(12, 2)) < 60;
}

uint64_t Fnv64(const std::string& text, uint64_t basis) {
  uint64_t hash = basis;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  return hash;
}

std::string DigitsFrom(const std::string& seed, size_t count) {
  std::string digits;
  uint64_t hash = Fnv64(seed);
  while (digits.size() < count) {
    hash = Fnv64(seed, hash);
    char block[24];
    std::snprintf(block, sizeof block, "%019llu", static_cast<unsigned long long>(hash % 10000000000000000000ULL));
    digits += block;
  }
  return digits.substr(0, count);
}

}  // namespace zvemu
