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

}  // namespace zvtest
