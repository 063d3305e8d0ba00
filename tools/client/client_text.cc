/*
 * Tells UTF-8 from other text by its byte patterns and converts between UTF-8 and GBK through
 * iconv.
 */
#include "client/client.h"

#include <iconv.h>

namespace zv::client {

bool IsValidUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = text[i];
    const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Refuses a byte that cannot start a character and a character cut off by the end of the text.
    if (extra < 0 || i + extra >= text.size()) return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
    i += extra + 1;
  }
  return true;
}

static std::string Convert(const std::string& text, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  // Without a converter the text comes back unchanged.
  if (cd == reinterpret_cast<iconv_t>(-1)) return text;
  std::string out(text.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* dst = &out[0];
  size_t outLeft = out.size();
  // iconv moves the pointers and counts past what it has converted, so after a bad byte is copied
  // the loop resumes right behind it.
  while (inLeft > 0 && iconv(cd, &in, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1)) {
    if (outLeft == 0) break;
    // An unconvertible byte passes as it is, so nothing is lost silently.
    *dst++ = *in++;
    --inLeft;
    --outLeft;
  }
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

std::string Utf8ToGbk(const std::string& text) { return Convert(text, "GBK", "UTF-8"); }
std::string GbkToUtf8(const std::string& text) { return Convert(text, "UTF-8", "GBK"); }

}  // namespace zv::client
