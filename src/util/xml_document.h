// The XML document kit of requests and responses: a cursor over a document text, and a writer
// whose output layout callers compare byte for byte. Texts are GBK bytes, never transcoded.
//
// The position is a current parent (none at the top level), a current element (none right after
// loading or entering) and a child remembered by LeaveElement for the next EnterElement.
// Names are compared byte for byte, case included.
#pragma once
#include <memory>
#include <string>

namespace zv {

class XmlDocument {
 public:
  using Element = int;  // handle of an element of this document, valid until the next LoadText
  static constexpr Element kNoElement = -1;

  XmlDocument();
  ~XmlDocument();
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // Replaces the document with text (null is empty) and puts the position at the top level;
  // true when it is well-formed: exactly one top-level element, every start tag closed by its
  // own end tag. The text is kept byte for byte either way.
  bool LoadText(const char* text);
  // Searches the siblings after the current element (from the first when there is none); a
  // failed search leaves the position unchanged.
  bool FindNextElement(const char* name);
  // Into the current element: the remembered child, if any, becomes current.
  bool EnterElement();
  // Out to the parent, which becomes current; the element left behind is remembered.
  bool LeaveElement();
  // Attribute of the current element with references decoded; empty when absent.
  std::string GetAttribute(const char* name) const;
  // Text of the current element with references decoded and CDATA taken literally; empty for an
  // element with child elements.
  std::string GetElementText() const;

  // Writes <name/> or <name>escaped text</name> and an LF after the current element (at the end
  // of the level when there is none); the new element becomes current.
  bool AddElement(const char* name, const char* text = nullptr);
  bool AddElementWithFlags(const char* name, const char* text, int flags);  // flags 0 only
  Element CurrentElement() const;
  // Replaces the attribute's value in place, or appends it at the end of the start tag.
  bool SetAttributeAt(Element element, const char* name, const char* value, int flags = 0);
  // Inserts text where AddElement would: parsed elements as elements (the first becomes current,
  // true only for exactly one), anything else as it stands (false).
  bool AddXmlFragment(const char* text);
  std::string GetDocumentText() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zv
