#include "support/codec_harness.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "codecs/mx_function.h"
#include "util/xml/xml_document.h"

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

namespace {

// Before its pre-issue check the codec takes the invoicing machine, the clock and the tax office.
void HandBeforeCheck(zv::ZV_MxFunction& codec, const IssuingDevice& device) {
  codec.SetKpjh(device.kpjh);
  codec.SetKprqKpsj(device.kprq, device.kpsj);
  codec.SetSwjg(device.swjgmc, device.swjgdm);
}

// After it, the device number and the widths of invoice codes and numbers.
void HandAfterCheck(zv::ZV_MxFunction& codec, const IssuingDevice& device) {
  codec.SetSksbbh(device.sksbbh);
  codec.CodeDigits = device.codeDigits;
  codec.NumberDigits = device.numberDigits;
}

}  // namespace

Issued IssueThroughCodec(zv::ZV_MxFunction& codec, const std::string& xml, const IssuingDevice& device) {
  Issued issued;
  if ((issued.code = ParseRequest(codec, xml))) return issued;
  HandBeforeCheck(codec, device);
  if ((issued.code = codec.CheckInvoice())) return issued;
  HandAfterCheck(codec, device);
  if ((issued.code = codec.BuildDeviceInvoice(issued.body))) return issued;
  codec.SetSkm(device.skm);
  issued.code = codec.BuildSignData(issued.sign);
  return issued;
}

void HandIssuingDevice(zv::ZV_MxFunction& codec, const IssuingDevice& device) {
  HandBeforeCheck(codec, device);
  HandAfterCheck(codec, device);
}

}  // namespace zvtest
