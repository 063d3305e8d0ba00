// The input is loaded as a document, walked with the cursor the way handlers read requests, and
// built upon; the loaded bytes must come back unchanged.
#include <cstdint>
#include <string>

#include "util/xml/xml_document.h"

namespace {

void Walk(zv::XmlDocument* doc, int depth) {
  static const char* const kNames[] = {"business", "body", "input", "a", "b"};
  for (const char* name : kNames) {
    while (doc->FindNextElement(name)) {
      doc->GetElementText();
      doc->GetAttribute("id");
      if (depth < 16 && doc->EnterElement()) {
        Walk(doc, depth + 1);
        doc->LeaveElement();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str();  // a request text ends at its first NUL
  zv::XmlFragmentBlocks blocks;  // may be kept in place: lives as long as the document
  zv::XmlDocument doc;
  doc.LoadText(text.c_str());
  if (doc.GetDocumentText() != text) __builtin_trap();
  Walk(&doc, 0);
  doc.AddElement("returncode", "0");
  doc.SetAttributeAt(doc.CurrentElement(), "id", text.c_str());
  doc.EnterElement();
  blocks.Block() = text;
  doc.AddXmlFragmentInPlace(blocks);
  doc.AddElement("returnmsg", text.c_str());
  doc.GetDocumentText();
  return 0;
}
