// Base64 (RFC 4648 alphabet) with the request framing: a fixed number of groups, no skipping.
#pragma once
#include <cstdint>
#include <string>

namespace zv {

std::string Base64Encode(const unsigned char* bytes, size_t count);
// Decodes ceil(length / 4) groups; adds the number of bytes produced to *count.
std::string Base64Decode(const char* text, int length, int32_t* count);
// The same groups, skipping one CR or LF at the start of each group.
std::string Base64DecodeLines(const char* text, int length, int32_t* count);

}  // namespace zv
