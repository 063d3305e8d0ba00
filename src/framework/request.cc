#include "framework/request.h"

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "framework/envelope.h"
#include "framework/function_registry.h"
#include "framework/zv_function.h"
#include "util/crypto/aes.h"
#include "util/crypto/base64.h"
#include "util/log/log.h"
#include "util/xml/xml_document.h"
#include "zv_request_key.h"

namespace zv {

int DecodeRequest(const char* request, std::string* xml) {
  const size_t length = std::strlen(request);
  // Base64Decode takes an int length, so a longer text is refused before the cast could change its
  // value.
  if (length > 0x7FFFFFFF) return kEmptyRequest;
  int32_t count = 0;
  const std::string cipher = Base64Decode(request, static_cast<int>(length), &count);
  if (count <= 0) return kEmptyRequest;
  // Twice the decoded length, zero-filled: the plaintext always ends in a NUL.
  std::vector<unsigned char> plain(2 * cipher.size(), 0);
  const int plainLength = AesEcbDecrypt(kRequestKey, reinterpret_cast<const unsigned char*>(cipher.data()),
                                        count, plain.data());
  if (plainLength <= 0) return kEmptyRequest;
  const char* text = reinterpret_cast<const char*>(plain.data());
  // The scan is bounded by the decrypted length, and bytes from the first NUL on are dropped.
  xml->assign(text, strnlen(text, static_cast<size_t>(plainLength)));
  return 0;
}

std::unique_ptr<ZV_Function> CreateFunctionFromXml(const char* xml, XmlDocument& doc) {
  if (!doc.LoadText(xml)) return nullptr;
  if (!doc.FindNextElement("business")) return nullptr;
  const std::string code = doc.GetAttribute("id");
  if (code.empty()) return nullptr;
  return std::unique_ptr<ZV_Function>(CreateFunction(code.c_str()));
}

namespace {

// The four operations of a handler, in the order every request takes them. ParseInput's result
// and Execute's are set aside, and Validate's only decides whether Execute runs: the handler
// carries its outcome in ErrorCode and ErrorMsg, which its response reports in every case. The
// document goes once it is read: the handler keeps copies of what it read.
char* RunFunction(ZV_Function& handler, std::unique_ptr<XmlDocument> request) {
  static_cast<void>(handler.ParseInput(*request));
  request.reset();
  if (handler.Validate() == 0) static_cast<void>(handler.Execute());
  return handler.BuildResponseOnHeap();
}

}  // namespace

char* ServeRequest(const char* request) {
  std::string xml;
  if (DecodeRequest(request, &xml) != 0) return ErrorResponseOnHeap(kEmptyRequest, kEmptyRequestMsg);
  LogScrambled("OptD-InputInfo-De", xml.c_str());

  auto doc = std::make_unique<XmlDocument>();
  const std::unique_ptr<ZV_Function> handler = CreateFunctionFromXml(xml.c_str(), *doc);
  if (!handler) return ErrorResponseOnHeap(kMalformedRequest, kMalformedRequestMsg);
  return RunFunction(*handler, std::move(doc));
}

}  // namespace zv
