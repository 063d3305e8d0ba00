// Code point to ANSI code page text on Windows: code page 936, as the hosts of the library run.
#include <windows.h>

#include "platform/platform.h"

namespace zv::platform {
namespace {

// UTF-16 units of a code point: a surrogate pair above the basic plane.
int ToUtf16(uint32_t codePoint, wchar_t units[2]) {
  if (codePoint < 0x10000) {
    units[0] = static_cast<wchar_t>(codePoint);
    return 1;
  }
  const uint32_t offset = codePoint - 0x10000;
  units[0] = static_cast<wchar_t>(0xD800 + (offset >> 10));
  units[1] = static_cast<wchar_t>(0xDC00 + (offset & 0x3FF));
  return 2;
}

}  // namespace

bool CodePointToAnsi(uint32_t codePoint, std::string* out) {
  if (codePoint == 0 || codePoint > 0x10FFFF) return false;
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return false;  // halves of surrogate pairs
  wchar_t units[2];
  const int unitCount = ToUtf16(codePoint, units);
  char buffer[8];
  BOOL usedDefault = FALSE;
  // Without WC_NO_BEST_FIT_CHARS a look-alike would stand in for a missing character, and the
  // default-character flag is the only sign of a character that the code page lacks.
  const int size = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, units, unitCount, buffer,
                                       sizeof buffer, nullptr, &usedDefault);
  if (size <= 0 || usedDefault) return false;
  out->assign(buffer, static_cast<size_t>(size));
  return true;
}

}  // namespace zv::platform
