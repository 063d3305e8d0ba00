// The document is a tree of nodes whose bytes are spans of one append-only store: the loaded text
// first, then every text that was added. Nothing is spliced into the middle of a string, so a
// document of n added elements costs O(n) to build; its text is joined only when asked for.
#include "util/xml/xml_document.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

#include "util/xml/xml_references.h"

namespace zv {
namespace {

constexpr int kNone = -1;
constexpr int kDocumentNode = 0;  // the node whose children are the top-level nodes
constexpr size_t kEndTagSearchLevels = 64;  // how far up a mismatched end tag looks for its element

enum class NodeKind : uint8_t {
  kDocument, kElement, kText, kCData, kComment, kInstruction, kDeclaration,
  kFragment  // elements the caller keeps (AddXmlFragmentInPlace): text.offset indexes `fragments`
};

// Offsets are 32 bits: nodes stay small, which is what keeps parsing and building fast; the
// store is limited to kMaxStore bytes accordingly.
struct Span {
  Span() = default;
  Span(size_t at, size_t length)
      : offset(static_cast<uint32_t>(at)), size(static_cast<uint32_t>(length)) {}
  uint32_t offset = 0;
  uint32_t size = 0;
};
constexpr size_t kMaxStore = 0xFFFFFFF0u;

struct Node {
  NodeKind kind = NodeKind::kText;
  bool selfClosing = false;  // an element written as <name/>
  // An added element keeps its text in its tail, after the ">", instead of in a child node.
  bool textInTail = false;
  // The LF written after an added element is kept as the last byte of its end tag (of its tail
  // when it has none) until something has to go between the two.
  bool trailingLf = false;
  int parent = kNone;
  int prev = kNone;
  int next = kNone;
  int firstChild = kNone;
  int lastChild = kNone;
  // Element: the start tag from "<" to the end of its last attribute; other nodes: their text.
  Span text;
  Span tail;  // element: the white space and the "/>" or ">" that close its start tag
  Span end;   // element: its end tag; empty when it has none
  uint32_t nameSize = 0;
};

// Nodes live in fixed blocks: a growing document never copies the nodes it has, and an index
// stays valid for the document's life.
class NodePool {
 public:
  Node& operator[](int index) { return blocks_[Block(index)].get()[Slot(index)]; }
  const Node& operator[](int index) const { return blocks_[Block(index)].get()[Slot(index)]; }
  size_t size() const { return size_; }

  void clear() {
    blocks_.clear();
    size_ = 0;
  }

  void push_back(const Node& node) {
    const size_t block = size_ >> kBlockBits;
    if (block == blocks_.size()) {
      // Raw storage: constructing a whole block up front would cost more than parsing a request.
      blocks_.emplace_back(static_cast<Node*>(::operator new(sizeof(Node) * kBlockSize)));
    }
    new (blocks_[block].get() + Slot(static_cast<int>(size_))) Node(node);
    ++size_;
  }

  // Forgets the nodes from count on (their blocks stay for reuse).
  void resize(size_t count) {
    if (count < size_) size_ = count;
  }

 private:
  static constexpr size_t kBlockBits = 9;
  static constexpr size_t kBlockSize = size_t{1} << kBlockBits;
  static size_t Block(int index) { return static_cast<size_t>(index) >> kBlockBits; }
  static size_t Slot(int index) { return static_cast<size_t>(index) & (kBlockSize - 1); }

  static_assert(std::is_trivially_destructible<Node>::value, "blocks are freed as raw memory");
  struct RawDelete {
    void operator()(Node* block) const { ::operator delete(block); }
  };
  std::vector<std::unique_ptr<Node, RawDelete>> blocks_;
  size_t size_ = 0;
};

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Bytes that end an element name in a tag, as a table: names are scanned byte by byte.
struct NameEnds {
  bool ends[256] = {};
  constexpr NameEnds() {
    for (unsigned char c : {' ', '\t', '\r', '\n', '/', '>', '<', '=', '"', '\''}) ends[c] = true;
  }
};
constexpr NameEnds kNameEnds;

bool EndsName(char c) { return kNameEnds.ends[static_cast<unsigned char>(c)]; }

bool StartsName(char c) { return !EndsName(c) && c != '!' && c != '?'; }

// The ">" that closes a start tag, searched from i with quoted values stepped over: its
// position, end when the text ends first, or kNoTagClose at a "<" outside quotes, which a tag
// never holds.
constexpr size_t kNoTagClose = SIZE_MAX;
size_t FindTagClose(const char* s, size_t i, size_t end) {
  for (char quote = 0; i < end; ++i) {
    const char c = s[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i;
    } else if (c == '<') {
      return kNoTagClose;
    }
  }
  return end;
}

// The next "<" from `from` on, or end. Most text between tags is a byte or two (the LF after an
// element): those are looked at directly, longer text is searched.
size_t NextLessFrom(const char* s, size_t from, size_t end) {
  const size_t near = std::min(end, from + 16);
  for (size_t i = from; i < near; ++i) {
    if (s[i] == '<') return i;
  }
  if (near == end) return end;
  const void* less = std::memchr(s + near, '<', end - near);
  return less == nullptr ? end : static_cast<size_t>(static_cast<const char*>(less) - s);
}

// Whether element text holds a byte that is written as a reference.
bool NeedsEscape(std::string_view text) {
  for (char c : text) {
    if (c == '<' || c == '&' || c == '>') return true;
  }
  return false;
}

char* CopyBytes(char* to, const char* from, size_t size) {
  std::memcpy(to, from, size);
  return to + size;
}

void AppendEscaped(std::string* out, std::string_view text, bool attribute) {
  const char* run = text.data();
  const char* const end = text.data() + text.size();
  for (const char* p = run; p != end; ++p) {
    const char* entity = nullptr;
    switch (*p) {
      case '<': entity = "&lt;"; break;
      case '&': entity = "&amp;"; break;
      case '>': entity = "&gt;"; break;
      case '"': entity = attribute ? "&quot;" : nullptr; break;
      case '\'': entity = attribute ? "&apos;" : nullptr; break;
      default: break;
    }
    if (entity == nullptr) continue;
    out->append(run, static_cast<size_t>(p - run));
    out->append(entity);
    run = p + 1;
  }
  out->append(run, static_cast<size_t>(end - run));
}

// Where an attribute stands in a start tag, as offsets into the tag's text.
struct AttributePlace {
  size_t nameEnd = 0;
  size_t valueBegin = 0;  // the opening quote, when the value is quoted
  size_t valueEnd = 0;    // after the closing quote
  bool hasValue = false;
};

size_t SkipWhite(std::string_view s, size_t i) {
  while (i < s.size() && IsWhite(s[i])) ++i;
  return i;
}

// Reads one attribute at i (after white space); returns its name and where its value lies.
std::string_view ReadAttribute(std::string_view tag, size_t* i, AttributePlace* place) {
  const size_t nameBegin = *i;
  size_t pos = nameBegin;
  while (pos < tag.size() && !IsWhite(tag[pos]) && tag[pos] != '=') ++pos;
  if (pos == nameBegin) ++pos;  // a stray '=': step over it
  place->nameEnd = pos;
  place->hasValue = false;
  place->valueBegin = place->valueEnd = pos;
  const size_t afterName = SkipWhite(tag, pos);
  if (afterName < tag.size() && tag[afterName] == '=') {
    size_t value = SkipWhite(tag, afterName + 1);
    place->hasValue = true;
    place->valueBegin = value;
    if (value < tag.size() && (tag[value] == '"' || tag[value] == '\'')) {
      const size_t close = tag.find(tag[value], value + 1);
      value = close == std::string_view::npos ? tag.size() : close + 1;
    } else {
      while (value < tag.size() && !IsWhite(tag[value])) ++value;
    }
    place->valueEnd = value;
    pos = value;
  }
  *i = pos;
  return tag.substr(nameBegin, place->nameEnd - nameBegin);
}

bool FindAttribute(std::string_view tag, size_t nameSize, std::string_view name,
                   AttributePlace* place) {
  size_t i = 1 + nameSize;
  for (;;) {
    i = SkipWhite(tag, i);
    if (i >= tag.size()) return false;
    if (ReadAttribute(tag, &i, place) == name) return true;
  }
}

// The value between its quotes (or the bare value), still encoded.
std::string_view AttributeValue(std::string_view tag, const AttributePlace& place) {
  if (!place.hasValue || place.valueBegin >= place.valueEnd) return {};
  std::string_view value = tag.substr(place.valueBegin, place.valueEnd - place.valueBegin);
  const char quote = value[0];
  if (quote != '"' && quote != '\'') return value;
  value.remove_prefix(1);
  if (!value.empty() && value.back() == quote) value.remove_suffix(1);
  return value;
}

}  // namespace

struct XmlDocument::Impl {
  std::string store;
  NodePool nodes;
  std::vector<std::string_view> fragments;  // kept by the caller, written by Text() in place
  int parent = kDocumentNode;
  int current = kNone;
  int child = kNone;  // remembered by LeaveElement for the next EnterElement

  struct ParseResult {
    bool clean = true;  // nothing malformed met
    int topElements = 0;
    size_t firstBegin = 0;  // the start of the first top-level element
    size_t lastEnd = 0;     // the end of the last top-level element
  };
  class Parser;

  Impl() { Reset(); }

  // Whether extra bytes, and what splitting or opening the current parent may add, still fit.
  bool Fits(size_t extra) const {
    const Node& node = nodes[parent];
    const size_t insertion = size_t{16} + node.nameSize + node.tail.size;
    return extra < kMaxStore - insertion && store.size() < kMaxStore - insertion - extra;
  }

  void Reset() {
    nodes.clear();
    fragments.clear();
    Node document;
    document.kind = NodeKind::kDocument;
    nodes.push_back(document);
    parent = kDocumentNode;
    current = kNone;
    child = kNone;
  }

  std::string_view View(Span span) const {
    return std::string_view(store.data() + span.offset, span.size);
  }

  Span Append(std::string_view text) {
    Span span{store.size(), text.size()};
    store.append(text);
    return span;
  }

  int NewNode(NodeKind kind, Span text) {
    Node node;
    node.kind = kind;
    node.text = text;
    nodes.push_back(node);
    return static_cast<int>(nodes.size() - 1);
  }

  bool IsElement(int node) const {
    return node > kDocumentNode && node < static_cast<int>(nodes.size()) &&
           nodes[node].kind == NodeKind::kElement;
  }

  std::string_view Name(int element) const {
    const Node& node = nodes[element];
    return std::string_view(store).substr(node.text.offset + 1, node.nameSize);
  }

  // Links the detached chain first..last (linked by next) into parent after the node "after"
  // (at the front when after is kNone).
  void LinkChain(int parentNode, int after, int first, int last) {
    for (int n = first;; n = nodes[n].next) {
      nodes[n].parent = parentNode;
      if (n == last) break;
    }
    const int next = after == kNone ? nodes[parentNode].firstChild : nodes[after].next;
    nodes[first].prev = after;
    nodes[last].next = next;
    if (after == kNone) {
      nodes[parentNode].firstChild = first;
    } else {
      nodes[after].next = first;
    }
    if (next == kNone) {
      nodes[parentNode].lastChild = last;
    } else {
      nodes[next].prev = last;
    }
  }

  void AppendChild(int parentNode, int node) {
    nodes[node].next = kNone;
    LinkChain(parentNode, nodes[parentNode].lastChild, node, node);
  }

  // Cuts a text node in two at offset; the first part keeps the index.
  void SplitText(int node, size_t offset) {
    const Span whole = nodes[node].text;
    const int rest = NewNode(NodeKind::kText, Span{whole.offset + offset, whole.size - offset});
    nodes[node].text.size = offset;
    nodes[rest].next = kNone;
    LinkChain(nodes[node].parent, node, rest, rest);
  }

  // The node after which new content goes at the current level (kNone: at the front). Without a
  // current element that is the end of the level: in front of the parent's end tag, or the end of
  // the document at the top level. After a current element the point may move over white space.
  int InsertionPoint(bool moveOverWhite) {
    if (current == kNone) return nodes[parent].lastChild;
    if (!moveOverWhite) return RightAfter(current);
    for (int n = nodes[current].next; n != kNone; n = nodes[n].next) {
      if (nodes[n].kind != NodeKind::kText) return nodes[n].prev;  // markup: it starts with '<'
      const std::string_view text = View(nodes[n].text);
      const size_t nonWhite = SkipWhite(text, 0);
      if (nonWhite == text.size()) continue;
      if (text[nonWhite] != '<') return RightAfter(current);  // text follows: stay put
      if (nonWhite == 0) return nodes[n].prev;
      SplitText(n, nonWhite);
      return n;
    }
    return nodes[parent].lastChild;  // only white space up to the end tag or the document's end
  }

  // Turns the LF kept inside an added element into a node of its own.
  void DetachTrailingLf(int element) {
    Node& node = nodes[element];
    node.trailingLf = false;
    Span& last = node.end.size != 0 ? node.end : node.tail;
    --last.size;
    const int lf = NewNode(NodeKind::kText, Span{last.offset + last.size, 1});
    LinkChain(nodes[element].parent, element, lf, lf);
  }

  // The node after which content goes that must stand directly behind element.
  int RightAfter(int element) {
    if (nodes[element].trailingLf) DetachTrailingLf(element);
    return element;
  }

  // <name .../> becomes <name ...> LF </name>; returns the LF node, after which the new content
  // goes.
  int SplitEmptyElement(int element) {
    if (nodes[element].trailingLf) DetachTrailingLf(element);
    const std::string tail(View(nodes[element].tail));  // copies: the store may move
    const std::string name(Name(element));
    const size_t whiteSize = tail.size() >= 2 ? tail.size() - 2 : 0;  // white space before "/>"
    const size_t start = store.size();
    store.append(tail, 0, whiteSize);
    store.append(">\n</");
    store.append(name);
    store.push_back('>');
    Node& node = nodes[element];
    node.selfClosing = false;
    node.tail = Span{start, whiteSize + 1};
    node.end = Span{start + whiteSize + 2, name.size() + 3};
    const int lf = NewNode(NodeKind::kText, Span{start + whiteSize + 1, 1});
    AppendChild(element, lf);
    return lf;
  }

  // A parent with a start and an end tag but no content gets an LF right after its start tag.
  int OpenEmptyContent(int element) {
    const int lf = NewNode(NodeKind::kText, Append("\n"));
    AppendChild(element, lf);
    return lf;
  }

  // Inserts the detached chain first..last where new content goes at the current position.
  void Insert(int first, int last, bool moveOverWhite) {
    int after = InsertionPoint(moveOverWhite);
    if (current == kNone && parent != kDocumentNode) {
      const Node& node = nodes[parent];
      if (node.selfClosing) {
        after = SplitEmptyElement(parent);
      } else if (node.firstChild == kNone && node.end.size != 0 && !node.textInTail) {
        after = OpenEmptyContent(parent);
      }
    }
    LinkChain(parent, after, first, last);
  }

  ParseResult Parse(size_t begin, size_t end, int container);
  static bool QuickCheck(std::string_view text, ParseResult* result);
  template <typename Write>
  void WriteText(Write write) const;  // the document's text, piece by piece
  size_t TextSize() const;
  std::string Text() const;
  bool InsertFragment(int first, int last, bool singleElement);
};

// Reads store[begin, end) into nodes under container. Malformed pieces are kept as text, so the
// document's bytes never change; they only make the result unclean. Without a document it only
// checks a text: the same result, and no node made.
class XmlDocument::Impl::Parser {
 public:
  Parser(Impl& doc, size_t begin, size_t end, int container)
      : doc_(&doc), s_(doc.store.data()), pos_(begin), end_(end), container_(container) {}
  explicit Parser(std::string_view text)
      : doc_(nullptr), s_(text.data()), pos_(0), end_(text.size()), container_(kNone) {}

  ParseResult Run() {
    while (pos_ < end_) {
      if (s_[pos_] != '<') {
        ReadText();
      } else if (!ReadMarkup()) {
        ReadStrayLess();
      }
    }
    if (!open_.empty()) result_.clean = false;  // start tags without end tags
    return result_;
  }

 private:
  // An element whose end tag is still ahead: its node (none when only checking) and its name.
  struct OpenElement {
    int node;
    size_t nameBegin;
    size_t nameSize;
  };

  int Container() const { return open_.empty() ? container_ : open_.back().node; }

  void AddText(size_t begin, size_t end, NodeKind kind = NodeKind::kText) {
    if (begin == end) return;
    if (doc_ != nullptr) doc_->AppendChild(Container(), doc_->NewNode(kind, Span{begin, end - begin}));
    if (open_.empty() && kind == NodeKind::kText) {
      const std::string_view text(s_ + begin, end - begin);
      if (SkipWhite(text, 0) != text.size()) result_.clean = false;  // text outside the element
    }
  }

  size_t NextLess(size_t from) const { return NextLessFrom(s_, from, end_); }

  void ReadText() {
    const size_t stop = NextLess(pos_);
    AddText(pos_, stop);
    pos_ = stop;
  }

  // A '<' that opens nothing is text up to the next '<'.
  void ReadStrayLess() {
    result_.clean = false;
    const size_t stop = NextLess(pos_ + 1);
    AddText(pos_, stop);
    pos_ = stop;
  }

  // An unterminated construct: the rest of the text stays text.
  void TakeRestAsText() {
    result_.clean = false;
    AddText(pos_, end_);
    pos_ = end_;
  }

  bool StartsWith(const char* prefix) const {
    const size_t size = std::strlen(prefix);
    return end_ - pos_ >= size && std::memcmp(s_ + pos_, prefix, size) == 0;
  }

  size_t Find(const char* what, size_t from) const {
    const std::string_view text(s_, end_);
    const size_t at = text.find(what, from);
    return at == std::string_view::npos ? end_ : at;
  }

  bool ReadMarkup() {
    const char second = pos_ + 1 < end_ ? s_[pos_ + 1] : '\0';
    if (second == '/') return ReadEndTag();
    if (second == '?') return ReadDelimited(NodeKind::kInstruction, 2, "?>");
    if (second != '!') return ReadStartTag();
    if (StartsWith("<!--")) return ReadDelimited(NodeKind::kComment, 4, "-->");
    if (StartsWith("<![CDATA[")) {
      if (open_.empty()) result_.clean = false;
      return ReadDelimited(NodeKind::kCData, 9, "]]>");
    }
    return ReadDeclaration();
  }

  bool ReadDelimited(NodeKind kind, size_t openSize, const char* close) {
    const size_t at = Find(close, pos_ + openSize);
    if (at == end_) {
      TakeRestAsText();
      return true;
    }
    const size_t stop = at + std::strlen(close);
    AddText(pos_, stop, kind);
    pos_ = stop;
    return true;
  }

  // <!DOCTYPE ...>, with an internal subset in brackets.
  bool ReadDeclaration() {
    if (!open_.empty()) result_.clean = false;
    int depth = 0;
    for (size_t i = pos_ + 2; i < end_; ++i) {
      if (s_[i] == '[') ++depth;
      if (s_[i] == ']' && depth > 0) --depth;
      if (s_[i] == '>' && depth == 0) {
        AddText(pos_, i + 1, NodeKind::kDeclaration);
        pos_ = i + 1;
        return true;
      }
    }
    TakeRestAsText();
    return true;
  }

  bool ReadStartTag() {
    const size_t nameBegin = pos_ + 1;
    if (nameBegin >= end_ || !StartsName(s_[nameBegin])) return false;
    size_t i = nameBegin;
    while (i < end_ && !EndsName(s_[i])) ++i;
    const size_t nameEnd = i;
    i = FindTagClose(s_, i, end_);
    if (i == kNoTagClose) return false;
    if (i >= end_) {
      TakeRestAsText();
      return true;
    }
    AddElement(nameBegin, nameEnd, i);
    return true;
  }

  void AddElement(size_t nameBegin, size_t nameEnd, size_t close) {
    const bool selfClosing = close > nameEnd && s_[close - 1] == '/';
    const int node = doc_ == nullptr ? kNone : AddElementNode(nameBegin, nameEnd, close, selfClosing);
    if (open_.empty()) {
      if (result_.topElements++ == 0) result_.firstBegin = pos_;
      if (selfClosing) result_.lastEnd = close + 1;
    }
    if (!selfClosing) {
      // Filled in place: a whole element built on the stack first stalls its copy.
      OpenElement& open = open_.emplace_back();
      open.node = node;
      open.nameBegin = nameBegin;
      open.nameSize = nameEnd - nameBegin;
    }
    pos_ = close + 1;
  }

  int AddElementNode(size_t nameBegin, size_t nameEnd, size_t close, bool selfClosing) {
    size_t tailBegin = selfClosing ? close - 1 : close;
    while (tailBegin > nameEnd && IsWhite(s_[tailBegin - 1])) --tailBegin;
    const int node = doc_->NewNode(NodeKind::kElement, Span{pos_, tailBegin - pos_});
    Node& element = doc_->nodes[node];
    element.kind = NodeKind::kElement;
    element.selfClosing = selfClosing;
    element.tail = Span{tailBegin, close + 1 - tailBegin};
    element.nameSize = static_cast<uint32_t>(nameEnd - nameBegin);
    doc_->AppendChild(Container(), node);
    return node;
  }

  // Whether the element open at depth has this name; byte by byte, since names are short.
  bool OpenNameIs(size_t depth, std::string_view name) const {
    const OpenElement& open = open_[depth];
    if (open.nameSize != name.size()) return false;
    const char* own = s_ + open.nameBegin;
    for (size_t i = 0; i < name.size(); ++i) {
      if (own[i] != name[i]) return false;
    }
    return true;
  }

  bool ReadEndTag() {
    const size_t nameBegin = pos_ + 2;
    size_t i = nameBegin;
    while (i < end_ && !EndsName(s_[i])) ++i;
    const std::string_view name(s_ + nameBegin, i - nameBegin);
    while (i < end_ && IsWhite(s_[i])) ++i;
    if (i >= end_ || s_[i] != '>') return false;
    const size_t stop = i + 1;
    // Only a few levels are searched, so that a run of stray end tags under deep nesting costs
    // linear time; an end tag that closes nothing near is taken as text.
    size_t depth = open_.size();
    const size_t lowest = depth > kEndTagSearchLevels ? depth - kEndTagSearchLevels : 0;
    while (depth > lowest && !OpenNameIs(depth - 1, name)) --depth;
    if (depth == lowest) {
      result_.clean = false;
      AddText(pos_, stop);
    } else {
      // Elements left open inside the one closed here have no end tag of their own.
      if (depth != open_.size()) result_.clean = false;
      if (doc_ != nullptr) doc_->nodes[open_[depth - 1].node].end = Span{pos_, stop - pos_};
      open_.resize(depth - 1);
      if (open_.empty()) result_.lastEnd = stop;
    }
    pos_ = stop;
    return true;
  }

  Impl* doc_;
  const char* s_;
  size_t pos_;
  size_t end_;
  int container_;
  std::vector<OpenElement> open_;
  ParseResult result_;
};

XmlDocument::Impl::ParseResult XmlDocument::Impl::Parse(size_t begin, size_t end, int container) {
  return Parser(*this, begin, end, container).Run();
}

namespace {

// Whether text starts with name, byte by byte, since names are short.
bool NameAt(const char* text, std::string_view name) {
  for (size_t i = 0; i < name.size(); ++i) {
    if (text[i] != name[i]) return false;
  }
  return true;
}

}  // namespace

// The check of text made only of what the writers write: start tags with quoted attributes,
// matching end tags, text without "<", white space around the elements. It gives the parser's
// result for such text in one pass without the parser's general steps; it answers false at
// anything else (a comment, a declaration, a stray "<", an end tag that closes another element,
// text beside the elements, an element left open), which the parser then reads.
bool XmlDocument::Impl::QuickCheck(std::string_view text, ParseResult* result) {
  const char* s = text.data();
  const size_t n = text.size();
  std::vector<std::string_view> open;
  size_t pos = 0;
  while (pos < n) {
    if (s[pos] != '<') {
      const size_t stop = NextLessFrom(s, pos, n);
      if (open.empty() && SkipWhite(text, pos) < stop) return false;
      pos = stop;
      continue;
    }
    if (pos + 1 >= n) return false;
    if (s[pos + 1] == '/') {
      // Mostly the end tag of the element open last, as the writers write it.
      const std::string_view last = open.empty() ? std::string_view() : open.back();
      const size_t close = pos + 2 + last.size();
      if (!last.empty() && close < n && s[close] == '>' && NameAt(s + pos + 2, last)) {
        open.pop_back();
        pos = close + 1;
        if (open.empty()) result->lastEnd = pos;
        continue;
      }
      size_t i = pos + 2;
      while (i < n && !EndsName(s[i])) ++i;
      const size_t nameSize = i - pos - 2;
      while (i < n && IsWhite(s[i])) ++i;
      if (i >= n || s[i] != '>' || open.empty() || open.back().size() != nameSize ||
          !NameAt(s + pos + 2, open.back()))
        return false;
      open.pop_back();
      pos = i + 1;
      if (open.empty()) result->lastEnd = pos;
      continue;
    }
    if (!StartsName(s[pos + 1])) return false;
    size_t i = pos + 1;
    while (i < n && !EndsName(s[i])) ++i;
    const size_t nameEnd = i;
    if (i < n && s[i] != '>') i = FindTagClose(s, i, n);
    if (i >= n) return false;
    const bool selfClosing = i > nameEnd && s[i - 1] == '/';
    if (open.empty()) {
      if (result->topElements++ == 0) result->firstBegin = pos;
      if (selfClosing) result->lastEnd = i + 1;
    }
    if (!selfClosing) open.emplace_back(s + pos + 1, nameEnd - pos - 1);
    pos = i + 1;
  }
  return open.empty();
}

template <typename Write>
void XmlDocument::Impl::WriteText(Write write) const {
  int node = nodes[kDocumentNode].firstChild;
  while (node != kNone) {
    const Node& n = nodes[node];
    write(n.kind == NodeKind::kFragment ? fragments[n.text.offset] : View(n.text));
    if (n.kind == NodeKind::kElement) {
      write(View(n.tail));
      if (n.firstChild != kNone) {
        node = n.firstChild;
        continue;
      }
      write(View(n.end));
    }
    // Up to the nearest ancestor with a next sibling, closing the elements passed.
    while (node != kNone && nodes[node].next == kNone) {
      node = nodes[node].parent;
      if (node == kDocumentNode) return;
      write(View(nodes[node].end));
    }
    node = nodes[node].next;
  }
}

size_t XmlDocument::Impl::TextSize() const {
  size_t size = 0;
  WriteText([&size](std::string_view piece) { size += piece.size(); });
  return size;
}

std::string XmlDocument::Impl::Text() const {
  std::string out;
  out.reserve(TextSize());
  WriteText([&out](std::string_view piece) { out.append(piece); });
  return out;
}

bool XmlDocument::Impl::InsertFragment(int first, int last, bool singleElement) {
  const int lf = NewNode(NodeKind::kText, Append("\n"));
  nodes[last].next = lf;
  nodes[lf].next = kNone;
  Insert(first, lf, true);
  current = first;
  child = kNone;
  return singleElement;
}

XmlDocument::XmlDocument() : impl_(new Impl) {}
XmlDocument::~XmlDocument() = default;

bool XmlDocument::LoadText(const char* text) {
  Impl& d = *impl_;
  const size_t size = text == nullptr ? 0 : std::strlen(text);
  d.Reset();
  d.store.clear();
  if (size >= kMaxStore) return false;  // beyond what spans address: an empty document
  d.store.assign(text, size);
  const Impl::ParseResult result = d.Parse(0, d.store.size(), kDocumentNode);
  return result.clean && result.topElements == 1;
}

bool XmlDocument::FindNextElement(const char* name) {
  Impl& d = *impl_;
  if (name == nullptr) return false;
  const std::string_view wanted(name);
  int node = d.current == kNone ? d.nodes[d.parent].firstChild : d.nodes[d.current].next;
  for (; node != kNone; node = d.nodes[node].next) {
    if (d.nodes[node].kind == NodeKind::kElement && d.Name(node) == wanted) {
      d.current = node;
      d.child = kNone;
      return true;
    }
  }
  return false;
}

bool XmlDocument::EnterElement() {
  Impl& d = *impl_;
  if (!d.IsElement(d.current)) return false;  // none, or a fragment kept in place
  d.parent = d.current;
  d.current = (d.child != kNone && d.nodes[d.child].parent == d.parent) ? d.child : kNone;
  d.child = kNone;
  return true;
}

bool XmlDocument::LeaveElement() {
  Impl& d = *impl_;
  if (d.parent == kDocumentNode) return false;
  d.child = d.current;
  d.current = d.parent;
  d.parent = d.nodes[d.parent].parent;
  return true;
}

std::string XmlDocument::GetAttribute(const char* name) const {
  const Impl& d = *impl_;
  if (name == nullptr || !d.IsElement(d.current)) return {};
  const std::string_view tag = d.View(d.nodes[d.current].text);
  AttributePlace place;
  if (!FindAttribute(tag, d.nodes[d.current].nameSize, name, &place)) return {};
  const std::string_view value = AttributeValue(tag, place);
  std::string out;
  xml::AppendDecoded(value.data(), value.size(), &out);
  return out;
}

std::string XmlDocument::GetElementText() const {
  const Impl& d = *impl_;
  if (!d.IsElement(d.current)) return {};
  const Node& element = d.nodes[d.current];
  std::string out;
  if (element.textInTail) {
    const std::string_view text = d.View(element.tail).substr(1);  // after the ">"
    xml::AppendDecoded(text.data(), text.size(), &out);
  }
  for (int n = element.firstChild; n != kNone; n = d.nodes[n].next) {
    const Node& node = d.nodes[n];
    const std::string_view text = d.View(node.text);
    switch (node.kind) {
      case NodeKind::kElement:
      case NodeKind::kFragment:
        return {};
      case NodeKind::kText:
        xml::AppendDecoded(text.data(), text.size(), &out);
        break;
      case NodeKind::kCData:
        out.append(text.substr(9, text.size() - 12));  // between "<![CDATA[" and "]]>"
        break;
      default:
        break;  // comments and processing instructions are not text
    }
  }
  return out;
}

bool XmlDocument::AddElement(const char* name, const char* text) {
  Impl& d = *impl_;
  if (name == nullptr || *name == '\0') return false;
  const std::string_view elementName(name);
  const bool hasText = text != nullptr && *text != '\0';
  const size_t textSize = hasText ? std::strlen(text) : 0;
  if (elementName.size() > kMaxStore / 4 || textSize > kMaxStore / 8 ||
      !d.Fits(2 * elementName.size() + 5 * textSize + 8)) {
    return false;
  }
  // One node per element: "<name" is its text, ">" and the escaped text or "/>" its tail, the
  // end tag and the LF of the layout its end.
  const size_t start = d.store.size();
  d.store.push_back('<');
  d.store.append(elementName);
  const size_t tailStart = d.store.size();
  if (hasText) {
    d.store.push_back('>');
    AppendEscaped(&d.store, std::string_view(text, textSize), false);
  } else {
    d.store.append("/>");
  }
  const size_t endStart = d.store.size();
  if (hasText) {
    d.store.append("</");
    d.store.append(elementName);
    d.store.push_back('>');
  }
  d.store.push_back('\n');
  const int element = d.NewNode(NodeKind::kElement, Span{start, tailStart - start});
  Node& node = d.nodes[element];
  node.nameSize = static_cast<uint32_t>(elementName.size());
  node.selfClosing = !hasText;
  node.textInTail = hasText;
  node.trailingLf = true;
  if (hasText) {
    node.tail = Span{tailStart, endStart - tailStart};
    node.end = Span{endStart, d.store.size() - endStart};
  } else {
    node.tail = Span{tailStart, d.store.size() - tailStart};
  }
  node.next = kNone;
  d.Insert(element, element, true);
  d.current = element;
  d.child = kNone;
  return true;
}

XmlDocument::Element XmlDocument::CurrentElement() const {
  return impl_->current == kNone ? kNoElement : impl_->current;
}

bool XmlDocument::SetAttributeAt(Element element, const char* name, const char* value) {
  Impl& d = *impl_;
  if (!d.IsElement(element) || name == nullptr || *name == '\0') return false;
  const size_t nameSize = std::strlen(name);
  const size_t valueSize = value == nullptr ? 0 : std::strlen(value);
  if (nameSize > kMaxStore / 4 || valueSize > kMaxStore / 8 ||
      !d.Fits(d.nodes[element].text.size + nameSize + 6 * valueSize + 8)) {
    return false;
  }
  std::string quoted = "\"";
  AppendEscaped(&quoted, std::string_view(value == nullptr ? "" : value, valueSize), true);
  quoted.push_back('"');
  const std::string tag(d.View(d.nodes[element].text));
  AttributePlace place;
  std::string updated;
  if (FindAttribute(tag, d.nodes[element].nameSize, name, &place)) {
    // An existing attribute keeps its place; only its value is rewritten.
    const size_t cut = place.hasValue ? place.valueBegin : place.nameEnd;
    updated = tag.substr(0, cut) + (place.hasValue ? "" : "=") + quoted +
              tag.substr(place.valueEnd);
  } else {
    updated = tag + " " + name + "=" + quoted;
  }
  d.nodes[element].text = d.Append(updated);
  return true;
}

bool XmlDocument::AddCopiedFragment(const char* text) {
  Impl& d = *impl_;
  const size_t size = text == nullptr ? 0 : std::strlen(text);
  if (size > kMaxStore / 2 || !d.Fits(size + 1)) return false;
  const size_t begin = d.store.size();
  d.store.append(text == nullptr ? "" : text, size);
  const size_t end = d.store.size();
  const int container = d.NewNode(NodeKind::kDocument, Span{});
  const Impl::ParseResult result = d.Parse(begin, end, container);
  if (!result.clean || result.topElements == 0) {
    d.nodes.resize(static_cast<size_t>(container));
    if (begin == end) return false;
    const int raw = d.NewNode(NodeKind::kText, Span{begin, end - begin});
    d.Insert(raw, raw, false);
    return false;
  }
  // From the first top-level element to the last one; what stands around them is dropped.
  int first = d.nodes[container].firstChild;
  while (d.nodes[first].kind != NodeKind::kElement) first = d.nodes[first].next;
  int last = d.nodes[container].lastChild;
  while (d.nodes[last].kind != NodeKind::kElement) last = d.nodes[last].prev;
  return d.InsertFragment(first, last, result.topElements == 1);
}

XmlDocument::FragmentCheck XmlDocument::CheckFragment(std::string_view text) {
  Impl::ParseResult result;
  if (!Impl::QuickCheck(text, &result)) result = Impl::Parser(text).Run();
  FragmentCheck check;
  check.clean = result.clean;
  check.topElements = result.topElements;
  check.firstBegin = result.firstBegin;
  check.lastEnd = result.lastEnd;
  check.hasNul = std::memchr(text.data(), '\0', text.size()) != nullptr;
  return check;
}

bool XmlDocument::AddXmlFragmentInPlace(XmlFragmentBlocks& blocks) {
  blocks.CheckWritten();
  return AddXmlFragmentInPlace(std::vector<std::string_view>(blocks.blocks_.begin(), blocks.blocks_.end()),
                               blocks.checks_);
}

// Pieces of whole elements parse alike apart and joined: the parser starts every piece with no
// element open, as it would at that point of the joined text. So their results add up, and the
// stretch runs from the first element of the first piece that has one to the end of the last
// element of the last such piece.
bool XmlDocument::AddXmlFragmentInPlace(const std::vector<std::string_view>& pieces,
                                        const std::vector<FragmentCheck>& checks) {
  Impl& d = *impl_;
  size_t total = 0;
  int topElements = 0;
  bool whole = true;  // every piece clean and without NUL (which would end the joined text)
  for (size_t i = 0; i < pieces.size(); ++i) {
    total += pieces[i].size();
    whole = whole && checks[i].clean && !checks[i].hasNul;
    topElements += checks[i].topElements;
  }
  if (!whole || topElements == 0) {
    std::string joined;
    for (std::string_view piece : pieces) joined.append(piece);
    return AddCopiedFragment(joined.c_str());
  }
  if (total > kMaxStore / 2 || !d.Fits(1)) return false;
  size_t first = 0, last = pieces.size() - 1;
  while (checks[first].topElements == 0) ++first;
  while (checks[last].topElements == 0) --last;
  int head = kNone, tail = kNone;
  for (size_t i = first; i <= last; ++i) {
    const size_t begin = i == first ? checks[i].firstBegin : 0;
    const size_t end = i == last ? checks[i].lastEnd : pieces[i].size();
    const int node = d.NewNode(NodeKind::kFragment, Span{d.fragments.size(), 0});
    d.fragments.push_back(pieces[i].substr(begin, end - begin));
    if (tail == kNone) {
      head = node;
    } else {
      d.nodes[tail].next = node;
    }
    tail = node;
  }
  const bool single = d.InsertFragment(head, tail, topElements == 1);
  d.current = tail;  // the pieces are one unit: what is added next goes after all of them
  return single;
}

XmlFragmentBlocks::XmlFragmentBlocks(size_t blockBytes) : blockBytes_(blockBytes) {}

std::string& XmlFragmentBlocks::Block() {
  if (blocks_.empty() || blocks_.back().size() >= blockBytes_ - blockBytes_ / 8) {
    CheckWritten();
    blocks_.emplace_back();
    if (blocks_.size() > 1) blocks_.back().reserve(blockBytes_);
  }
  return blocks_.back();
}

// Checks every block not yet checked; only the last can be open, and it is checked once no more
// is written to it.
void XmlFragmentBlocks::CheckWritten() {
  while (checks_.size() < blocks_.size()) checks_.push_back(XmlDocument::CheckFragment(blocks_[checks_.size()]));
}

std::string XmlDocument::GetDocumentText() const { return impl_->Text(); }

char* XmlDocument::GetDocumentTextOnHeap() const {
  const size_t size = impl_->TextSize();
  char* text = static_cast<char*>(std::malloc(size + 1));
  if (text == nullptr) return nullptr;
  char* at = text;
  impl_->WriteText([&at](std::string_view piece) {
    std::memcpy(at, piece.data(), piece.size());
    at += piece.size();
  });
  *at = '\0';
  return text;
}

XmlAppender::XmlAppender(std::string& out) : out_(out) {}

XmlAppender::~XmlAppender() {
  // While an exception unwinds the text is abandoned anyway, and a failure to append here
  // would end the host process.
  if (std::uncaught_exceptions() > 0) return;
  try {
    while (!open_.empty()) LeaveElement();
  } catch (...) {
  }
}

// Each element is written whole at once; an attribute set afterwards goes in at the end of its
// start tag, and entering an element without text takes its "/>" LF back, since what follows
// decides how it closes.
void XmlAppender::AddElement(const char* name, const char* text) {
  if (!open_.empty() && !open_.back().hasContent) {
    out_.append(">\n");
    open_.back().hasContent = true;
  }
  const size_t nameSize = std::strlen(name);
  const std::string_view value = text == nullptr ? std::string_view() : std::string_view(text);
  lastStart_ = out_.size();
  lastTagEnd_ = lastStart_ + 1 + nameSize;
  lastNameSize_ = nameSize;
  lastHasText_ = !value.empty();
  hasLast_ = true;
  if (!lastHasText_) {
    char* at = Extend(nameSize + 4);
    *at++ = '<';
    at = CopyBytes(at, name, nameSize);
    std::memcpy(at, "/>\n", 3);
    return;
  }
  if (!NeedsEscape(value)) {
    // The usual element: written whole in one step.
    char* at = Extend(2 * nameSize + value.size() + 6);
    *at++ = '<';
    at = CopyBytes(at, name, nameSize);
    *at++ = '>';
    at = CopyBytes(at, value.data(), value.size());
    *at++ = '<';
    *at++ = '/';
    at = CopyBytes(at, name, nameSize);
    std::memcpy(at, ">\n", 2);
    return;
  }
  out_.push_back('<');
  out_.append(name, nameSize);
  out_.push_back('>');
  AppendEscaped(&out_, value, false);
  out_.append("</");
  out_.append(name, nameSize);
  out_.append(">\n");
}

char* XmlAppender::Extend(size_t bytes) {
  const size_t at = out_.size();
  out_.resize(at + bytes);
  return &out_[at];
}

void XmlAppender::SetAttribute(const char* name, const char* value) {
  if (!hasLast_) return;
  std::string attribute = " ";
  attribute.append(name);
  attribute.append("=\"");
  AppendEscaped(&attribute, value == nullptr ? "" : value, true);
  attribute.push_back('"');
  out_.insert(lastTagEnd_, attribute);
  lastTagEnd_ += attribute.size();
}

void XmlAppender::EnterElement() {
  if (!hasLast_ || lastHasText_) return;
  out_.resize(out_.size() - 3);  // its "/>" and LF
  open_.push_back(OpenElement{out_.substr(lastStart_ + 1, lastNameSize_), false});
  hasLast_ = false;
}

void XmlAppender::LeaveElement() {
  if (open_.empty()) return;
  const OpenElement& element = open_.back();
  if (element.hasContent) {
    out_.append("</");
    out_.append(element.name);
    out_.append(">\n");
  } else {
    out_.append("/>\n");
  }
  open_.pop_back();
  hasLast_ = false;
}

}  // namespace zv
