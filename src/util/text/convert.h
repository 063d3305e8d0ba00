// Conversions between device record text (hex digits, big-endian numbers, fixed-width and
// length-prefixed GBK names) and the decimal and plain texts of requests and responses.
// Stateless; none of them fails. Hex inputs are NUL-terminated (a null pointer reads as empty)
// and are never read beyond their NUL.
#pragma once
#include <cstdint>
#include <string>

namespace zv {

// Trimming and cutting
void TrimLeft(std::string& text);
void TrimRight(std::string& text);
void Trim(std::string& text);
std::string MidTrimmed(const char* text, int start, int count);
std::string Number12To10(std::string text);
std::string Number10To12(std::string text);

// Hex text to numbers and text
uint64_t BytesToUInt64(const unsigned char* bytes, int count);
uint64_t HexToUInt64(const char* hex, int count);
std::string HexToDecText(const char* hex, int count);
std::string HexToText(const char* hex, int count);
// HexToText into text, whose memory is reused.
void HexToTextInto(const char* hex, int count, std::string& text);
std::string HexToAmount(const char* hex, int decimals, int count);
std::string HexPairsToDec3(const char* hex);
void HexToBytes(const char* hex, int* count, std::string* bytes);
std::string BytesToHex(const unsigned char* bytes, size_t length);

// Numbers and text to hex text
std::string DecToHexText(const char* decimal, int width);
std::string AmountToHex(std::string amount, int decimals, int width);
std::string TextToHex(const std::string& text, int width);
std::string TextToHexPadded(std::string text, int byteWidth);
// A text longer than one length byte can announce (255) is cut there, never inside a GBK character.
std::string TextToHexWithLength(std::string text);

// Checks and formatting
bool IsDigits(const char* text, int length);
bool IsZeroText(std::string& text);
std::string FormatDecimals(std::string number, int decimals);
std::string RoundLastDigit(std::string decimal);
// Any length is accepted: every complete group of eight bytes is folded.
std::string MakeCheckCode(std::string hex);

}  // namespace zv
