// The road of one request, from the encrypted text to the response text.
#pragma once
#include <string>

namespace zv {

class ZV_Function;

// Base64-decodes and decrypts the request; 0 and the XML text (up to its first NUL), or
// kEmptyRequest.
int DecodeRequest(const char* request, std::string* xml);
// Parses the request XML and creates the handler of its business code, which reads its input.
ZV_Function* CreateFunctionFromXml(const char* xml);
// Serves one request text and returns the response text in one block of the C heap, which the
// caller frees; null when the block cannot be had.
char* ServeRequest(const char* request);

}  // namespace zv
