#include "framework/envelope.h"

#include <cstdio>

#include "util/xml/xml_document.h"

namespace zv {

const char kEmptyRequestMsg[] = "XML输入不能为空";
const char kMalformedRequestMsg[] = "XML输入格式、内容有误";
// Not a request fault: an allocation or another unforeseen failure while serving.
const char kInternalFailureMsg[] = "请求处理时发生内部错误";
const char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n";

char* ErrorResponseOnHeap(int code, const char* message) {
  char codeText[16];
  std::snprintf(codeText, sizeof codeText, "%d", code);
  XmlDocument doc;
  doc.LoadText(kXmlDeclaration);  // not well-formed on its own; the builder ignores that
  doc.AddElement("business");
  doc.SetAttributeAt(doc.CurrentElement(), "id", "ERROR");
  doc.EnterElement();
  doc.AddElement("body");
  doc.EnterElement();
  doc.AddElement("output");
  doc.EnterElement();
  doc.AddElement("returncode", codeText);
  doc.AddElement("returnmsg", message);
  doc.LeaveElement();
  doc.LeaveElement();
  doc.LeaveElement();
  return doc.GetDocumentTextOnHeap();
}

}  // namespace zv
