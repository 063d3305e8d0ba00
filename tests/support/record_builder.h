// Building device record texts by hand in tests: hex of GBK bytes, padded and prefixed names.
#pragma once
#include <cstdint>
#include <string>

namespace zv::test {

std::string HexOf(const std::string& bytes);                  // lower-case hex of the bytes
std::string PaddedName(const std::string& text, size_t bytes);  // space-padded to bytes, as hex
std::string PrefixedName(const std::string& text);            // length byte, then the bytes
std::string HexNumber(uint64_t value, size_t width);          // zero-padded lower-case hex

}  // namespace zv::test
