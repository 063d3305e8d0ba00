// The skeleton every handler's response shares: the declaration line, `business` with its
// comment and id, `body`, `output`, the handler's fields, then returncode and returnmsg.
#pragma once
#include <cstdint>
#include <string>

#include "util/xml_document.h"

namespace zv {

// "0" for success, else the low 32 bits as eight upper-case hex digits.
std::string FormatReturnCode(int64_t code);

class ResponseWriter {
 public:
  // Opens the skeleton down to `output`; the comment is the registered one of the code.
  explicit ResponseWriter(const char* businessCode);
  // One plain field inside `output` (or inside the element entered last).
  void Add(const char* name, const std::string& text);
  XmlDocument& Document() { return doc_; }
  // Adds returncode and returnmsg.
  void AddOutcome(int64_t errorCode, const std::string& errorMsg);
  std::string Text() const { return doc_.GetDocumentText(); }
  // The document text in the C heap, for the caller (XmlDocument::GetDocumentTextOnHeap).
  char* TextOnHeap() const { return doc_.GetDocumentTextOnHeap(); }
  // Adds returncode and returnmsg and returns the whole document text.
  std::string Finish(int64_t errorCode, const std::string& errorMsg);

 private:
  XmlDocument doc_;
};

// A response whose fields `write` adds, as text and as the caller's heap block: handlers with
// large answers serve both from one writing step.
template <typename Write>
std::string ResponseText(const char* businessCode, Write write) {
  ResponseWriter out(businessCode);
  write(out);
  return out.Text();
}

template <typename Write>
char* ResponseOnHeap(const char* businessCode, Write write) {
  ResponseWriter out(businessCode);
  write(out);
  return out.TextOnHeap();
}

}  // namespace zv
