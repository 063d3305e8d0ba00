// Pieces every codec test shares: request elements, a codec reading a request's input, and a
// body framed as the device stores a record.
#pragma once
#include <cstdint>
#include <string>

namespace zv {
class ZV_MxFunction;
}

namespace zvtest {

// `<name>text</name>`, or `<name/>` for an empty text, as requests carry fields.
std::string Element(const std::string& name, const std::string& text);
// Loads the request and lets the codec read the fields of its `input`.
int64_t ParseRequest(zv::ZV_MxFunction& codec, const std::string& xml);
// The device's two bytes, the status byte and the length in bytes in front of `tail` (the body
// with whatever follows it in the stored record).
std::string FramedRecord(const std::string& tail, int status);

// What the device gives an issuing: its clock, the tax office, the tax-control code it answers
// the record with, and the texts of its registration.
struct IssuingDevice {
  std::string kprq, kpsj;
  std::string swjgmc, swjgdm;
  std::string skm;
  std::string kpjh = "0";
  std::string sksbbh = "661234567890";
  int codeDigits = 12, numberDigits = 8;
};

// The codec's result, the record body it wrote and the text it signs.
struct Issued {
  int64_t code = -1;
  std::string body, sign;
};

// The issuing handler's steps around the codec, up to the text it signs: the request's input
// read, the device's texts handed over before and after the pre-issue check, the record body
// written, the tax-control code taken and the sign text built. The first step that fails ends it.
Issued IssueThroughCodec(zv::ZV_MxFunction& codec, const std::string& xml, const IssuingDevice& device);
// All the device's texts of an issuing at once, for a codec that writes a record it has read.
void HandIssuingDevice(zv::ZV_MxFunction& codec, const IssuingDevice& device);

}  // namespace zvtest
