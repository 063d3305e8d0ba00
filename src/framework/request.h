// The road of one request, from the encrypted text to the response text.
#pragma once
#include <memory>
#include <string>

namespace zv {

class XmlDocument;
class ZV_Function;

// Base64-decodes and decrypts the request; 0 and the XML text (up to its first NUL), or
// kEmptyRequest.
int DecodeRequest(const char* request, std::string* xml);
// Loads the request XML into doc and creates the handler of its business code, which has not
// read its input yet; null when the request cannot be dispatched.
std::unique_ptr<ZV_Function> CreateFunctionFromXml(const char* xml, XmlDocument& doc);
// Serves one request text and returns the response text in one block of the C heap, which the
// caller frees; null when the block cannot be had.
char* ServeRequest(const char* request);

}  // namespace zv
