// pugixml as an independent reader: on documents where both definitions of well-formed agree,
// the kit must agree on well-formedness, element texts and attribute values.
#include <gtest/gtest.h>

#ifdef ZV_HAVE_PUGIXML  // pugixml is optional for the tests
#include <pugixml.hpp>

#include <string>

#include "util/xml/xml_document.h"

namespace zv {
namespace {

// Walks both trees side by side and compares element text and attributes.
void CompareWithOracle(XmlDocument* doc, const pugi::xml_node& node) {
  for (const pugi::xml_node& child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    SCOPED_TRACE(child.name());
    ASSERT_TRUE(doc->FindNextElement(child.name()));
    std::string text;
    bool hasElements = false;
    for (const pugi::xml_node& part : child.children()) {
      if (part.type() == pugi::node_pcdata || part.type() == pugi::node_cdata) text += part.value();
      if (part.type() == pugi::node_element) hasElements = true;
    }
    EXPECT_EQ(doc->GetElementText(), hasElements ? "" : text);
    for (const pugi::xml_attribute& attribute : child.attributes()) {
      EXPECT_EQ(doc->GetAttribute(attribute.name()), attribute.value()) << attribute.name();
    }
    ASSERT_TRUE(doc->EnterElement());
    CompareWithOracle(doc, child);
    ASSERT_TRUE(doc->LeaveElement());
  }
}

TEST(XmlOracle, AgreesWithPugixml) {
  const char* const documents[] = {
      "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n"
      "<business id=\"SKSBXXCX\" comment=\"税控设备信息查询\">\n  <body>\n    <input>\n"
      "      <nsrsbh>110101000000000</nsrsbh>\n      <sksbbh>499000000001</sksbbh>\n"
      "      <sksbbh>second</sksbbh>\n    </input>\n  </body>\n</business>\n",
      "<a/>",
      "<a/><b/>",
      "",
      "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n",
      "<a><b></a>",
      "<a></b>",
      "<a><b/>",
      "<!-- only a comment -->",
      "<a x=\"1\" y='&lt;2&gt;'><b>t&amp;u</b><b>v&#65;&#x42;</b><c><![CDATA[<raw>]]></c></a>",
      "<r>\n  <x>  spaced  </x>\n  <y>a<!--c-->b</y>\n  <z><w/></z>\n</r>",
      "<?xml version=\"1.0\"?><!DOCTYPE r><r><g><h>1</h></g><g><h>2</h></g></r>",
      "<r><s>纳税人&quot;名称&apos;</s><t a=\"税号\"/></r>",
  };
  const unsigned options = (pugi::parse_default | pugi::parse_ws_pcdata) & ~pugi::parse_eol &
                           ~pugi::parse_wconv_attribute;
  for (const char* text : documents) {
    SCOPED_TRACE(text);
    pugi::xml_document oracle;
    const pugi::xml_parse_result parsed = oracle.load_string(text, options);
    int topElements = 0;
    for (const pugi::xml_node& child : oracle.children()) {
      if (child.type() == pugi::node_element) ++topElements;
    }
    XmlDocument doc;
    EXPECT_EQ(doc.LoadText(text), parsed && topElements == 1);
    if (parsed) CompareWithOracle(&doc, oracle);
  }
}

}  // namespace
}  // namespace zv

#endif  // ZV_HAVE_PUGIXML
