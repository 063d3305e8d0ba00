// Conversions between device record text and request/response text. Every reader here stops at
// the NUL of the text it is given (or at the count, whichever comes first), so a short or
// truncated device record can never make one of them read beyond it.
#include "util/text/convert.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "util/text/crt.h"

namespace zv {
namespace {

constexpr char kLowerHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";

// A record length byte holds at most this many bytes of text.
constexpr size_t kMaxLengthPrefixed = 255;
// Amount texts get their implied decimals from a run of this many zeros.
constexpr int kMaxAmountDecimals = 12;
constexpr size_t kCheckCodeDigits = 20;

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The value of each byte as a hex digit; a byte that is no hex digit reads as 0. A table,
// because record readers call this for every character of every record.
struct NibbleTable {
  unsigned char value[256] = {};
  constexpr NibbleTable() {
    for (int c = '0'; c <= '9'; ++c) value[c] = static_cast<unsigned char>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) value[c] = static_cast<unsigned char>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c) value[c] = static_cast<unsigned char>(c - 'A' + 10);
  }
};
constexpr NibbleTable kNibbles;

unsigned Nibble(char c) { return kNibbles.value[static_cast<unsigned char>(c)]; }

// The number of characters of text available to a reader asked for count of them.
size_t BoundedLength(const char* text, int count) {
  if (text == nullptr || count <= 0) return 0;
  return strnlen(text, static_cast<size_t>(count));
}

size_t TextLength(const char* text) { return text == nullptr ? 0 : std::strlen(text); }

void AppendHexByte(std::string& out, unsigned char byte, const char* digits) {
  out.push_back(digits[byte >> 4]);
  out.push_back(digits[byte & 0x0F]);
}

std::string UInt64ToDecText(uint64_t value) {
  char digits[20];
  char* first = digits + sizeof digits;
  do {
    *--first = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return std::string(first, digits + sizeof digits);
}

std::string UInt64ToLowerHex(uint64_t value) {
  char digits[16];
  char* first = digits + sizeof digits;
  do {
    *--first = kLowerHex[value & 0x0F];
    value >>= 4;
  } while (value != 0);
  return std::string(first, digits + sizeof digits);
}

void PadLeft(std::string& text, size_t width, char fill) {
  if (text.size() < width) text.insert(0, width - text.size(), fill);
}

bool IsAllSpace(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return IsCrtSpace(static_cast<unsigned char>(c)); });
}

// The longest prefix of at most limit bytes that does not split a double-byte GBK character.
size_t GbkPrefixLength(const std::string& text, size_t limit) {
  size_t length = 0;
  while (length < text.size()) {
    const bool lead = static_cast<unsigned char>(text[length]) >= 0x81 && length + 1 < text.size();
    const size_t step = lead ? 2 : 1;
    if (length + step > limit) break;
    length += step;
  }
  return length;
}

// The check code reads every non-digit of the tax control code by its low four bits.
void MapToCheckDigits(std::string& text) {
  for (char& c : text) {
    if (!IsDecimalDigit(c)) c = kLowerHex[static_cast<unsigned char>(c) & 0x0F];
  }
}

// XOR of all complete groups of eight bytes into the first eight; fewer than two groups stay
// as they are (zero bytes where fewer than eight were given).
void FoldCheckBytes(const std::string& bytes, unsigned char folded[8]) {
  std::fill(folded, folded + 8, static_cast<unsigned char>(0));
  const size_t n = bytes.size();
  if (n < 16) {
    for (size_t i = 0; i < std::min<size_t>(n, 8); ++i) folded[i] = static_cast<unsigned char>(bytes[i]);
    return;
  }
  const size_t groups = n / 8;
  for (size_t g = 0; g < groups; ++g) {
    for (size_t i = 0; i < 8; ++i) folded[i] ^= static_cast<unsigned char>(bytes[g * 8 + i]);
  }
}

}  // namespace

// ---- Trimming and cutting

void TrimLeft(std::string& text) {
  size_t first = 0;
  while (first < text.size() && IsCrtSpace(static_cast<unsigned char>(text[first]))) ++first;
  text.erase(0, first);
}

void TrimRight(std::string& text) {
  size_t end = text.size();
  while (end > 0 && IsCrtSpace(static_cast<unsigned char>(text[end - 1]))) --end;
  text.resize(end);
}

void Trim(std::string& text) {
  TrimLeft(text);
  TrimRight(text);
}

std::string MidTrimmed(const char* text, int start, int count) {
  const size_t length = TextLength(text);
  if (length == 0 || start < 0 || static_cast<size_t>(start) > length) return std::string();
  const size_t rest = length - static_cast<size_t>(start);
  const size_t take = count < 0 ? rest : std::min(rest, static_cast<size_t>(count));
  std::string result(text + start, take);
  TrimRight(result);
  return result;
}

std::string Number12To10(std::string text) {
  if (text.size() == 12 && text[0] == '0' && text[1] == '0') text.erase(0, 2);
  return text;
}

std::string Number10To12(std::string text) {
  if (text.size() == 10) text.insert(0, "00");
  return text;
}

// ---- Hex text to numbers and text

uint64_t BytesToUInt64(const unsigned char* bytes, int count) {
  if (bytes == nullptr || count <= 0) return 0;
  const size_t byte_count = static_cast<size_t>(count) / 2 + static_cast<size_t>(count) % 2;
  uint64_t value = 0;
  for (size_t i = 0; i < byte_count; ++i) value = value << 8 | bytes[i];
  return value;
}

// Digit by digit, so that an odd count still reads as the number its characters spell.
uint64_t HexToUInt64(const char* hex, int count) {
  const size_t length = BoundedLength(hex, count);
  uint64_t value = 0;
  for (size_t i = 0; i < length; ++i) value = value << 4 | Nibble(hex[i]);
  return value;
}

std::string HexToDecText(const char* hex, int count) {
  return UInt64ToDecText(HexToUInt64(hex, count));
}

std::string HexToText(const char* hex, int count) {
  std::string text;
  HexToTextInto(hex, count, text);
  return text;
}

void HexToTextInto(const char* hex, int count, std::string& text) {
  const size_t length = BoundedLength(hex, count);
  text.resize(length / 2);
  size_t kept = 0;
  for (size_t pos = 0; pos + 1 < length; pos += 2) {
    const char byte = static_cast<char>(Nibble(hex[pos]) << 4 | Nibble(hex[pos + 1]));
    if (byte == '\0') break;  // fixed-width names end at their first zero byte
    text[kept++] = byte;
  }
  text.resize(kept);
  // Only plain spaces pad a name in front; the tail may carry any white space.
  text.erase(0, text.find_first_not_of(' '));
  TrimRight(text);
}

std::string HexToAmount(const char* hex, int decimals, int count) {
  if (count <= 0) count = static_cast<int>(std::min<size_t>(TextLength(hex), INT_MAX));
  std::string digits = HexToDecText(hex, count);
  if (decimals <= 0) return digits;
  const size_t fraction = static_cast<size_t>(decimals);
  PadLeft(digits, fraction + 1, '0');
  digits.insert(digits.size() - fraction, 1, '.');
  return digits;
}

std::string HexPairsToDec3(const char* hex) {
  const size_t length = TextLength(hex);
  std::string text;
  for (size_t pos = 0; pos < length; pos += 2) {
    const unsigned value =
        pos + 1 < length ? Nibble(hex[pos]) << 4 | Nibble(hex[pos + 1]) : Nibble(hex[pos]);
    text.push_back(static_cast<char>('0' + value / 100));
    text.push_back(static_cast<char>('0' + value / 10 % 10));
    text.push_back(static_cast<char>('0' + value % 10));
  }
  return text;
}

void HexToBytes(const char* hex, int* count, std::string* bytes) {
  const size_t length = TextLength(hex);
  std::string decoded;
  if (length % 2 == 0) {
    decoded.reserve(length / 2);
    for (size_t pos = 0; pos < length; pos += 2) {
      decoded.push_back(static_cast<char>(Nibble(hex[pos]) << 4 | Nibble(hex[pos + 1])));
    }
  }
  if (count != nullptr) *count = static_cast<int>(std::min<size_t>(decoded.size(), INT_MAX));
  if (bytes != nullptr) bytes->swap(decoded);
}

std::string BytesToHex(const unsigned char* bytes, size_t length) {
  std::string hex;
  if (bytes == nullptr) return hex;
  hex.reserve(2 * length);
  for (size_t i = 0; i < length; ++i) AppendHexByte(hex, bytes[i], kUpperHex);
  return hex;
}

// ---- Numbers and text to hex text

// A negative value is written as its 64-bit two's complement, as "%llx" does.
std::string DecToHexText(const char* decimal, int width) {
  std::string hex = UInt64ToLowerHex(static_cast<uint64_t>(CrtAtoi64(decimal)));
  if (width > 0) PadLeft(hex, static_cast<size_t>(width), '0');
  return hex;
}

// The amount fields carry no sign and a fixed number of implied decimals; extra fraction digits
// are cut, not rounded, because the device record must match the amount the caller signed.
std::string AmountToHex(std::string amount, int decimals, int width) {
  Trim(amount);
  if (!amount.empty() && amount[0] == '-') amount.erase(0, 1);
  const size_t fraction = static_cast<size_t>(std::clamp(decimals, 0, kMaxAmountDecimals));
  const size_t dot = amount.find('.');
  if (dot == std::string::npos) {
    amount.append(fraction, '0');
  } else {
    const size_t given = amount.size() - dot - 1;
    if (given < fraction) amount.append(fraction - given, '0');
    if (given > fraction) amount.resize(dot + 1 + fraction);
    amount.erase(dot, 1);
  }
  return DecToHexText(amount.c_str(), width);
}

std::string TextToHex(const std::string& text, int width) {
  if (width < 0 || width % 2 != 0) return std::string();
  const size_t byte_width = static_cast<size_t>(width) / 2;
  const size_t used = std::min(text.size(), byte_width);
  std::string hex;
  hex.reserve(static_cast<size_t>(width));
  for (size_t i = 0; i < used; ++i) AppendHexByte(hex, static_cast<unsigned char>(text[i]), kLowerHex);
  for (size_t i = used; i < byte_width; ++i) hex.append("20");
  return hex;
}

std::string TextToHexPadded(std::string text, int byteWidth) {
  if (byteWidth < 0 || byteWidth > INT_MAX / 2) return std::string();
  return TextToHex(text, byteWidth * 2);
}

// The length is one byte in the record; a longer text is cut to what that byte can announce,
// at a character boundary, so the record stays readable.
std::string TextToHexWithLength(std::string text) {
  if (text.size() > kMaxLengthPrefixed) text.resize(GbkPrefixLength(text, kMaxLengthPrefixed));
  std::string hex;
  hex.reserve(2 + 2 * text.size());
  AppendHexByte(hex, static_cast<unsigned char>(text.size()), kUpperHex);
  for (char c : text) AppendHexByte(hex, static_cast<unsigned char>(c), kLowerHex);
  return hex;
}

// ---- Checks and formatting

bool IsDigits(const char* text, int length) {
  if (text == nullptr) text = "";
  if (*text == '-') ++text;
  if (length < 0) return false;
  for (int i = 0; i < length; ++i) {
    if (!IsDecimalDigit(text[i])) return false;  // the NUL is no digit: never read past it
  }
  return text[length] == '\0';
}

bool IsZeroText(std::string& text) {
  Trim(text);
  const bool zero = text.find_first_not_of("-0.") == std::string::npos;
  if (zero && !text.empty() && text[0] == '-') text.erase(0, 1);
  return zero;
}

std::string FormatDecimals(std::string number, int decimals) {
  if (IsAllSpace(number)) number = "0";
  if (decimals < 0) return std::string();
  if (number[0] == '.') number.insert(0, 1, '0');
  const size_t dot = number.find('.');
  if (decimals == 0) return dot == std::string::npos ? number : number.substr(0, dot);
  const size_t wanted = static_cast<size_t>(decimals);
  if (dot == std::string::npos) return number + '.' + std::string(wanted, '0');
  const size_t given = number.size() - dot - 1;
  if (given <= wanted) return number.append(wanted - given, '0');
  // Sign texts with 8 decimals carry unit prices and quantities, rounded half up; every other
  // width keeps the longer fraction as the request gave it.
  if (decimals != 8) return number;
  number.resize(dot + 1 + wanted + 1);
  return RoundLastDigit(number);
}

std::string RoundLastDigit(std::string decimal) {
  if (decimal.empty()) return decimal;
  const unsigned char dropped = static_cast<unsigned char>(decimal.back());
  decimal.pop_back();
  if (dropped <= '4') return decimal;
  for (size_t i = decimal.size(); i-- > 0;) {
    const char c = decimal[i];
    if (c == '.') continue;
    if (c == '9') {
      decimal[i] = '0';
      continue;
    }
    if (IsDecimalDigit(c)) {
      ++decimal[i];
      return decimal;
    }
    // A sign (or anything else) ends the digits: the carry becomes a new leading digit.
    decimal.insert(i + 1, 1, '1');
    return decimal;
  }
  decimal.insert(0, 1, '1');
  return decimal;
}

// The check code of ordinary and electronic VAT invoices, from the 112-character tax control
// code. Codes of any length fold all their complete groups of eight bytes, without a fixed
// buffer, so a long input costs time in proportion to its length and nothing else.
std::string MakeCheckCode(std::string hex) {
  constexpr size_t kHead = 2;
  constexpr size_t kTail = 14;
  if (hex.size() < kHead + kTail) return std::string();
  std::string digits = hex.substr(kHead, hex.size() - kHead - kTail);
  MapToCheckDigits(digits);
  std::string bytes;
  HexToBytes(digits.c_str(), nullptr, &bytes);
  unsigned char folded[8];
  FoldCheckBytes(bytes, folded);
  std::string code = UInt64ToDecText(BytesToUInt64(folded, 16));
  PadLeft(code, kCheckCodeDigits, '0');
  return code;
}

}  // namespace zv
