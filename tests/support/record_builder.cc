/*
 * Turns bytes and numbers into the lowercase hex text that device records are made of.
 */
#include "support/record_builder.h"

namespace zv::test {

std::string HexOf(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : bytes) {
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0x0F]);
  }
  return hex;
}

std::string PaddedName(const std::string& text, size_t bytes) {
  std::string padded = text;
  // Also cuts a longer text down to `bytes`.
  padded.resize(bytes, ' ');
  return HexOf(padded);
}

std::string PrefixedName(const std::string& text) {
  // The prefix counts bytes, not hex digits: "AB" gives "024142".
  return HexNumber(text.size(), 2) + HexOf(text);
}

std::string HexNumber(uint64_t value, size_t width) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  // Runs at least once, so 0 still gives a digit.
  do {
    hex.insert(hex.begin(), kDigits[value & 0x0F]);
    value >>= 4;
  } while (value != 0);
  // The width is a minimum: 0x123 at width 2 stays "123".
  if (hex.size() < width) hex.insert(0, width - hex.size(), '0');
  return hex;
}

}  // namespace zv::test
