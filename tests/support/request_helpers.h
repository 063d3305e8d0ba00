// Sending requests through the exported function, as a caller does.
#pragma once
#include <string>

namespace zv::test {

// Calls ZV_OperateDisk with the raw text and returns the response (released).
std::string CallRaw(const char* request);
// Encrypts the XML with the build's request key and calls ZV_OperateDisk.
std::string Call(const std::string& xml);
// The exact error envelope for a code and a message.
std::string Envelope(const std::string& code, const std::string& message);

}  // namespace zv::test
