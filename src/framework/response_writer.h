// The skeleton every handler's response shares: the declaration line, `business` with its
// comment and id, `body`, `output`, the handler's fields, then returncode and returnmsg.
#pragma once
#include <cstdint>
#include <string>

#include "util/xml/xml_document.h"

namespace zv {

struct HandlerEntry;

// "0" for success, else the low 32 bits as eight upper-case hex digits.
std::string FormatReturnCode(int64_t code);

// One response, written once. The outcome (returncode and returnmsg) stands where the handler
// calls AddOutcome, or else after its last field.
class ResponseWriter {
 public:
  // Opens the skeleton down to `output` with the entry's comment and code, both empty without
  // an entry.
  ResponseWriter(const HandlerEntry* handler, int64_t errorCode, const std::string& errorMsg);
  // One plain field inside `output` (or inside the element entered last).
  void Add(const char* name, const std::string& text);
  XmlDocument& Document() { return doc_; }
  // The outcome here, for a response with fields after it.
  void AddOutcome();
  // The whole document in one NUL-terminated block of the C heap, for the caller; null when it
  // cannot be had (XmlDocument::GetDocumentTextOnHeap).
  char* TextOnHeap();

 private:
  XmlDocument doc_;
  const int64_t errorCode_;
  const std::string errorMsg_;
  bool outcomeAdded_ = false;
};

}  // namespace zv
