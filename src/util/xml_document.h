// The XML document kit of requests and responses: a cursor over a document text, and a writer
// whose output layout callers compare byte for byte. Texts are GBK bytes, never transcoded.
#pragma once
#include <memory>
#include <string>

namespace zv {

class XmlDocument {
 public:
  using Element = int;  // handle of an element of this document
  static constexpr Element kNoElement = -1;

  XmlDocument();
  ~XmlDocument();
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // Replaces the document with text (null is empty); true when it is well-formed.
  bool LoadText(const char* text);
  // Searches the siblings after the current element (from the first when there is none).
  bool FindNextElement(const char* name);
  bool EnterElement();
  bool LeaveElement();
  std::string GetAttribute(const char* name) const;
  std::string GetElementText() const;

  bool AddElement(const char* name, const char* text = nullptr);
  bool AddElementWithFlags(const char* name, const char* text, int flags);
  Element CurrentElement() const;
  bool SetAttributeAt(Element element, const char* name, const char* value, int flags = 0);
  bool AddXmlFragment(const char* text);
  std::string GetDocumentText() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zv
