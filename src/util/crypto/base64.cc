#include "util/crypto/base64.h"

#include <array>

namespace zv {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every byte outside the alphabet, '=' included, decodes as 0: the request framing skips nothing.
constexpr std::array<uint8_t, 256> MakeDecodeTable() {
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
  return table;
}

constexpr std::array<uint8_t, 256> kValue = MakeDecodeTable();

// The text with its bound: a position at or past the length reads as '='.
struct BoundedText {
  const unsigned char* text;
  size_t length;

  bool IsPad(size_t pos) const { return pos >= length || text[pos] == '='; }
  uint32_t Value(size_t pos) const { return pos < length ? kValue[text[pos]] : 0; }
  bool IsLineBreak(size_t pos) const { return pos < length && (text[pos] == '\r' || text[pos] == '\n'); }
};

// Decodes the group at *pos into out, moving *pos past the characters consumed; returns bytes written.
// A group whose four characters lie inside the text and hold no '=' takes the short road.
size_t DecodeGroup(const BoundedText& in, size_t* pos, unsigned char* out) {
  const size_t p = *pos;
  if (p + 4 <= in.length && in.text[p + 2] != '=' && in.text[p + 3] != '=') {
    const uint32_t bits = (uint32_t{kValue[in.text[p]]} << 18) | (uint32_t{kValue[in.text[p + 1]]} << 12) |
                          (uint32_t{kValue[in.text[p + 2]]} << 6) | kValue[in.text[p + 3]];
    out[0] = static_cast<unsigned char>(bits >> 16);
    out[1] = static_cast<unsigned char>(bits >> 8);
    out[2] = static_cast<unsigned char>(bits);
    *pos = p + 4;
    return 3;
  }
  const uint32_t v0 = in.Value(p), v1 = in.Value(p + 1);
  out[0] = static_cast<unsigned char>((v0 << 2) | (v1 >> 4));
  size_t produced = 1;
  *pos = p + 2;
  if (!in.IsPad(p + 2)) {
    const uint32_t v2 = in.Value(p + 2);
    out[produced++] = static_cast<unsigned char>((v1 << 4) | (v2 >> 2));
    *pos = p + 3;
    if (!in.IsPad(p + 3)) {
      out[produced++] = static_cast<unsigned char>((v2 << 6) | in.Value(p + 3));
      *pos = p + 4;
    }
  }
  return produced;
}

}  // namespace

std::string Base64Encode(const unsigned char* bytes, size_t count) {
  std::string text((count + 2) / 3 * 4, '\0');
  char* out = &text[0];
  size_t i = 0;
  for (; i + 3 <= count; i += 3, out += 4) {
    const uint32_t bits = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out[0] = kAlphabet[bits >> 18];
    out[1] = kAlphabet[(bits >> 12) & 63];
    out[2] = kAlphabet[(bits >> 6) & 63];
    out[3] = kAlphabet[bits & 63];
  }
  if (i < count) {
    const bool two = i + 1 < count;
    const uint32_t bits = (uint32_t{bytes[i]} << 16) | (two ? uint32_t{bytes[i + 1]} << 8 : 0);
    out[0] = kAlphabet[bits >> 18];
    out[1] = kAlphabet[(bits >> 12) & 63];
    out[2] = two ? kAlphabet[(bits >> 6) & 63] : '=';
    out[3] = '=';
  }
  return text;
}

std::string Base64Decode(const char* text, int length, int32_t* count) {
  if (length <= 0) return std::string();
  const BoundedText in{reinterpret_cast<const unsigned char*>(text), static_cast<size_t>(length)};
  const size_t groups = (in.length + 3) / 4;
  std::string bytes(groups * 3, '\0');
  unsigned char* out = reinterpret_cast<unsigned char*>(&bytes[0]);
  size_t pos = 0, produced = 0;
  for (size_t g = 0; g < groups; ++g) produced += DecodeGroup(in, &pos, out + produced);
  bytes.resize(produced);
  if (count) *count += static_cast<int32_t>(produced);
  return bytes;
}

std::string Base64DecodeLines(const char* text, int length, int32_t* count) {
  if (length <= 0) return std::string();
  const BoundedText in{reinterpret_cast<const unsigned char*>(text), static_cast<size_t>(length)};
  // Each group accounts for four characters, so there are at most as many as in Base64Decode.
  std::string bytes((in.length + 3) / 4 * 3, '\0');
  unsigned char* out = reinterpret_cast<unsigned char*>(&bytes[0]);
  size_t pos = 0, accounted = 0, produced = 0;
  while (accounted < in.length) {
    if (in.IsLineBreak(pos)) {
      ++pos, ++accounted;
      continue;
    }
    produced += DecodeGroup(in, &pos, out + produced);
    accounted += 4;
  }
  bytes.resize(produced);
  if (count) *count += static_cast<int32_t>(produced);
  return bytes;
}

}  // namespace zv
