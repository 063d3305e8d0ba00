// Code point to ANSI code page text through iconv. The library runs on Windows, where the ANSI
// code page of its hosts is 936; on POSIX the same character set is named GBK.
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

}  // namespace

bool CodePointToAnsi(uint32_t codePoint, std::string* out) {
  if (codePoint == 0 || codePoint > 0x10FFFF) return false;
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return false;  // halves of surrogate pairs
  if (codePoint < 0x80) {
    out->assign(1, static_cast<char>(codePoint));
    return true;
  }
  thread_local GbkConverter converter;
  return converter.Convert(codePoint, out);
}

}  // namespace zv::platform
