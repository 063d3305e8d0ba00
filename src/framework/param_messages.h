// The request-validation messages: the text of code kParamBase + i is entry i.
#pragma once
#include <cstdint>

namespace zv {

constexpr int64_t kParamBase = 0x1000000;
constexpr int kParamMessageCount = 46;

// The text of a request-validation code; an empty text outside the table.
const char* ParamMessage(int64_t code);

}  // namespace zv
