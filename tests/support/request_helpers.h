// Sending requests through the exported function, as a caller does.
#pragma once
#include <string>

namespace zv::test {

// Calls ZV_OperateDisk with the raw text and returns the response (released).
std::string CallRaw(const char* request);
// Encrypts the XML with the build's request key and calls ZV_OperateDisk.
std::string Call(const std::string& xml);
// The text between the first <tag> and </tag> of a response, or empty.
std::string ElementText(const std::string& xml, const std::string& tag);
// The exact error envelope for a code and a message.
std::string Envelope(const std::string& code, const std::string& message);

}  // namespace zv::test
