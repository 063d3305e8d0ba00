// Number texts as the callers' C run-time reads and writes them, done here so that neither the
// host's C library nor the locale the calling program has set can change a byte of a record or a
// response. The decimal conversions go through <charconv>, which is defined as locale-free and is
// the same code on Linux and in the 32-bit Windows build.
#include "util/text/crt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <type_traits>

namespace zv {
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

namespace {

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

const char* SkipSpace(const char* p) {
  while (IsCrtSpace(static_cast<unsigned char>(*p))) ++p;
  return p;
}

// Reads one optional sign; returns true for '-'.
bool ReadSign(const char*& p) {
  if (*p != '-' && *p != '+') return false;
  return *p++ == '-';
}

// atoi/_atoi64: digits up to the first non-digit, the magnitude held unsigned and capped one
// past the type's maximum so that every overflow lands on the limit of the sign read.
template <typename Int>
Int SaturatingAtoi(const char* text) {
  using Magnitude = typename std::make_unsigned<Int>::type;
  if (text == nullptr) return 0;
  const char* p = SkipSpace(text);
  const bool negative = ReadSign(p);
  const Magnitude max = static_cast<Magnitude>(std::numeric_limits<Int>::max());
  const Magnitude cap = max + 1;  // the magnitude of the type's minimum
  Magnitude magnitude = 0;
  for (; IsDecimalDigit(*p); ++p) {
    const Magnitude digit = static_cast<Magnitude>(*p - '0');
    magnitude = (magnitude > (cap - digit) / 10) ? cap : magnitude * 10 + digit;
  }
  if (negative) {
    if (magnitude >= cap) return std::numeric_limits<Int>::min();
    return static_cast<Int>(-static_cast<Int>(magnitude));
  }
  return magnitude > max ? std::numeric_limits<Int>::max() : static_cast<Int>(magnitude);
}

// Saturating add of one decimal digit to an exponent being read, so that an absurd exponent
// text cannot overflow: only the exponent's sign and size class matter to the caller.
int64_t AppendExponentDigit(int64_t value, char digit) {
  constexpr int64_t kLimit = int64_t{1} << 40;
  return value >= kLimit ? kLimit : value * 10 + (digit - '0');
}

// For a number text that <charconv> found outside the range of a double: whether it is too
// large (true) or too small (false). Only the sign of the order of magnitude is needed, since
// an out-of-range text is at least 10^308 or at most 10^-323.
bool IsOverflowingNumber(const char* p, bool hex) {
  auto is_digit = [hex](char c) { return hex ? HexDigitValue(c) >= 0 : IsDecimalDigit(c); };
  while (*p == '0') ++p;
  int64_t magnitude = 0;  // digits before the point, or minus the zeros after it
  for (; is_digit(*p); ++p) ++magnitude;
  if (*p == '.') {
    ++p;
    if (magnitude == 0) {
      for (; *p == '0'; ++p) --magnitude;
    }
    while (is_digit(*p)) ++p;
  }
  const char mark = hex ? 'p' : 'e';
  int64_t exponent = 0;
  if (*p == mark || *p == mark - ('a' - 'A')) {
    ++p;
    const bool negative = ReadSign(p);
    for (; IsDecimalDigit(*p); ++p) exponent = AppendExponentDigit(exponent, *p);
    if (negative) exponent = -exponent;
  }
  return (hex ? magnitude * 4 : magnitude) + exponent > 0;
}

bool StartsHexFloat(const char* p) {
  if (p[0] != '0' || (p[1] != 'x' && p[1] != 'X')) return false;
  if (HexDigitValue(p[2]) >= 0) return true;
  return p[2] == '.' && HexDigitValue(p[3]) >= 0;
}

// An atof text after its sign: decimal, hexadecimal with "0x", "inf"/"infinity"/"nan"/
// "nan(...)" in any case. A text with no number gives +0 whatever its sign, as atof does.
double ParseSignedDouble(const char* p, bool negative) {
  if (*p == '+' || *p == '-') return 0.0;  // a second sign: no number
  const bool hex = StartsHexFloat(p);
  const char* digits = hex ? p + 2 : p;
  const char* end = digits + std::strlen(digits);
  double value = 0.0;
  const auto format = hex ? std::chars_format::hex : std::chars_format::general;
  const std::from_chars_result result = std::from_chars(digits, end, value, format);
  if (result.ec == std::errc::result_out_of_range) {
    value = IsOverflowingNumber(digits, hex) ? HUGE_VAL : 0.0;
  } else if (result.ec != std::errc()) {
    return 0.0;
  }
  return negative ? -value : value;
}

thread_local uint32_t rand_state = 1;

}  // namespace

int32_t CrtAtoi(const char* text) { return SaturatingAtoi<int32_t>(text); }

int64_t CrtAtoi64(const char* text) { return SaturatingAtoi<int64_t>(text); }

int32_t CrtStrtol16(const char* text, const char** end) {
  if (end != nullptr) *end = text;
  if (text == nullptr) return 0;
  const char* p = SkipSpace(text);
  const bool negative = ReadSign(p);
  // "0x" is a prefix only when a hex digit follows; otherwise the '0' alone is the number.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigitValue(p[2]) >= 0) p += 2;
  constexpr uint64_t kCap = uint64_t{1} << 31;  // the magnitude of INT32_MIN
  uint64_t magnitude = 0;
  const char* first_digit = p;
  for (; HexDigitValue(*p) >= 0; ++p) {
    magnitude = std::min<uint64_t>(magnitude * 16 + static_cast<uint64_t>(HexDigitValue(*p)), kCap);
  }
  if (p == first_digit) return 0;  // no number: the end stays at the text's start
  if (end != nullptr) *end = p;
  if (negative) {
    return magnitude >= kCap ? std::numeric_limits<int32_t>::min()
                             : -static_cast<int32_t>(magnitude);
  }
  return magnitude >= kCap ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(magnitude);
}

double CrtAtof(const char* text) {
  if (text == nullptr) return 0.0;
  const char* p = SkipSpace(text);
  const bool negative = ReadSign(p);
  return ParseSignedDouble(p, negative);
}

std::string CrtFormatG(double value) {
  // to_chars with the general format and precision 6 is defined as printf "%g" in the "C"
  // locale, including "inf", "-inf", "nan" and "-nan".
  char buffer[64];
  const std::to_chars_result result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  if (result.ec != std::errc()) return std::string();
  return std::string(buffer, result.ptr);
}

bool EqualsIgnoringAsciiCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
  return *a == *b;
}

void WipeBytes(unsigned char* bytes, size_t count) {
  volatile unsigned char* p = bytes;
  while (count-- > 0) *p++ = 0;
}

void CrtSrand(uint32_t seed) { rand_state = seed; }

int CrtRand() {
  rand_state = rand_state * 214013u + 2531011u;
  return static_cast<int>((rand_state >> 16) & 0x7FFF);
}

}  // namespace zv
