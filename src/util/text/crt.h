// The C run-time's number and text semantics that callers of the device and the request texts rely on,
// independent of the host's C library and locale.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace zv {

// White space of every trim: 0x09-0x0D and 0x20 only.
inline bool IsCrtSpace(unsigned char c) { return c == 0x20 || (c >= 0x09 && c <= 0x0D); }

int32_t CrtAtoi(const char* text);    // atoi: saturates at INT32_MIN/INT32_MAX; null gives 0
int64_t CrtAtoi64(const char* text);  // _atoi64: saturates at INT64_MIN/INT64_MAX
// strtol(text, end, 16) with a 32-bit long: saturates at INT32_MIN/INT32_MAX.
int32_t CrtStrtol16(const char* text, const char** end = nullptr);
// The value of a hex digit of either case, -1 for any other character.
int HexDigitValue(char c);
double CrtAtof(const char* text);     // atof in the "C" locale, whatever the host's locale
std::string CrtFormatG(double value); // printf "%g" in the "C" locale

// A-Z folded to a-z and every other byte left as it is, whatever the locale: the case that
// business codes, invoice types, entity names and Windows file names do not depend on.
inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// _stricmp in the "C" locale: two NUL-terminated texts equal but for the case of ASCII letters.
bool EqualsIgnoringAsciiCase(const char* a, const char* b);

// memset_s: zero bytes that the compiler may not leave out though nothing reads them again, for
// key material before its memory is given back.
void WipeBytes(unsigned char* bytes, size_t count);

// The Microsoft rand/srand generator, one state per thread (1 until seeded).
void CrtSrand(uint32_t seed);
int CrtRand();

}  // namespace zv
