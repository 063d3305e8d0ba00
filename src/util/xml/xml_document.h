// The XML document kit of requests and responses: a cursor over a document text, and a writer
// whose output layout callers compare byte for byte. Texts are GBK bytes, never transcoded.
//
// The position is a current parent (none at the top level), a current element (none right after
// loading or entering) and a child remembered by LeaveElement for the next EnterElement.
// Names are compared byte for byte, case included.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

class XmlFragmentBlocks;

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
  Element CurrentElement() const;
  // Replaces the attribute's value in place, or appends it at the end of the start tag.
  bool SetAttributeAt(Element element, const char* name, const char* value);
  // Inserts the text of the blocks where AddElement would. Blocks that each hold whole elements
  // stay where they are (alive and unchanged while the document is used), and their elements
  // are one piece that becomes the current element: nothing can be entered, found or read inside
  // it. Any other text (an element cut between blocks, a NUL, no element at all) is joined and
  // copied by AddCopiedFragment. Either way the bytes are those of the joined text, and the
  // result is true only for exactly one element.
  bool AddXmlFragmentInPlace(XmlFragmentBlocks& blocks);
  std::string GetDocumentText() const;
  // The document text in one block of the C heap, NUL-terminated, for the caller to free();
  // null when the block cannot be had.
  char* GetDocumentTextOnHeap() const;

 private:
  // What a parse found: whether it was clean, its top-level elements and where they lie.
  struct FragmentCheck {
    bool clean = true;
    int topElements = 0;
    size_t firstBegin = 0;
    size_t lastEnd = 0;
    bool hasNul = false;
  };
  static FragmentCheck CheckFragment(std::string_view text);
  bool AddXmlFragmentInPlace(const std::vector<std::string_view>& pieces,
                             const std::vector<FragmentCheck>& checks);
  // The fallback for text that cannot be kept in place, copied up to its first NUL: parsed
  // elements go in as elements (the first becomes current, true only for exactly one), anything
  // else as it stands (false).
  bool AddCopiedFragment(const char* text);
  friend class XmlFragmentBlocks;

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The text of a list of elements, written block by block for AddXmlFragmentInPlace: a block is
// checked when it is closed, while its bytes are still in the cache, and a long list never moves
// a block already written. Elements must not straddle blocks: a caller writes each one whole into
// the block that Block() gives it. A block of 64 KiB is still in the core's own cache when it
// is checked, beside the record text being read.
class XmlFragmentBlocks {
 public:
  explicit XmlFragmentBlocks(size_t blockBytes = size_t{1} << 16);
  // The last block, or a new one once the last is within an eighth of the block size (the
  // first block grows as small lists need; later ones are taken whole).
  std::string& Block();

 private:
  friend class XmlDocument;
  void CheckWritten();

  size_t blockBytes_;
  std::vector<std::string> blocks_;
  std::vector<XmlDocument::FragmentCheck> checks_;  // of the blocks closed so far
};

// Appends elements to a text as XmlDocument lays them out, for text that is only ever written
// forward: each element after the one before, its attributes right after it, its children right
// after entering it. The same calls on an XmlDocument give the same bytes; no document is built.
class XmlAppender {
 public:
  explicit XmlAppender(std::string& out);
  ~XmlAppender();  // leaves every element still entered
  XmlAppender(const XmlAppender&) = delete;
  XmlAppender& operator=(const XmlAppender&) = delete;

  void AddElement(const char* name, const char* text = nullptr);
  // An attribute of the element added last, before anything is added or entered after it.
  void SetAttribute(const char* name, const char* value);
  // Into the element added last, which has no text.
  void EnterElement();
  void LeaveElement();

 private:
  struct OpenElement {
    std::string name;
    bool hasContent;
  };
  // The text grown by bytes, and where they start, for the caller to fill.
  char* Extend(size_t bytes);

  std::string& out_;
  std::vector<OpenElement> open_;
  bool hasLast_ = false;  // an element was added last and may still get attributes
  bool lastHasText_ = false;
  size_t lastStart_ = 0;    // its "<"
  size_t lastTagEnd_ = 0;   // the end of its name and attributes
  size_t lastNameSize_ = 0;
};

}  // namespace zv
