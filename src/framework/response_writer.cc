#include "framework/response_writer.h"

#include <cstdio>

#include "framework/envelope.h"
#include "framework/function_registry.h"

namespace zv {

std::string FormatReturnCode(int64_t code) {
  if (code == 0) return "0";
  char text[16];
  // Eight digits and the NUL fit the buffer. 0x1000006 becomes "01000006", and -1 becomes
  // "FFFFFFFF".
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(static_cast<uint64_t>(code) & 0xFFFFFFFFu));
  return text;
}

ResponseWriter::ResponseWriter(const HandlerEntry* handler, int64_t errorCode, const std::string& errorMsg)
    : errorCode_(errorCode), errorMsg_(errorMsg) {
  doc_.LoadText(kXmlDeclaration);  // not well-formed on its own; the builder ignores that
  doc_.AddElement("business");
  doc_.SetAttributeAt(doc_.CurrentElement(), "comment", handler ? handler->comment : "");
  doc_.SetAttributeAt(doc_.CurrentElement(), "id", handler ? handler->code : "");
  doc_.EnterElement();
  doc_.AddElement("body");
  doc_.EnterElement();
  doc_.AddElement("output");
  doc_.EnterElement();
}

void ResponseWriter::Add(const char* name, const std::string& text) { doc_.AddElement(name, text.c_str()); }

void ResponseWriter::AddOutcome() {
  doc_.AddElement("returncode", FormatReturnCode(errorCode_).c_str());
  doc_.AddElement("returnmsg", errorMsg_.c_str());
  outcomeAdded_ = true;
}

char* ResponseWriter::TextOnHeap() {
  if (!outcomeAdded_) AddOutcome();
  return doc_.GetDocumentTextOnHeap();
}

}  // namespace zv
