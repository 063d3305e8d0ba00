// Record-text helpers of the emulated device: hex fields, names, amounts, dates.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zvemu {

std::string Hex(uint64_t value, int width);       // lower case, '0' in front to width
std::string HexUpper(uint64_t value, int width);
// The hex value of at most `count` characters from `pos`; characters past the text count as
// absent, a non-hex character ends the number.
uint64_t HexValue(const std::string& text, size_t pos, size_t count);
bool IsHexText(const std::string& text);
bool IsDigitText(const std::string& text);
std::string Cut(const std::string& text, size_t pos, size_t count);  // bounded substr

// GBK bytes as lower-case hex, padded with "20" or cut to `bytes`.
std::string NameHex(const std::string& text, size_t bytes);
// Hex of the bytes, one length byte ("%02X") in front; at most 255 bytes.
std::string LengthNameHex(const std::string& text);
// Decoded GBK bytes of a hex name field, cut at the first zero byte, spaces trimmed.
std::string HexName(const std::string& hex);

// Amount text with up to `decimals` fraction digits into an integer of the smallest unit;
// the sign is dropped, further digits are cut.
uint64_t AmountUnits(const std::string& text, int decimals);

std::vector<std::string> Split(const std::string& text, char separator);
std::string Trim(const std::string& text);

// Calendar helpers on yyyymmdd texts.
bool IsDateText(const std::string& yyyymmdd);
bool IsClockText(const std::string& yyyymmddhhmmss);
int DaysInMonth(int year, int month);

// Deterministic digits for tax-control codes: `count` decimal digits from the seed text.
std::string DigitsFrom(const std::string& seed, size_t count);
uint64_t Fnv64(const std::string& text, uint64_t basis = 1469598103934665603ULL);

}  // namespace zvemu
