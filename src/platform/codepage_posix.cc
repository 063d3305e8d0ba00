// Code point to ANSI code page text through iconv. The library runs on Windows, where the ANSI
// code page of its hosts is 936; on POSIX the same character set is named GBK, except that
// glibc's converter lacks the private-use mappings of code page 936, which are kept here.
#include <iconv.h>

#include "platform/platform.h"

namespace zv::platform {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Opening a converter costs far more than one conversion, and an iconv_t must not be shared
// between threads without a lock: each thread keeps its own for its lifetime.
class GbkConverter {
 public:
  GbkConverter() : cd_(iconv_open("GBK", "UTF-32LE")) {}
  ~GbkConverter() {
    if (cd_ != kNoConverter) iconv_close(cd_);
  }
  GbkConverter(const GbkConverter&) = delete;
  GbkConverter& operator=(const GbkConverter&) = delete;

  bool Convert(uint32_t codePoint, std::string* out) {
    if (cd_ == kNoConverter) return false;
    char in[4] = {static_cast<char>(codePoint & 0xFF), static_cast<char>((codePoint >> 8) & 0xFF),
                  static_cast<char>((codePoint >> 16) & 0xFF),
                  static_cast<char>((codePoint >> 24) & 0xFF)};
    char buffer[8];
    char* inPos = in;
    size_t inLeft = sizeof in;
    char* outPos = buffer;
    size_t outLeft = sizeof buffer;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // a failed call may leave state behind
    const size_t result = iconv(cd_, &inPos, &inLeft, &outPos, &outLeft);
    // A non-zero count means an inexact (substituted) character: not representable.
    if (result != 0 || inLeft != 0) return false;
    out->assign(buffer, sizeof buffer - outLeft);
    return true;
  }

 private:
  iconv_t cd_;
};

// Code page 936 gives its user-defined areas the private-use code points from U+E000 in order:
// rows AA..AF and F8..FE with trail bytes A1..FE, then rows A1..A7 with trail bytes 40..7E and
// 80..A0.
constexpr uint32_t kUserAreaStart = 0xE000;
constexpr uint32_t kUpperRowsEnd = 0xE4C6;  // 13 rows of 94
constexpr uint32_t kUserAreaEnd = 0xE766;   // then 7 rows of 96
constexpr uint32_t kPrivateUseEnd = 0xF8FF;

uint32_t UserAreaCode(uint32_t codePoint) {
  if (codePoint < kUpperRowsEnd) {
    const uint32_t row = (codePoint - kUserAreaStart) / 94, column = (codePoint - kUserAreaStart) % 94;
    return ((row < 6 ? 0xAA + row : 0xF8 + row - 6) << 8) | (0xA1 + column);
  }
  const uint32_t row = (codePoint - kUpperRowsEnd) / 96, column = (codePoint - kUpperRowsEnd) % 96;
  return ((0xA1 + row) << 8) | (column < 63 ? 0x40 + column : 0x80 + column - 63);
}

// The other private-use code points of code page 936: runs of consecutive code points on
// consecutive codes, most of them cells that the standard rows leave free.
struct PrivateUseRun {
  uint16_t firstCodePoint;
  uint16_t firstCode;  // one byte when below 0x100
  uint16_t count;
};
constexpr PrivateUseRun kPrivateUseRuns[] = {
    {0xE766, 0xA2AB, 6},  {0xE76C, 0xA2E3, 2},  {0xE76E, 0xA2EF, 2},  {0xE770, 0xA2FD, 2},
    {0xE772, 0xA4F4, 11}, {0xE77D, 0xA5F7, 8},  {0xE785, 0xA6B9, 8},  {0xE78D, 0xA6D9, 7},
    {0xE794, 0xA6EC, 2},  {0xE796, 0xA6F3, 1},  {0xE797, 0xA6F6, 9},  {0xE7A0, 0xA7C2, 15},
    {0xE7AF, 0xA7F2, 13}, {0xE7BC, 0xA896, 11}, {0xE7C7, 0xA8BC, 1},  {0xE7C8, 0xA8BF, 1},
    {0xE7C9, 0xA8C1, 4},  {0xE7CD, 0xA8EA, 21}, {0xE7E2, 0xA958, 1},  {0xE7E3, 0xA95B, 1},
    {0xE7E4, 0xA95D, 3},  {0xE7E7, 0xA989, 13}, {0xE7F4, 0xA997, 13}, {0xE801, 0xA9F0, 15},
    {0xE810, 0xD7FA, 5},  {0xE815, 0xFE50, 47}, {0xE844, 0xFE80, 33}, {0xF8F5, 0x00FF, 1},
};

// The code of a private-use code point in code page 936; 0 when it has none.
uint32_t PrivateUseCode(uint32_t codePoint) {
  if (codePoint < kUserAreaStart || codePoint > kPrivateUseEnd) return 0;
  if (codePoint < kUserAreaEnd) return UserAreaCode(codePoint);
  for (const PrivateUseRun& run : kPrivateUseRuns) {
    if (codePoint >= run.firstCodePoint && codePoint < run.firstCodePoint + run.count)
      return run.firstCode + (codePoint - run.firstCodePoint);
  }
  return 0;
}

}  // namespace

bool CodePointToAnsi(uint32_t codePoint, std::string* out) {
  if (codePoint == 0 || codePoint > 0x10FFFF) return false;
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return false;  // halves of surrogate pairs
  if (codePoint < 0x80) {
    out->assign(1, static_cast<char>(codePoint));
    return true;
  }
  if (const uint32_t code = PrivateUseCode(codePoint)) {
    out->clear();
    if (code > 0xFF) out->push_back(static_cast<char>(code >> 8));
    out->push_back(static_cast<char>(code & 0xFF));
    return true;
  }
  thread_local GbkConverter converter;
  return converter.Convert(codePoint, out);
}

}  // namespace zv::platform
