/*
 * Builds the response document that handlers fill, opening the shared outer elements first and
 * adding the outcome on request. The document keeps a current position, so a handler must leave
 * the elements it entered before the outcome is added.
 */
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

ResponseWriter::ResponseWriter(const char* businessCode) {
  const HandlerEntry* entry = FindHandler(businessCode);
  doc_.LoadText(kXmlDeclaration);  // not well-formed on its own; the builder ignores that
  doc_.AddElement("business");
  doc_.SetAttributeAt(doc_.CurrentElement(), "comment", entry ? entry->comment : "");
  // A registered code is written in the table's spelling; an unknown one is echoed as given, with
  // an empty comment.
  doc_.SetAttributeAt(doc_.CurrentElement(), "id", entry ? entry->code : businessCode);
  doc_.EnterElement();
  doc_.AddElement("body");
  doc_.EnterElement();
  doc_.AddElement("output");
  doc_.EnterElement();
}

void ResponseWriter::Add(const char* name, const std::string& text) { doc_.AddElement(name, text.c_str()); }

void ResponseWriter::AddOutcome(int64_t errorCode, const std::string& errorMsg) {
  doc_.AddElement("returncode", FormatReturnCode(errorCode).c_str());
  doc_.AddElement("returnmsg", errorMsg.c_str());
}

std::string ResponseWriter::Finish(int64_t errorCode, const std::string& errorMsg) {
  AddOutcome(errorCode, errorMsg);
  return Text();
}

}  // namespace zv
