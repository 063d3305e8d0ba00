// Character references of XML text and attribute values, decoded into the ANSI code page.
#pragma once
#include <cstddef>
#include <string>

namespace zv::xml {

// Appends text[0, size) to out with its references decoded. A reference that is unknown, has no
// ';' within reach, is zero or names a character the code page lacks stays as written.
void AppendDecoded(const char* text, size_t size, std::string* out);

}  // namespace zv::xml
