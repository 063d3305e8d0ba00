/*
 * Builds, searches and rereads documents through XmlDocument and compares the exact bytes written,
 * the cursor's position and the results returned. Most tests load a text, move with
 * FindNextElement, EnterElement and LeaveElement, change something at that position and compare
 * GetDocumentText. Fragments reach a document through XmlFragmentBlocks, which must live as long
 * as the document, so tests declare them before it. Fixed tables give the layout, reference and
 * well-formedness rules, while seeded random runs compare a built document with its reparsed twin
 * and feed damaged texts to the parser. XmlAppender is held to the same layout as the document.
 */
#include "util/xml/xml_document.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <deque>
#include <string>
#include <vector>

namespace zv {
namespace {

// The CR LF at the end is part of the loaded text and stays as it is, while the line ends written
// after added elements are a single LF.
const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n";

// Loads text, walks a path of element names down from the top level (entering all but the last)
// and leaves the last one current.
void LoadAndFind(XmlDocument* doc, const char* text, const std::vector<const char*>& path) {
  // The result is ignored because callers also load texts that are not well-formed, such as the
  // declaration alone. With an empty path the loop does nothing and no element is current.
  doc->LoadText(text);
  for (size_t i = 0; i < path.size(); ++i) {
    // A failed ASSERT here leaves only this helper; the calling test goes on with the cursor where
    // it stopped.
    ASSERT_TRUE(doc->FindNextElement(path[i])) << path[i];
    if (i + 1 < path.size()) {
      ASSERT_TRUE(doc->EnterElement());
    }
  }
}

// Adds text the one way the product adds a fragment: written into blocks, here one block. The
// document may keep the text where it is, so the blocks go into `kept`, which must outlive it.
bool AddFragment(XmlDocument* doc, const std::string& text, std::deque<XmlFragmentBlocks>* kept) {
  // A deque doesn't move its elements when it grows at the end, so documents may go on referring
  // to blocks added earlier.
  kept->emplace_back();
  kept->back().Block() = text;
  return doc->AddXmlFragmentInPlace(kept->back());
}

// A NUL in a block makes the document copy the text up to it instead of keeping it in place,
// as a zero byte in a device text would: the copy is read into elements that can be entered,
// found and read.
std::string CopiedAtNul(std::string text) {
  // The NUL counts in the string's size, so it reaches the block as a byte of its own and isn't
  // lost as a terminator.
  text.push_back('\0');
  return text;
}

// ---- layout of the text written

TEST(XmlLayout, ErrorEnvelopeIsExactlyNineLines) {
  XmlDocument doc;
  EXPECT_FALSE(doc.LoadText(kDeclaration));  // not well-formed on its own; builders ignore that
  ASSERT_TRUE(doc.AddElement("business"));
  ASSERT_TRUE(doc.SetAttributeAt(doc.CurrentElement(), "id", "ERROR"));
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.AddElement("body"));
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.AddElement("output"));
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.AddElement("returncode", "-3"));
  // The text mixes GBK characters with all three characters that element text escapes.
  ASSERT_TRUE(doc.AddElement("returnmsg", "XML输入格式、内容有误<&>"));
  EXPECT_TRUE(doc.LeaveElement());
  EXPECT_TRUE(doc.LeaveElement());
  EXPECT_TRUE(doc.LeaveElement());
  // Three levels were entered, so the fourth call finds no parent to return to and reports false.
  EXPECT_FALSE(doc.LeaveElement());
  EXPECT_EQ(doc.GetDocumentText(),
            "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n"
            "<business id=\"ERROR\">\n"
            "<body>\n"
            "<output>\n"
            "<returncode>-3</returncode>\n"
            "<returnmsg>XML输入格式、内容有误&lt;&amp;&gt;</returnmsg>\n"
            "</output>\n"
            "</body>\n"
            "</business>\n");
}

TEST(XmlLayout, ResponseWithNestedGroup) {
  XmlDocument doc;
  doc.LoadText(kDeclaration);
  doc.AddElement("business");
  doc.SetAttributeAt(doc.CurrentElement(), "comment", "发票查询");
  doc.SetAttributeAt(doc.CurrentElement(), "id", "FPCX");
  doc.EnterElement();
  doc.AddElement("body");
  doc.EnterElement();
  doc.AddElement("output");
  doc.EnterElement();
  doc.AddElement("nsrsbh", "T");
  doc.AddElement("group");
  doc.EnterElement();
  doc.AddElement("fpdm", "U");
  doc.AddElement("fphm", "");
  // Leaving makes group the current element again, so the next element is placed after it and not
  // inside it.
  doc.LeaveElement();
  doc.AddElement("returncode", "0");
  doc.AddElement("returnmsg", "成功");
  // The text is complete although three levels are still entered: an end tag is written as soon as
  // its parent gets content, not when the cursor leaves.
  EXPECT_EQ(doc.GetDocumentText(),
            "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n"
            "<business comment=\"发票查询\" id=\"FPCX\">\n"
            "<body>\n"
            "<output>\n"
            "<nsrsbh>T</nsrsbh>\n"
            "<group>\n"
            "<fpdm>U</fpdm>\n"
            "<fphm/>\n"
            "</group>\n"
            "<returncode>0</returncode>\n"
            "<returnmsg>成功</returnmsg>\n"
            "</output>\n"
            "</body>\n"
            "</business>\n");
}

// One insertion of <new>: `loaded` and `path` set the cursor, `enter` decides between adding after
// the last element of the path and adding inside it.
struct LayoutCase {
  const char* name;
  const char* loaded;
  std::vector<const char*> path;  // empty: no current element at the top level
  bool enter;                     // enter the last element of the path before adding
  const char* added;              // text of the new element (null: none)
  const char* want;
};

// With a current element the new one goes after it, past white space if a '<' follows and directly
// behind it otherwise. Without one it goes in front of the parent's end tag, or to the end of the
// text at the top level. An LF follows it in each case. In the second row the white space in front
// of <c/> ends up in front of <new/>, and <c/> starts its line without indentation.
TEST(XmlLayout, InsertionPointTable) {
  const LayoutCase cases[] = {
      {"top level without current element goes to the end", kDeclaration, {}, false, nullptr,
       "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<new/>\n"},
      {"after current element, over white space up to '<'", "<a>\n  <b/>\n  <c/></a>", {"a", "b"},
       false, nullptr, "<a>\n  <b/>\n  <new/>\n<c/></a>"},
      {"after current element, over white space up to the end tag", "<a>\n  <b/>\n  </a>",
       {"a", "b"}, false, "x", "<a>\n  <b/>\n  <new>x</new>\n</a>"},
      {"after current element, text follows: stays put", "<a><b/> tail</a>", {"a", "b"}, false,
       nullptr, "<a><b/><new/>\n tail</a>"},
      {"after current element, a comment follows", "<a><b/>\r\n\t<!--c--></a>", {"a", "b"}, false,
       nullptr, "<a><b/>\r\n\t<new/>\n<!--c--></a>"},
      {"top level, only white space after the element", "<a/>\n\n ", {"a"}, false, nullptr,
       "<a/>\n\n <new/>\n"},
      {"no current element: in front of the parent's end tag", "<a>text<b/>\n</a>", {"a"}, true,
       nullptr, "<a>text<b/>\n<new/>\n</a>"},
      {"empty parent with attribute is split", "<business id=\"ERROR\"/>", {"business"}, true,
       nullptr, "<business id=\"ERROR\">\n<new/>\n</business>"},
      {"empty parent with white space before />", "<a x='1' />", {"a"}, true, "t",
       "<a x='1' >\n<new>t</new>\n</a>"},
      {"parent without content gets an LF after its start tag", "<a></a>", {"a"}, true, nullptr,
       "<a>\n<new/>\n</a>"},
      {"parent holding only white space gets no extra LF", "<a> </a>", {"a"}, true, nullptr,
       "<a> <new/>\n</a>"},
      {"nested empty parent", "<a>\n<b/>\n</a>\n", {"a", "b"}, true, nullptr,
       "<a>\n<b>\n<new/>\n</b>\n</a>\n"},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    XmlDocument doc;
    LoadAndFind(&doc, c.loaded, c.path);
    // Entering makes no element current in these rows, since none of the elements entered has a
    // remembered child.
    if (c.enter) {
      ASSERT_TRUE(doc.EnterElement());
    }
    // With a null text the element is written as an empty tag.
    ASSERT_TRUE(doc.AddElement("new", c.added));
    EXPECT_EQ(doc.GetDocumentText(), c.want);
  }
}

// The LF written after an added element must stay behind anything inserted directly after it.
TEST(XmlLayout, AddedElementsFollowedByTextOrChildren) {
  // Declared before the document and therefore destroyed after it, as text kept in place requires.
  std::deque<XmlFragmentBlocks> kept;
  XmlDocument doc;
  doc.LoadText("");
  doc.AddElement("a");
  EXPECT_FALSE(AddFragment(&doc, "text", &kept));  // right after <a/>, in front of its LF
  EXPECT_EQ(doc.GetDocumentText(), "<a/>text\n");
  doc.AddElement("b");  // text follows a: b stays right after it
  EXPECT_EQ(doc.GetDocumentText(), "<a/><b/>\ntext\n");
  doc.AddElement("c", "v");  // after b its own LF and then text: in front of that LF again
  EXPECT_EQ(doc.GetDocumentText(), "<a/><b/><c>v</c>\n\ntext\n");

  // The attribute goes into a start tag whose element already carries text; the next comparison
  // shows both in place.
  doc.SetAttributeAt(doc.CurrentElement(), "x", "1");
  ASSERT_TRUE(doc.EnterElement());  // into <c>v</c>: its text is content, so no extra LF
  doc.AddElement("d");
  EXPECT_EQ(doc.GetDocumentText(), "<a/><b/><c x=\"1\">v<d/>\n</c>\n\ntext\n");
  // Leaving makes c current, so the reads that follow are about c and not about d.
  ASSERT_TRUE(doc.LeaveElement());
  EXPECT_EQ(doc.GetElementText(), "");  // c now holds an element

  ASSERT_TRUE(doc.EnterElement());  // back at d; into it, splitting <d/>
  ASSERT_TRUE(doc.EnterElement());
  doc.AddElement("e", "w");
  // Splitting <d/> puts an LF behind its new start tag, and the LF that followed <d/> now follows
  // </d>.
  EXPECT_EQ(doc.GetDocumentText(), "<a/><b/><c x=\"1\">v<d>\n<e>w</e>\n</d>\n</c>\n\ntext\n");

  XmlDocument reread;
  // Reloading must neither add nor lose a line end. The load result is not checked because text
  // outside an element makes this document not well-formed.
  const std::string text = doc.GetDocumentText();
  reread.LoadText(text.c_str());
  EXPECT_EQ(reread.GetDocumentText(), text);
  ASSERT_TRUE(reread.FindNextElement("c"));
  EXPECT_EQ(reread.GetAttribute("x"), "1");
}

// A document built in memory and the same document parsed from its text are held differently
// (added elements carry their text and LF inline). At every step of random building the next
// operation must write the same bytes to both.
class BuildSequence {
 public:
  // The same seed gives the same operations, so a failure can be repeated from the seed and the
  // step in its message.
  explicit BuildSequence(unsigned seed) : state_(seed) {}

  // Five of the seven operations change the text and are done on both documents; the other two
  // move only the cursor of `doc_` and the model of it. The twin is thrown away after one change,
  // so differences can't build up in it.
  void Run(const char* loaded, int steps) {
    doc_.LoadText(loaded);
    for (int step = 0; step < steps; ++step) {
      const unsigned op = Next() % 7;
      if (op == 5) {
        Enter();
      } else if (op == 6) {
        Leave();
      } else {
        // Must outlive the twin, which may refer to the blocks; hence the order of these two
        // declarations.
        std::deque<XmlFragmentBlocks> twinKept;
        XmlDocument twin;
        // Has to come before the change: the twin takes over the text and the cursor as they are
        // now, and both documents then receive the same operation.
        Position(&twin);
        Mutate(op, &twin, &twinKept);
        ASSERT_EQ(twin.GetDocumentText(), doc_.GetDocumentText()) << "step " << step;
      }
    }
  }

 private:
  // The low bits of such a generator repeat after short periods, so the upper half is used.
  unsigned Next() {
    state_ = state_ * 1103515245u + 12345u;
    return state_ >> 16;
  }

  // A name is given out once. Position relies on this: a search by name from the start of a level
  // can't stop at another element.
  std::string NewName() { return "n" + std::to_string(++names_); }

  // Loads the document's text into twin and walks to the same position.
  void Position(XmlDocument* twin) {
    twin->LoadText(doc_.GetDocumentText().c_str());
    // The ancestors are listed from the outermost inwards, the order in which they have to be
    // entered.
    for (const std::string& name : ancestors_) {
      ASSERT_TRUE(twin->FindNextElement(name.c_str()));
      ASSERT_TRUE(twin->EnterElement());
    }
    if (!current_.empty()) {
      ASSERT_TRUE(twin->FindNextElement(current_.c_str()));
    }
  }

  // Random choices are made once, before the calls, and passed to both documents; drawing inside
  // each call would give the two different operations. `current_` follows the cursor by name.
  void Mutate(unsigned op, XmlDocument* twin, std::deque<XmlFragmentBlocks>* twinKept) {
    // The texts cover the empty element, plain text, characters to be escaped, GBK bytes and
    // content made of white space alone.
    static const char* const kTexts[] = {"", "t", "a<b&c", "中文", " "};
    const std::string name = NewName();
    if (op <= 1) {
      const char* text = kTexts[Next() % 5];
      doc_.AddElement(name.c_str(), text);
      twin->AddElement(name.c_str(), text);
      current_ = name;
    } else if (op == 2) {
      // Returning without a change is harmless: the twin was just loaded from the same text, so
      // the comparison still holds.
      if (current_.empty()) return;
      const char* attribute = Next() % 2 ? "id" : "comment";
      doc_.SetAttributeAt(doc_.CurrentElement(), attribute, name.c_str());
      twin->SetAttributeAt(twin->CurrentElement(), attribute, name.c_str());
    } else if (op == 3) {
      // Copied, so that its first element is current and can be entered, as in the twin.
      const std::string fragment = CopiedAtNul(
          Next() % 2 ? " <" + name + ">x</" + name + ">\n" : "<" + name + "/><z" + name + "/>");
      AddFragment(&doc_, fragment, &kept_);
      AddFragment(twin, fragment, twinKept);
      // In the form with two elements the first one becomes current, so `name` is right for both
      // forms.
      current_ = name;
    } else {
      // Text that reparses as text: an unclosed tag would change the twin's tree.
      const char* junk = Next() % 2 ? "junk" : " a & b ";
      // `current_` stays as it is, because a fragment without elements leaves the cursor where it
      // was.
      AddFragment(&doc_, junk, &kept_);
      AddFragment(twin, junk, twinKept);
    }
  }

  // Follows the cursor's rule for entering: the child current when this same parent was last left
  // becomes current again, otherwise none does.
  void Enter() {
    if (current_.empty()) return;
    ASSERT_TRUE(doc_.EnterElement());
    ancestors_.push_back(current_);
    const bool remembers = !remembered_.empty() && remembered_.back().first == current_;
    current_ = remembers ? remembered_.back().second : std::string();
    // The memory is spent once a level has been entered; it must not apply to a later entry.
    remembered_.clear();
  }

  void Leave() {
    if (ancestors_.empty()) return;
    ASSERT_TRUE(doc_.LeaveElement());
    // An empty child is stored too and then means that nothing is remembered. Assigning replaces
    // the earlier pair, so at most one is held.
    remembered_ = {{ancestors_.back(), current_}};
    current_ = ancestors_.back();
    ancestors_.pop_back();
  }

  // Stands before `doc_` so that it is destroyed after it.
  std::deque<XmlFragmentBlocks> kept_;
  XmlDocument doc_;
  unsigned state_;
  int names_ = 0;
  std::vector<std::string> ancestors_;
  std::string current_;  // empty: no current element
  std::vector<std::pair<std::string, std::string>> remembered_;  // {parent, child}
};

// Each of the three starting texts serves 20 of the 60 seeds: a declaration alone, nothing at all,
// and an indented document with text after a child.
TEST(XmlLayout, BuiltAndReparsedDocumentsGrowAlike) {
  const char* const starts[] = {kDeclaration, "", "<r>\n  <s>text</s>\n  tail\n</r>\n"};
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    BuildSequence(seed).Run(starts[seed % 3], 80);
  }
}

TEST(XmlLayout, EmptyTextWritesEmptyElementAndNameIsRequired) {
  XmlDocument doc;
  doc.LoadText("");
  EXPECT_TRUE(doc.AddElement("a", ""));
  EXPECT_TRUE(doc.AddElement("b", nullptr));
  EXPECT_TRUE(doc.AddElement("c", "1"));
  // A refused call adds nothing, as the final text shows, so a caller needn't clean up after it.
  EXPECT_FALSE(doc.AddElement("", "x"));
  EXPECT_FALSE(doc.AddElement(nullptr, "x"));
  EXPECT_EQ(doc.GetDocumentText(), "<a/>\n<b/>\n<c>1</c>\n");
}

// Reading gives back the characters that were passed in, not their escaped form. In element text
// the quotes stay unescaped, while '<', '>' and '&' become references.
TEST(XmlLayout, AddedElementBecomesCurrentAndReadsBack) {
  XmlDocument doc;
  doc.LoadText(kDeclaration);
  doc.AddElement("a", "x<y>&\"z'");
  EXPECT_EQ(doc.GetElementText(), "x<y>&\"z'");
  doc.AddElement("b");
  EXPECT_EQ(doc.GetElementText(), "");
  EXPECT_EQ(doc.GetDocumentText(),
            std::string(kDeclaration) + "<a>x&lt;y&gt;&amp;\"z'</a>\n<b/>\n");
}

TEST(XmlLayout, GbkBytesPassThroughUnchanged) {
  // Second bytes of GBK characters span 0x40-0xFE: letters, '[', '\\', '|' among them.
  const std::string gbk = "纳税人\x81\x40\x95\x5c\xfe\x7c\xaa\xfe";
  XmlDocument doc;
  doc.LoadText("");
  doc.AddElement("mc", gbk.c_str());
  // The same bytes go through both ways of writing, as text and as an attribute value.
  doc.SetAttributeAt(doc.CurrentElement(), "comment", gbk.c_str());
  EXPECT_EQ(doc.GetElementText(), gbk);
  EXPECT_EQ(doc.GetAttribute("comment"), gbk);
  const std::string text = doc.GetDocumentText();
  // The second bytes must not be taken for markup or escaped, so the value stands in the text byte
  // for byte.
  EXPECT_EQ(text, "<mc comment=\"" + gbk + "\">" + gbk + "</mc>\n");

  // Loading is the other half of the check: the parser has to step over two-byte characters and
  // find the same value and the same element end.
  XmlDocument reread;
  EXPECT_TRUE(reread.LoadText(text.c_str()));
  ASSERT_TRUE(reread.FindNextElement("mc"));
  EXPECT_EQ(reread.GetElementText(), gbk);
  EXPECT_EQ(reread.GetAttribute("comment"), gbk);
  EXPECT_EQ(reread.GetDocumentText(), text);
}

// ---- attributes

TEST(XmlAttributes, PlacementReplacementAndEscaping) {
  struct Case {
    const char* name;
    const char* loaded;
    const char* attribute;
    const char* value;
    const char* want;
  };
  // A new attribute goes directly behind the last one, or behind the element name, and in front of
  // any white space that precedes the end of the tag. An existing one keeps its place and gets
  // double quotes. Unlike element text, a value has its quotes escaped too, because it stands
  // between quotes.
  const Case cases[] = {
      {"before />", "<a/>", "id", "1", "<a id=\"1\"/>"},
      {"before >", "<a></a>", "id", "1", "<a id=\"1\"></a>"},
      {"before white space in front of />", "<a x=\"0\"  />", "id", "1",
       "<a x=\"0\" id=\"1\"  />"},
      {"before white space in front of >", "<a\n></a>", "id", "1", "<a id=\"1\"\n></a>"},
      {"replaced in place", "<a x=\"0\" id=\"old\" y=\"2\"/>", "id", "new",
       "<a x=\"0\" id=\"new\" y=\"2\"/>"},
      {"single quotes become double quotes", "<a id='old'/>", "id", "v", "<a id=\"v\"/>"},
      {"name that only prefixes another", "<a idx=\"0\"/>", "id", "1",
       "<a idx=\"0\" id=\"1\"/>"},
      {"value escaped", "<a/>", "v", "<&>\"'", "<a v=\"&lt;&amp;&gt;&quot;&apos;\"/>"},
      {"null value is empty", "<a/>", "v", nullptr, "<a v=\"\"/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XmlDocument doc;
    LoadAndFind(&doc, c.loaded, {"a"});
    ASSERT_TRUE(doc.SetAttributeAt(doc.CurrentElement(), c.attribute, c.value));
    EXPECT_EQ(doc.GetDocumentText(), c.want);
    // The value reads back decoded, and one set from null reads as an empty string.
    EXPECT_EQ(doc.GetAttribute(c.attribute), c.value == nullptr ? "" : c.value);
  }
}

TEST(XmlAttributes, OrderOfFirstSettingIsKept) {
  XmlDocument doc;
  doc.LoadText("");
  doc.AddElement("business");
  // The handle is taken once and used for three settings, although the start tag grows in between.
  const XmlDocument::Element business = doc.CurrentElement();
  doc.SetAttributeAt(business, "comment", "c");
  doc.SetAttributeAt(business, "id", "X");
  // Setting a name again changes its value but not its place, so comment stays in front of id.
  doc.SetAttributeAt(business, "comment", "d");
  doc.EnterElement();
  doc.AddElement("body");
  EXPECT_EQ(doc.GetDocumentText(), "<business comment=\"d\" id=\"X\">\n<body/>\n</business>\n");
}

TEST(XmlAttributes, InvalidTargetsFail) {
  XmlDocument doc;
  doc.LoadText("<a>text</a>");
  EXPECT_FALSE(doc.SetAttributeAt(doc.CurrentElement(), "id", "1"));  // no current element
  EXPECT_FALSE(doc.SetAttributeAt(XmlDocument::kNoElement, "id", "1"));
  EXPECT_FALSE(doc.SetAttributeAt(12345, "id", "1"));
  EXPECT_FALSE(doc.SetAttributeAt(0, "id", "1"));
  ASSERT_TRUE(doc.FindNextElement("a"));
  EXPECT_FALSE(doc.SetAttributeAt(doc.CurrentElement(), "", "1"));
  EXPECT_FALSE(doc.SetAttributeAt(doc.CurrentElement(), nullptr, "1"));
  // None of the refused calls may have changed a byte.
  EXPECT_EQ(doc.GetDocumentText(), "<a>text</a>");
}

TEST(XmlAttributes, ReadWithReferencesAndQuotes) {
  XmlDocument doc;
  // The load succeeds although z has no quotes and w has no value: the check for well-formedness
  // is more lenient here than XML itself.
  ASSERT_TRUE(doc.LoadText("<a x='1\"2' y = \"&lt;&#65;&quot;\" z=bare w>t</a>"));
  EXPECT_EQ(doc.GetAttribute("x"), "");  // no current element
  ASSERT_TRUE(doc.FindNextElement("a"));
  EXPECT_EQ(doc.GetAttribute("x"), "1\"2");
  EXPECT_EQ(doc.GetAttribute("y"), "<A\"");
  EXPECT_EQ(doc.GetAttribute("z"), "bare");
  EXPECT_EQ(doc.GetAttribute("w"), "");
  EXPECT_EQ(doc.GetAttribute("X"), "");  // names are case-sensitive
  EXPECT_EQ(doc.GetAttribute("missing"), "");
}

// ---- fragments

TEST(XmlFragment, OneElementIsInsertedLikeAnElement) {
  std::deque<XmlFragmentBlocks> kept;
  XmlDocument doc;
  doc.LoadText("<output/>");
  doc.FindNextElement("output");
  doc.EnterElement();
  // The white space around the element and the comment behind it are dropped, and a single LF
  // follows the element. The result is true because the fragment holds exactly one element.
  EXPECT_TRUE(AddFragment(&doc, CopiedAtNul("\n <group a=\"1\"><fpdm>1</fpdm></group> <!--after-->\n"), &kept));
  EXPECT_EQ(doc.GetAttribute("a"), "1");  // its first element is current
  // Placed behind the fragment's LF, because the first element of the copied fragment became
  // current.
  doc.AddElement("returncode", "0");
  EXPECT_EQ(doc.GetDocumentText(),
            "<output>\n<group a=\"1\"><fpdm>1</fpdm></group>\n<returncode>0</returncode>\n"
            "</output>");
  ASSERT_TRUE(doc.LeaveElement());
  ASSERT_TRUE(doc.EnterElement());  // back to returncode, the remembered child
  EXPECT_EQ(doc.GetElementText(), "0");
}

TEST(XmlFragment, SeveralElementsAreInsertedWholeButReportFalse) {
  std::deque<XmlFragmentBlocks> kept;
  XmlDocument doc;
  doc.LoadText("<a></a>");
  doc.FindNextElement("a");
  doc.EnterElement();
  // False here means "not exactly one element" and not "nothing was inserted". What stands between
  // the elements, the LF and the comment, is kept; the white space at both ends is dropped.
  EXPECT_FALSE(AddFragment(&doc, CopiedAtNul(" <x>1</x>\n<!--c--><y/> "), &kept));
  EXPECT_EQ(doc.GetElementText(), "1");
  // The cursor stands on x, and y is reached as its next sibling: the inserted elements belong to
  // the same level as added ones.
  EXPECT_TRUE(doc.FindNextElement("y"));
  EXPECT_EQ(doc.GetDocumentText(), "<a>\n<x>1</x>\n<!--c--><y/>\n</a>");
}

TEST(XmlFragment, UnparsableTextIsInsertedWholeWithoutMoving) {
  struct Case {
    const char* name;
    const char* loaded;
    std::vector<const char*> path;
    bool enter;
    const char* fragment;
    const char* want;
  };
  // Such a text is inserted as it is, with no LF behind it. An empty parent is still split and
  // still gets the LF after its start tag: "<a/>" with "&" inside becomes "<a>\n&</a>" just as
  // "<a></a>" does.
  const Case cases[] = {
      {"after the current element, no LF, no moving", "<a><b/>\n</a>", {"a", "b"}, false,
       "<x>", "<a><b/><x>\n</a>"},
      {"plain text", "<a><b/>\n</a>", {"a", "b"}, false, "just text", "<a><b/>just text\n</a>"},
      {"into an empty element", "<a/>", {"a"}, true, "<x></y>", "<a>\n<x></y></a>"},
      {"into a parent without content", "<a></a>", {"a"}, true, "&", "<a>\n&</a>"},
      {"at the top level", "<a/>", {}, false, "</z>", "<a/></z>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::deque<XmlFragmentBlocks> kept;
    XmlDocument doc;
    LoadAndFind(&doc, c.loaded, c.path);
    if (c.enter) {
      ASSERT_TRUE(doc.EnterElement());
    }
    // Compared with the handle after the call, since a false result alone doesn't tell whether the
    // cursor moved.
    const XmlDocument::Element before = doc.CurrentElement();
    EXPECT_FALSE(AddFragment(&doc, c.fragment, &kept));
    EXPECT_EQ(doc.CurrentElement(), before);
    EXPECT_EQ(doc.GetDocumentText(), c.want);
  }
}

TEST(XmlFragment, EmptyOrNoBlockInsertsNothing) {
  std::deque<XmlFragmentBlocks> kept;
  XmlDocument doc;
  doc.LoadText("<a/>");
  // Three ways to pass no text: an empty block, a block whose text ends at a leading NUL, and a
  // list from which no block was taken. None may leave a stray LF behind.
  EXPECT_FALSE(AddFragment(&doc, "", &kept));
  EXPECT_FALSE(AddFragment(&doc, CopiedAtNul(""), &kept));
  XmlFragmentBlocks none;
  EXPECT_FALSE(doc.AddXmlFragmentInPlace(none));
  EXPECT_EQ(doc.GetDocumentText(), "<a/>");
}

// A fragment kept in place is checked as a copied one is and gives the same bytes and result;
// the text stays the caller's.
TEST(XmlFragment, InPlaceGivesTheBytesAndResultOfACopiedFragment) {
  struct Case {
    const char* name;
    // A std::string and not a pointer, because one row has a NUL inside; its length, 8, is given
    // explicitly so that the bytes behind the NUL are part of the input.
    std::string fragment;
    bool result;
    const char* want;
  };
  // Text that passes the check is trimmed at both ends and gets one LF; text that fails is taken
  // over whole, without an LF. So white space alone gives "\n \n" inside the parent: the LF after
  // the start tag, then the two bytes themselves. The result is true only where the text holds
  // exactly one element.
  const Case cases[] = {
      {"one element, white space and a comment around it",
       "\n <group a=\"1\"><fpdm>1</fpdm></group> <!--after-->\n", true,
       "<output>\n<fpxx n=\"2\">\n<group a=\"1\"><fpdm>1</fpdm></group>\n</fpxx>\n</output>"},
      {"several groups", "<group xh=\"1\">\n<x/>\n</group>\n<group xh=\"2\">\n<x>&amp;</x>\n</group>\n", false,
       "<output>\n<fpxx n=\"2\">\n<group xh=\"1\">\n<x/>\n</group>\n<group xh=\"2\">\n<x>&amp;</x>\n</group>\n"
       "</fpxx>\n</output>"},
      {"nothing but white space, copied whole", " \n", false,
       "<output>\n<fpxx n=\"2\">\n \n</fpxx>\n</output>"},
      {"empty", "", false, "<output>\n<fpxx n=\"2\"/>\n</output>"},
      {"an unclosed element, copied whole", "<group><x/>", false,
       "<output>\n<fpxx n=\"2\">\n<group><x/></fpxx>\n</output>"},
      {"text outside the elements, copied whole", "<a/>b", false,
       "<output>\n<fpxx n=\"2\">\n<a/>b</fpxx>\n</output>"},
      {"up to its first NUL", std::string("<a/>\0<b>", 8), true,
       "<output>\n<fpxx n=\"2\">\n<a/>\n</fpxx>\n</output>"},
      {"quoted > and / in an attribute", "<g a=\">/\">1</g>", true,
       "<output>\n<fpxx n=\"2\">\n<g a=\">/\">1</g>\n</fpxx>\n</output>"},
      {"white space inside an end tag", "<g>1</g >\n", true,
       "<output>\n<fpxx n=\"2\">\n<g>1</g >\n</fpxx>\n</output>"},
      {"an element inside one of the same name", "<g><g/></g>", true,
       "<output>\n<fpxx n=\"2\">\n<g><g/></g>\n</fpxx>\n</output>"},
      {"a comment between two groups", "<g>1</g><!--c--><g>2</g>", false,
       "<output>\n<fpxx n=\"2\">\n<g>1</g><!--c--><g>2</g>\n</fpxx>\n</output>"},
      {"an end tag that closes the outer element, copied whole", "<g><h></g></h>", false,
       "<output>\n<fpxx n=\"2\">\n<g><h></g></h></fpxx>\n</output>"},
      {"a stray < in a text, copied whole", "<g>1 < 2</g>", false,
       "<output>\n<fpxx n=\"2\">\n<g>1 < 2</g></fpxx>\n</output>"},
      {"a tag cut off at the end, copied whole", "<g>1</g><h", false,
       "<output>\n<fpxx n=\"2\">\n<g>1</g><h</fpxx>\n</output>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::deque<XmlFragmentBlocks> kept;
    XmlDocument doc;
    doc.LoadText("<output/>");
    doc.FindNextElement("output");
    doc.EnterElement();
    doc.AddElement("fpxx");
    doc.SetAttributeAt(doc.CurrentElement(), "n", "2");
    // The parent is still an empty tag at this point; inserting the fragment has to split it,
    // except in the row with the empty fragment.
    doc.EnterElement();
    EXPECT_EQ(AddFragment(&doc, c.fragment, &kept), c.result);
    doc.LeaveElement();
    EXPECT_EQ(doc.GetDocumentText(), c.want);
    // The second way of writing must give the same bytes. Its buffer belongs to the caller, is
    // read here up to its NUL and is released with std::free.
    char* onHeap = doc.GetDocumentTextOnHeap();
    ASSERT_NE(onHeap, nullptr);
    EXPECT_EQ(std::string(onHeap), c.want);
    std::free(onHeap);
  }
}

TEST(XmlFragment, InPlaceFragmentIsOnePieceAfterWhichElementsFollow) {
  std::deque<XmlFragmentBlocks> kept;
  XmlDocument doc;
  doc.LoadText("<a/>");
  doc.FindNextElement("a");
  doc.EnterElement();
  // Without a NUL the text stays in place, and the document holds both groups as one piece; the
  // result is false because there are two of them.
  EXPECT_FALSE(AddFragment(&doc, "<g>1</g>\n<g>2</g>\n", &kept));
  EXPECT_FALSE(doc.EnterElement());  // nothing inside it can be entered or read
  EXPECT_EQ(doc.GetElementText(), "");
  EXPECT_EQ(doc.GetAttribute("x"), "");
  EXPECT_FALSE(doc.SetAttributeAt(doc.CurrentElement(), "x", "1"));
  // Placed behind the piece, although the piece can't be read or given attributes: the cursor
  // still marks the place.
  doc.AddElement("end", "0");
  EXPECT_FALSE(doc.FindNextElement("g"));
  ASSERT_TRUE(doc.LeaveElement());
  EXPECT_EQ(doc.GetElementText(), "");  // a holds elements
  // The fragment's own final LF is trimmed and one is written again, so a single line end stands
  // in front of <end>.
  EXPECT_EQ(doc.GetDocumentText(), "<a>\n<g>1</g>\n<g>2</g>\n<end>0</end>\n</a>");
}

// Blocks are checked one by one and give the bytes and result of the text they make together.
TEST(XmlFragment, InPlacePiecesAnswerAsTheirJoinedText) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    bool result;
    const char* want;
  };
  // Only the outer white space is dropped: in the first row the LF at the end of block one and the
  // LF that forms block two both stay, which gives the empty line. In the row with the cut element
  // neither block is complete by itself, yet the joined text is one element and gives true.
  const Case cases[] = {
      {"groups in three blocks, white space between and around",
       {" <g>1</g>\n", "\n", "<g>2</g>\n<g>3</g>\n "}, false,
       "<a>\n<g>1</g>\n\n<g>2</g>\n<g>3</g>\n<end/>\n</a>"},
      {"one element, blocks of white space around it", {"\n", "<g>1</g>", " "}, true, "<a>\n<g>1</g>\n<end/>\n</a>"},
      {"an element cut between two blocks, joined", {"<g>", "1</g>"}, true, "<a>\n<g>1</g>\n<end/>\n</a>"},
      {"no block", {}, false, "<a>\n<end/>\n</a>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A block of one byte is full once anything is written to it: each piece gets its own.
    XmlFragmentBlocks blocks(1);
    // Block() is called for each piece and not once, since the call is what closes a full block
    // and opens the next.
    for (const std::string& piece : c.pieces) blocks.Block() += piece;
    XmlDocument doc;
    doc.LoadText("<a/>");
    doc.FindNextElement("a");
    doc.EnterElement();
    // The list outlives the document here, because it is declared first.
    EXPECT_EQ(doc.AddXmlFragmentInPlace(blocks), c.result);
    doc.AddElement("end");
    EXPECT_EQ(doc.GetDocumentText(), c.want);
  }
}

// Blocks close when nearly full and are checked then; the list reads as one text.
TEST(XmlFragment, BlocksOfGroupsAnswerAsOneList) {
  XmlFragmentBlocks blocks(16);
  for (int i = 1; i <= 5; ++i) {
    // The reference is fetched anew in each round; the call may have closed the previous block and
    // opened another.
    std::string& block = blocks.Block();
    block += "<g>" + std::to_string(i) + "</g>\n";  // 9 bytes: one or two groups a block
  }
  XmlDocument doc;
  doc.LoadText("<a/>");
  doc.FindNextElement("a");
  doc.EnterElement();
  // Five elements, so the result is false, although the whole list is inserted.
  EXPECT_FALSE(doc.AddXmlFragmentInPlace(blocks));
  doc.AddElement("end");
  EXPECT_EQ(doc.GetDocumentText(), "<a>\n<g>1</g>\n<g>2</g>\n<g>3</g>\n<g>4</g>\n<g>5</g>\n<end/>\n</a>");

  XmlFragmentBlocks none;
  XmlDocument empty;
  empty.LoadText("<a/>");
  empty.FindNextElement("a");
  empty.EnterElement();
  // A list without blocks leaves the empty parent unsplit.
  EXPECT_FALSE(empty.AddXmlFragmentInPlace(none));
  EXPECT_EQ(empty.GetDocumentText(), "<a/>");
}

// The appender writes what the same calls on a document write.
TEST(XmlAppender, WritesTheDocumentLayoutForward) {
  // The text already in the string shows that the appender writes behind what it finds.
  std::string out = "kept|";
  {
    // The inner scope matters: the end tags still due are written when the appender is destroyed,
    // so the string is complete only after the closing brace.
    XmlAppender xml(out);
    xml.AddElement("group");
    xml.SetAttribute("xh", "1");
    xml.EnterElement();
    xml.AddElement("fpdm", "011001900111");
    xml.AddElement("ptlx", "");
    xml.AddElement("bz", "a<b & \"c\" >'");
    // Set after the element got its text, and it must still land in the start tag. Quotes become
    // references here but stay as they are in the text of the same element.
    xml.SetAttribute("q", "\"'<&>");
    xml.AddElement("fyxm");
    xml.SetAttribute("count", "0");
    xml.AddElement("qtxm");
    xml.SetAttribute("count", "1");
    xml.EnterElement();
    xml.AddElement("group");
    xml.EnterElement();
    xml.AddElement("sl", "0.13");
    xml.LeaveElement();
    xml.LeaveElement();
    // Entered and left without a child, the element stays an empty tag instead of becoming a pair
    // of tags.
    xml.AddElement("empty");
    xml.EnterElement();
    xml.LeaveElement();
    xml.AddElement("kpr", "李四");
    xml.LeaveElement();
    // Left open on purpose; its end tag in the expected text comes from the end of the scope.
    xml.AddElement("open");
    xml.EnterElement();
    xml.AddElement("x", "1");
  }  // what is still entered is left
  EXPECT_EQ(out,
            "kept|<group xh=\"1\">\n<fpdm>011001900111</fpdm>\n<ptlx/>\n"
            "<bz q=\"&quot;&apos;&lt;&amp;&gt;\">a&lt;b &amp; \"c\" &gt;'</bz>\n<fyxm count=\"0\"/>\n"
            "<qtxm count=\"1\">\n<group>\n<sl>0.13</sl>\n</group>\n</qtxm>\n<empty/>\n<kpr>李四</kpr>\n"
            "</group>\n<open>\n<x>1</x>\n</open>\n");
}

// ---- the cursor

const char kRequest[] =
    "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n"
    "<business id=\"SKSBXXCX\" comment=\"税控设备信息查询\">\n"
    "  <body>\n"
    "    <input>\n"
    "      <nsrsbh>110101000000000</nsrsbh>\n"
    "      <sksbbh>499000000001</sksbbh>\n"
    "      <sksbkl>88888888</sksbkl>\n"
    "      <sksbbh>second</sksbbh>\n"
    "    </input>\n"
    "  </body>\n"
    "</business>\n";

// A search looks forward from the current sibling and moves only on success. Fields therefore have
// to be asked for in document order, and a failed search costs nothing: the next one starts from
// the same place.
TEST(XmlCursor, SearchStartsAfterCurrentAndFailedSearchKeepsPosition) {
  XmlDocument doc;
  // This stops at the first of the two sksbbh elements, the one with the number.
  LoadAndFind(&doc, kRequest, {"business", "body", "input", "sksbbh"});
  EXPECT_EQ(doc.GetElementText(), "499000000001");
  EXPECT_FALSE(doc.FindNextElement("nsrsbh"));  // stands before sksbbh
  EXPECT_EQ(doc.GetElementText(), "499000000001");
  EXPECT_FALSE(doc.FindNextElement("absent"));
  ASSERT_TRUE(doc.FindNextElement("sksbkl"));
  EXPECT_EQ(doc.GetElementText(), "88888888");
  ASSERT_TRUE(doc.FindNextElement("sksbbh"));  // a field given twice: the next one is taken
  EXPECT_EQ(doc.GetElementText(), "second");
  EXPECT_FALSE(doc.FindNextElement("sksbbh"));
  EXPECT_EQ(doc.GetElementText(), "second");
}

TEST(XmlCursor, SearchOnlyAmongSiblings) {
  XmlDocument doc;
  doc.LoadText(kRequest);
  EXPECT_FALSE(doc.FindNextElement("body"));  // a child of business, not a top-level element
  EXPECT_FALSE(doc.FindNextElement("Business"));
  // The failed searches left no element current, so this one still starts at the first top-level
  // element.
  ASSERT_TRUE(doc.FindNextElement("business"));
  EXPECT_EQ(doc.GetAttribute("id"), "SKSBXXCX");
  EXPECT_EQ(doc.GetElementText(), "");  // it has child elements
  ASSERT_TRUE(doc.EnterElement());
  // input is a child of body, which has not been entered; a search doesn't go down into elements.
  EXPECT_FALSE(doc.FindNextElement("input"));
  EXPECT_FALSE(doc.FindNextElement(nullptr));
}

TEST(XmlCursor, InputReadWithoutBody) {
  XmlDocument doc;
  ASSERT_TRUE(doc.LoadText("<business id=\"X\"><input><sksbbh>1</sksbbh></input></business>"));
  ASSERT_TRUE(doc.FindNextElement("business"));
  ASSERT_TRUE(doc.EnterElement());
  // The order a reader can use when body may be missing: the failed search leaves the cursor at
  // the start of the level, so input is then found among the children of business.
  EXPECT_FALSE(doc.FindNextElement("body"));
  EXPECT_FALSE(doc.EnterElement());  // no current element: the position stays in business
  ASSERT_TRUE(doc.FindNextElement("input"));
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.FindNextElement("sksbbh"));
  EXPECT_EQ(doc.GetElementText(), "1");
}

TEST(XmlCursor, EnterReturnsToRememberedChild) {
  XmlDocument doc;
  LoadAndFind(&doc, "<r><a/><b/><c/></r>", {"r", "b"});
  ASSERT_TRUE(doc.LeaveElement());  // r current, b remembered
  // At the top level leaving fails without forgetting anything: the next call still returns to b.
  EXPECT_FALSE(doc.LeaveElement());
  ASSERT_TRUE(doc.EnterElement());
  EXPECT_TRUE(doc.FindNextElement("c"));  // the search continues after b
  EXPECT_FALSE(doc.FindNextElement("a"));

  // Leaving from a level without a current element remembers nothing.
  LoadAndFind(&doc, "<r><a/><b/></r>", {"r"});
  ASSERT_TRUE(doc.EnterElement());
  // r had no current child when it was left, so entering it again starts in front of a, and a is
  // found.
  ASSERT_TRUE(doc.LeaveElement());
  ASSERT_TRUE(doc.EnterElement());
  EXPECT_TRUE(doc.FindNextElement("a"));

  // A search after leaving forgets the child.
  LoadAndFind(&doc, "<r><a/><b/></r><r><c/></r>", {"r", "b"});
  ASSERT_TRUE(doc.LeaveElement());
  // The search starts behind the first r and finds the second, whose children have nothing to do
  // with the remembered b.
  ASSERT_TRUE(doc.FindNextElement("r"));
  ASSERT_TRUE(doc.EnterElement());
  EXPECT_EQ(doc.CurrentElement(), XmlDocument::kNoElement);
  EXPECT_TRUE(doc.FindNextElement("c"));
}

TEST(XmlCursor, NothingCurrentAfterLoading) {
  XmlDocument doc;
  // Called before any load, these must fail or return empty values; a fresh document needs no
  // preparation.
  EXPECT_FALSE(doc.EnterElement());
  EXPECT_FALSE(doc.LeaveElement());
  EXPECT_EQ(doc.GetElementText(), "");
  EXPECT_EQ(doc.GetAttribute("id"), "");
  EXPECT_EQ(doc.CurrentElement(), XmlDocument::kNoElement);
  doc.LoadText("<a>x</a>");
  EXPECT_EQ(doc.CurrentElement(), XmlDocument::kNoElement);
  EXPECT_EQ(doc.GetElementText(), "");
}

TEST(XmlCursor, ElementTextContentKinds) {
  struct Case {
    const char* name;
    const char* content;
    const char* want;
  };
  // An element with a child element has no text at all, even if text stands beside the child.
  // Otherwise the pieces are joined: comments and processing instructions drop out, and CDATA is
  // taken without decoding, so "&amp;" inside it stays five characters.
  const Case cases[] = {
      {"empty element", "<e/>", ""},
      {"start and end tag", "<e></e>", ""},
      {"white space kept", "<e> \r\n\t</e>", " \r\n\t"},
      {"CDATA taken literally", "<e>a<![CDATA[<&amp;]]>b</e>", "a<&amp;b"},
      {"comments and PIs left out", "<e>a<!-- <x/> -->b<?pi x?>c</e>", "abc"},
      {"child element", "<e>a<x/>b</e>", ""},
      {"child element after CDATA", "<e><![CDATA[a]]><x>1</x></e>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadText(c.content));
    ASSERT_TRUE(doc.FindNextElement("e"));
    EXPECT_EQ(doc.GetElementText(), c.want);
  }
}

// ---- references

TEST(XmlReferences, DecodingTable) {
  struct Case {
    const char* name;
    const char* encoded;
    std::string want;
  };
  // A reference that can't be decoded stays as it was written. At most nine characters may stand
  // between '&' and ';': "#00000065" has nine and gives A, one more zero and the text is left
  // alone. A GBK lead byte takes the next byte with it, so the '&' after \x81 starts no reference.
  const Case cases[] = {
      {"the five XML names", "&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
      {"decimal reference to A", "&#65;", "A"},
      {"hexadecimal reference to A", "&#x41;&#X41;&#x0041;", "AAA"},
      {"Chinese character by number", "&#20013;&#x6587;", "中文"},
      {"HTML 4 name", "&hellip;&times;&deg;&alpha;&euro;", "…×°α\x80"},
      {"HTML 4 name, case folded", "&HELLIP;&Times;&DEG;&AMP;&Lt;", "…×°&<"},
      // Capital alpha is A6A1 in GBK, small alpha A6C1.
      {"case twins: the exact spelling wins", "&Alpha;&alpha;&ALPHA;", "\xa6\xa1\xa6\xc1\xa6\xa1"},
      {"nine characters before ';'", "&#00000065;", "A"},
      {"ten characters before ';'", "&#000000065;", "&#000000065;"},
      {"unknown name", "&foo;&unknown;", "&foo;&unknown;"},
      {"no semicolon", "&amp &#65 a&", "&amp &#65 a&"},
      {"semicolon out of reach", "&amp123456789;", "&amp123456789;"},
      {"zero", "&#0;&#x0;&#00;", "&#0;&#x0;&#00;"},
      {"empty or bad numbers", "&#;&#x;&#12a;&#xG;&;", "&#;&#x;&#12a;&#xG;&;"},
      {"not in the code page", "&nbsp;&copy;&#x1F600;&#xD800;&#x110000;",
       "&nbsp;&copy;&#x1F600;&#xD800;&#x110000;"},
      {"private-use characters of code page 936", "&#xE000;&#xE5E5;&#xF8F5;&#xE7C7;&#xE815;&#xE865;",
       "\xaa\xa1\xa3\xa0\xff\xa8\xbc\xfe\x50&#xE865;"},
      {"ampersand as second byte of a GBK character", "\x81&amp;", "\x81&amp;"},
      {"GBK lead byte at the very end", "&amp;\x81", "&\x81"},
      {"reference after GBK text", "税&#65;", "税A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XmlDocument doc;
    // The same text is placed in an attribute and in the content, so both ways of reading are held
    // to one table. This works because no row contains a bare double quote. In the row ending in a
    // lead byte, the quote or tag behind it must still be recognised.
    const std::string text = std::string("<e a=\"") + c.encoded + "\">" + c.encoded + "</e>";
    doc.LoadText(text.c_str());
    ASSERT_TRUE(doc.FindNextElement("e"));
    EXPECT_EQ(doc.GetElementText(), c.want);
    EXPECT_EQ(doc.GetAttribute("a"), c.want);
  }
}

// Names from each group of the HTML 4 list whose characters GBK has.
TEST(XmlReferences, HtmlNamesOfEveryGroup) {
  struct Case {
    const char* name;
    const char* encoded;
    const char* want;
  };
  // Case can decide between two characters: &prime; and &Prime;, or &sigma; and &Sigma;, must not
  // be folded together.
  const Case cases[] = {
      {"Latin-1 symbols", "&sect;&uml;&deg;&plusmn;&middot;&times;&divide;", "§¨°±·×÷"},
      {"Latin-1 letters", "&agrave;&aacute;&egrave;&eacute;&igrave;&ograve;&ugrave;&uuml;",
       "àáèéìòùü"},
      {"Greek", "&Alpha;&Omega;&alpha;&omega;&Sigma;&sigma;&pi;", "ΑΩαωΣσπ"},
      {"punctuation", "&hellip;&prime;&Prime;&permil;&mdash;&lsquo;&rsquo;&ldquo;&rdquo;",
       "…′″‰—‘’“”"},
      {"arrows", "&larr;&uarr;&rarr;&darr;", "←↑→↓"},
      {"mathematics", "&isin;&sum;&radic;&prop;&infin;&ang;&and;&or;&cap;&cup;&int;",
       "∈∑√∝∞∠∧∨∩∪∫"},
      {"relations", "&there4;&asymp;&ne;&equiv;&le;&ge;&perp;", "∴≈≠≡≤≥⊥"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XmlDocument doc;
    const std::string text = std::string("<e>") + c.encoded + "</e>";
    doc.LoadText(text.c_str());
    ASSERT_TRUE(doc.FindNextElement("e"));
    EXPECT_EQ(doc.GetElementText(), c.want);
  }
}

// ---- well-formedness

TEST(XmlWellFormed, TableAndTextKeptUnchanged) {
  struct Case {
    const char* name;
    const char* text;
    bool wellFormed;
  };
  // Well-formed needs exactly one top-level element with its tags properly paired; comments, white
  // space, a declaration and a doctype may stand around it. Tag names are compared with case, and
  // '>' or "/>" inside a quoted value ends nothing.
  const Case cases[] = {
      {"one element", "<a/>", true},
      {"declaration, comments and white space around",
       "<?xml version=\"1.0\"?>\r\n<!--c-->\n<a>x</a>\n<!--d-->\n", true},
      {"doctype with internal subset", "<!DOCTYPE a [<!ELEMENT a ANY>]><a/>", true},
      {"'>' inside a quoted attribute value", "<a b=\"x>y\" c='/>'><d/></a>", true},
      {"GBK element and attribute names", "<名称 属性=\"值\">文本</名称>", true},
      {"nothing", "", false},
      {"declaration only", kDeclaration, false},
      {"two top-level elements", "<a/><b/>", false},
      {"two top-level elements with content", "<a>1</a>\n<a>2</a>", false},
      {"end tag of another element", "<a><b></a></b>", false},
      {"missing end tag", "<a><b></b>", false},
      {"end tag differs in case", "<a></A>", false},
      {"stray end tag", "<a></a></b>", false},
      {"text outside the element", "x<a/>", false},
      {"unterminated start tag", "<a", false},
      {"unterminated comment", "<a/><!-- x", false},
      {"unterminated CDATA", "<a><![CDATA[x</a>", false},
      {"'<' opening nothing", "<a>< b</a>", false},
      {"'<' inside a tag", "<a <b/></a>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XmlDocument doc;
    EXPECT_EQ(doc.LoadText(c.text), c.wellFormed);
    // Also checked for refused texts: a false result doesn't mean that the text was dropped or
    // repaired.
    EXPECT_EQ(doc.GetDocumentText(), c.text);
  }
  XmlDocument doc;
  // A null text is refused and leaves an empty document, as an empty text does.
  EXPECT_FALSE(doc.LoadText(nullptr));
  EXPECT_EQ(doc.GetDocumentText(), "");
}

TEST(XmlWellFormed, MalformedDocumentsStayUsable) {
  XmlDocument doc;
  EXPECT_FALSE(doc.LoadText("<a><b>1</b><c>2</a>"));  // c has no end tag
  ASSERT_TRUE(doc.FindNextElement("a"));
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.FindNextElement("b"));
  EXPECT_EQ(doc.GetElementText(), "1");
  // c has no end tag and ends where </a> begins, so its text is "2".
  ASSERT_TRUE(doc.FindNextElement("c"));
  EXPECT_EQ(doc.GetElementText(), "2");
  EXPECT_TRUE(doc.AddElement("d"));
  // The new element follows c, which here means directly in front of </a>; no end tag is supplied
  // for c.
  EXPECT_EQ(doc.GetDocumentText(), "<a><b>1</b><c>2<d/>\n</a>");
}

// Every prefix of a document parses without reading past its end and keeps its bytes.
TEST(XmlWellFormed, TruncationSweep) {
  // The tail adds the constructs the request lacks: comment, CDATA, processing instruction,
  // doctype, single quotes and a reference without its semicolon. The cut falls inside each of
  // them once per byte.
  const std::string full = std::string(kRequest) +
                           "<!--x--><![CDATA[y]]><?p?><!DOCTYPE [ ]><e a='&#65;' b=\"&amp\"/>";
  // The upper bound is included, so the uncut text is tried as well.
  for (size_t n = 0; n <= full.size(); ++n) {
    const std::string prefix = full.substr(0, n);
    std::deque<XmlFragmentBlocks> kept;
    XmlDocument doc;
    doc.LoadText(prefix.c_str());
    ASSERT_EQ(doc.GetDocumentText(), prefix);
    // Short prefixes have no business element to enter; from there on the cut text is also
    // changed, not just parsed.
    if (doc.FindNextElement("business") && doc.EnterElement()) {
      doc.FindNextElement("body");
      doc.GetElementText();
      doc.AddElement("x", "y");
      // The prefix itself serves as the fragment, so the fragment check sees the same cuts as the
      // loader.
      AddFragment(&doc, prefix, &kept);
    }
  }
}

// Visits every element below the current level with the cursor, reading as a handler does.
void WalkAll(XmlDocument* doc, int depth) {
  static const char* const kNames[] = {"a", "b", "ab", "\x81\x40"};
  for (const char* name : kNames) {
    // Each success moves the cursor forward among the siblings, so the loop ends.
    while (doc->FindNextElement(name)) {
      doc->GetElementText();
      doc->GetAttribute("a");
      doc->GetAttribute("b");
      // The limit bounds the recursion; deeper elements are read at this level but not entered.
      if (depth < 8 && doc->EnterElement()) {
        WalkAll(doc, depth + 1);
        // Pairs with the successful EnterElement above and makes the element current again, so
        // that the search goes on behind it.
        doc->LeaveElement();
      }
    }
  }
}

// Random texts from the bytes that matter to the parser: no crash, no over-read, no byte changed.
TEST(XmlWellFormed, RandomTextsKeepTheirBytes) {
  // The literal is split after \xfe because the C, D and A that follow are hex digits and would be
  // taken into the escape. sizeof counts the final NUL, which the index below leaves out.
  static const char kAlphabet[] = "<>/!?-[]\"'=&#;xab \n\x81\xfe" "CDATA";
  // A fixed start value makes each run produce the same texts, so a failing one comes up again.
  unsigned state = 7;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // The lengths run from 0 to 39 over and over, 75 texts of each.
    const int size = round % 40;
    for (int i = 0; i < size; ++i) {
      state = state * 1103515245u + 12345u;
      text += kAlphabet[(state >> 16) % (sizeof kAlphabet - 1)];
    }
    SCOPED_TRACE(text);
    std::deque<XmlFragmentBlocks> kept;
    XmlDocument doc;
    doc.LoadText(text.c_str());
    ASSERT_EQ(doc.GetDocumentText(), text);
    WalkAll(&doc, 0);
    // After the reading pass the damaged document is changed as well: an element is added and
    // entered, the same damaged text is inserted into it, and one more element follows.
    doc.AddElement("n", "v");
    doc.EnterElement();
    AddFragment(&doc, text, &kept);
    doc.AddElement("m");
    doc.GetDocumentText();
  }
}

TEST(XmlWellFormed, DeepNestingDoesNotExhaustTheStack) {
  // A parser, or a destructor, that called itself for each level would need 200000 nested stack
  // frames for this text. The nesting is well-formed, so the load has to succeed and not merely
  // return.
  const int depth = 200000;
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<a>";
  for (int i = 0; i < depth; ++i) text += "</a>";
  XmlDocument doc;
  EXPECT_TRUE(doc.LoadText(text.c_str()));
  EXPECT_EQ(doc.GetDocumentText(), text);
}


}  // namespace
}  // namespace zv
