/*
 * Builds the text a codec test feeds in: XML elements for requests, which ParseRequest loads and
 * hands to the codec from inside input, and hex records with their lead in front.
 */
#include "support/codec_harness.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "codecs/mx_function.h"
#include "util/xml_document.h"

namespace zvtest {

std::string Element(const std::string& name, const std::string& text) {
  return text.empty() ? "<" + name + "/>" : "<" + name + ">" + text + "</" + name + ">";
}

int64_t ParseRequest(zv::ZV_MxFunction& codec, const std::string& xml) {
  zv::XmlDocument doc;
  doc.LoadText(xml.c_str());
  EXPECT_TRUE(doc.FindNextElement("input"));
  EXPECT_TRUE(doc.EnterElement());
  return codec.ParseInputXml(doc);
}

std::string FramedRecord(const std::string& tail, int status) {
  char lead[16];
  // Two hex characters make one byte, hence the halving. For "ABCD" with status 0 the lead is
  // "0000", "00" and "00000002", 14 characters; a status up to 0xff keeps that width.
  std::snprintf(lead, sizeof lead, "0000%02x%08x", status, static_cast<unsigned>(tail.size() / 2));
  return lead + tail;
}

}  // namespace zvtest
