// The device and key libraries take their input texts as char* though they only read them:
// each call gets a copy of its own, so no library can write into the caller's text.
#pragma once
#include <string>

namespace zv {

class WritableText {
 public:
  explicit WritableText(const std::string& text) : copy_(text) {}
  // A null text is passed as the empty text.
  explicit WritableText(const char* text) : copy_(text != nullptr ? text : "") {}
  char* get() { return &copy_[0]; }

 private:
  std::string copy_;
};

}  // namespace zv
