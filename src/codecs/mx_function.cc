#include "codecs/mx_function.h"

#include "codecs/mx_messages.h"
#include "codecs/mx_record.h"

namespace zv {

ZV_MxFunction::~ZV_MxFunction() = default;

void ZV_MxFunction::SetKprqKpsj(std::string date, std::string time) {
  ssyf = date.substr(0, 6);
  kprq = std::move(date);
  kpsj = std::move(time);
}

void ZV_MxFunction::SetSwjg(std::string name, std::string code) {
  swjgmc = std::move(name);
  swjgdm = std::move(code);
}

void ZV_MxFunction::SetZfrqZfr(std::string date, std::string name) {
  zfrq = std::move(date);
  zfr = std::move(name);
}

void ZV_MxFunction::SetFpdmFphm(std::string code, std::string number) {
  fpdm = std::move(code);
  fphm = std::move(number);
}

int64_t ZV_MxFunction::SetResult(int64_t code) {
  ErrorCode = code;
  const char* text = code ? MxMessageText(code) : nullptr;
  ErrorMsg = text ? text : "";
  return code;
}

}  // namespace zv
