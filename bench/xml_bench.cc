// Parsing a request of about 4 KB (the kit against pugixml) and building responses of growing size.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <string>

#include "util/xml/xml_document.h"

namespace {

// An invoice request of the usual shape: GBK names and texts, some references, about 4 KB.
std::string MakeRequest() {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n"
      "<business id=\"FPKJ\" comment=\"发票开具\">\r\n<body>\r\n<input>\r\n"
      "<nsrsbh>110101000000000</nsrsbh>\r\n<sksbbh>499000000001</sksbbh>\r\n"
      "<sksbkl>88888888</sksbkl>\r\n<fplxdm>004</fplxdm>\r\n<kplx>0</kplx>\r\n"
      "<fpxx>\r\n<ghdwmc>购货单位名称有限责任公司&amp;分公司</ghdwmc>\r\n"
      "<ghdwsbh>91110000000000000X</ghdwsbh>\r\n"
      "<ghdwdzdh>北京市海淀区某某路一号 010-00000000</ghdwdzdh>\r\n"
      "<ghdwyhzh>某某银行某某支行 0000000000000000000</ghdwyhzh>\r\n<fyxm count=\"12\">\r\n";
  // The size is tested before each group is added, so the last group may carry the text past 3900
  // bytes; the closing tags then bring it to about 4 KB.
  for (int i = 0; xml.size() < 3900; ++i) {
    xml += "<group xh=\"" + std::to_string(i + 1) +
           "\">\r\n<fphxz>0</fphxz>\r\n<spmc>办公用品&lt;纸张&gt;</spmc>\r\n"
           "<ggxh>A4</ggxh>\r\n<dw>箱</dw>\r\n<spsl>10</spsl>\r\n<dj>100.00</dj>\r\n"
           "<je>1000.00</je>\r\n<sl>0.13</sl>\r\n<se>130.00</se>\r\n"
           "<spbm>1060201070000000000</spbm>\r\n</group>\r\n";
  }
  xml += "</fyxm>\r\n<bz><![CDATA[备注]]></bz>\r\n</fpxx>\r\n</input>\r\n</body>\r\n</business>\r\n";
  return xml;
}

// Builds the text on the first call and hands out the same string afterwards, so the parse and
// read benchmarks work on identical bytes and building it stays outside their timed loops.
const std::string& Request() {
  static const std::string request = MakeRequest();
  return request;
}

void BM_ParseRequest_Kit(benchmark::State& state) {
  const std::string& request = Request();
  for (auto _ : state) {
    // A new document per iteration puts construction and destruction into the measured time and
    // keeps iterations from building on each other.
    zv::XmlDocument doc;
    benchmark::DoNotOptimize(doc.LoadText(request.c_str()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * request.size()));
}
BENCHMARK(BM_ParseRequest_Kit);

void BM_ParseRequest_Pugixml(benchmark::State& state) {
  const std::string& request = Request();
  for (auto _ : state) {
    pugi::xml_document doc;
    // load_string takes the zero-terminated text without detecting an encoding, so the gbk
    // declaration causes no conversion here.
    benchmark::DoNotOptimize(doc.load_string(request.c_str()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * request.size()));
}
BENCHMARK(BM_ParseRequest_Pugixml);

// Parsing plus reading every field of every line, the way a handler walks a request.
void BM_ReadRequest_Kit(benchmark::State& state) {
  const std::string& request = Request();
  const char* const fields[] = {"fphxz", "spmc", "ggxh", "dw", "spsl", "dj", "je", "sl", "se", "spbm"};
  for (auto _ : state) {
    zv::XmlDocument doc;
    doc.LoadText(request.c_str());
    // Each level is found first and entered next. The results are not checked, so this path must
    // follow the nesting in MakeRequest.
    doc.FindNextElement("business");
    doc.EnterElement();
    doc.FindNextElement("body");
    doc.EnterElement();
    doc.FindNextElement("input");
    doc.EnterElement();
    doc.FindNextElement("fpxx");
    doc.EnterElement();
    doc.FindNextElement("fyxm");
    doc.EnterElement();
    while (doc.FindNextElement("group")) {
      doc.EnterElement();
      for (const char* field : fields) {
        doc.FindNextElement(field);
        benchmark::DoNotOptimize(doc.GetElementText());
      }
      // Undoes the EnterElement above, so that the loop looks for the next group beside this one
      // and not inside it.
      doc.LeaveElement();
    }
  }
}
BENCHMARK(BM_ReadRequest_Kit);

// A response of n elements: groups of ten fields inside output, then the document text.
void BM_BuildResponse(benchmark::State& state) {
  const int64_t elements = state.range(0);
  for (auto _ : state) {
    zv::XmlDocument doc;
    doc.LoadText("<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n");
    doc.AddElement("business");
    doc.SetAttributeAt(doc.CurrentElement(), "id", "FPCX");
    doc.EnterElement();
    doc.AddElement("body");
    doc.EnterElement();
    doc.AddElement("output");
    doc.EnterElement();
    // added starts at 3 for business, body and output, and a full group adds 11: ten fields and
    // itself. For 1000 elements, 90 full groups reach 993 and the last group gets six fields,
    // which makes exactly 1000.
    for (int64_t added = 3; added < elements;) {
      doc.AddElement("group");
      doc.EnterElement();
      for (int field = 0; field < 10 && ++added < elements; ++field) {
        doc.AddElement("spmc", "办公用品");
      }
      doc.LeaveElement();
      ++added;
    }
    benchmark::DoNotOptimize(doc.GetDocumentText());
  }
  state.SetComplexityN(elements);
}
// Each size is ten times the one before, so building in linear time shows as times growing about
// tenfold.
BENCHMARK(BM_BuildResponse)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
