#include "support/request_helpers.h"

#include <gtest/gtest.h>

#include "client/client.h"
#include "zv_api.h"

namespace zv::test {

std::string CallRaw(const char* request) {
  char* response = nullptr;
  ZV_OperateDisk(request, &response);
  EXPECT_NE(response, nullptr);
  if (response == nullptr) return std::string();
  // The text must be copied before ZV_FreeMemory, which is expected to set the pointer to null.
  std::string text = response;
  ZV_FreeMemory(&response);
  EXPECT_EQ(response, nullptr);
  return text;
}

std::string Call(const std::string& xml) { return CallRaw(client::EncryptRequest(xml).c_str()); }

std::string ElementText(const std::string& xml, const std::string& tag) {
  const size_t start = xml.find("<" + tag + ">"), end = xml.find("</" + tag + ">");
  if (start == std::string::npos || end == std::string::npos || end < start) return "";
  return xml.substr(start + tag.size() + 2, end - start - tag.size() - 2);
}

std::string Envelope(const std::string& code, const std::string& message) {
  return "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n"
         "<business id=\"ERROR\">\n<body>\n<output>\n<returncode>" +
         code + "</returncode>\n<returnmsg>" + message +
         "</returnmsg>\n</output>\n</body>\n</business>\n";
}

}  // namespace zv::test
