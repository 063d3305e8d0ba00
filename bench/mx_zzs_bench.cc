// The VAT codec on its two hot roads: an issuing (request XML to device record and signed
// text) and a query (device record to its group element), by the number of detail lines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "codecs/mx_registry.h"
#include "codecs/mx_zzs.h"
#include "util/xml/xml_document.h"

namespace {

// 112 hex characters, that is 56 bytes in the record length.
const char kSkm[] =
    "ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb3e23e8160039594a33894f6564"
    "e1b1348bbd7a0088d42c4a";

// The amounts agree with each other: 2 * 50.25 = 100.50, and 100.50 * 0.13 = 13.065, rounded to
// 13.07. Change one and the totals in Request must follow.
std::string LineGroup(int xh) {
  return "<group xh=\"" + std::to_string(xh) +
         "\"><fphxz>0</fphxz><spmc>*电子元件*芯片</spmc><spsm/><ggxh>型号 A</ggxh><dw>个</dw>"
         "<spsl>2</spsl><dj>50.25</dj><je>100.50</je><sl>0.13</sl><se>13.07</se><hsbz>0</hsbz>"
         "<spbm>1090511030000000000</spbm><zxbm/><yhzcbs>0</yhzcbs><slbs/><zzstsgl/></group>";
}

// The invoice has eight lines of its own; detailLines sets the size of the separate qdxm list.
// With 0 that element is left out altogether and qdbz is "0", otherwise it is "1".
std::string Request(int detailLines) {
  std::string xml =
      "<input><fpdm>1100190021</fpdm><fphm>00000077</fphm><kplx>0</kplx>"
      "<xhdwsbh>91310000MA1K000001</xhdwsbh><xhdwmc>销方公司</xhdwmc>"
      "<ghdwsbh>91310000MA1K000002</ghdwsbh><ghdwmc>购方公司</ghdwmc><bmbbbh>33.0</bmbbbh>"
      "<hsslbs>0</hsslbs><fyxm count=\"8\">";
  for (int i = 1; i <= 8; ++i) xml += LineGroup(i);
  xml += "</fyxm>";
  if (detailLines > 0) {
    xml += "<qdxm count=\"" + std::to_string(detailLines) + "\">";
    for (int i = 1; i <= detailLines; ++i) xml += LineGroup(i);
    xml += "</qdxm>";
  }
  // The totals are those of the eight fyxm lines: 8 * 100.50 = 804.00, 8 * 13.07 = 104.56,
  // together 908.56. They are literals, so a change to LineGroup does not reach them.
  xml += "<qtxm count=\"1\"><group xh=\"1\"><sl>0.13</sl><je>804.00</je><se>104.56</se></group>"
         "</qtxm><zhsl>0.13</zhsl><hjje>804.00</hjje><hjse>104.56</hjse><jshj>908.56</jshj>"
         "<qdbz>" + std::string(detailLines ? "1" : "0") + "</qdbz></input>";
  return xml;
}

std::unique_ptr<zv::ZV_MxZzs> Codec() {
  // The cast gives access to the VAT type behind the registry's more general pointer, and the
  // unique_ptr takes ownership.
  auto codec = std::unique_ptr<zv::ZV_MxZzs>(
      dynamic_cast<zv::ZV_MxZzs*>(zv::CreateMxFunction("026")));
  codec->CodeDigits = 12;
  codec->NumberDigits = 8;
  return codec;
}

// What an issuing asks of the codec; returns the device record body.
std::string IssueOnce(const std::string& xml, std::string* sign) {
  auto codec = Codec();
  zv::XmlDocument doc;
  doc.LoadText(xml.c_str());
  // ParseInputXml expects the cursor inside the input element, so these two moves come first.
  doc.FindNextElement("input");
  doc.EnterElement();
  codec->ParseInputXml(doc);
  codec->SetKprqKpsj("20240315", "101112");
  codec->SetSksbbh("661234567890");
  // The check runs on the completed invoice, after the setters and before the build, so its cost
  // belongs to the issuing figure.
  codec->CheckInvoice();
  std::string body;
  codec->BuildDeviceInvoice(body);
  // The body is already built at this point, so it does not hold the skm; the signed text that
  // follows is made with it set.
  codec->SetSkm(kSkm);
  codec->BuildSignData(*sign);
  return body;
}

void BM_ZzsIssue(benchmark::State& state) {
  const std::string xml = Request(static_cast<int>(state.range(0)));
  std::string sign;
  for (auto _ : state) benchmark::DoNotOptimize(IssueOnce(xml, &sign));
  // The rate is per byte of request XML, so runs with 0, 200 and 2000 detail lines can be set side
  // by side: a steady rate means cost in proportion to size.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(xml.size()));
}
BENCHMARK(BM_ZzsIssue)->Arg(0)->Arg(200)->Arg(2000);

void BM_ZzsQuery(benchmark::State& state) {
  std::string sign;
  const std::string body = IssueOnce(Request(static_cast<int>(state.range(0))), &sign);
  char lead[16];
  // sizeof counts the terminator of kSkm, hence the - 1. The sum is halved because two hex
  // characters stand for one byte, and the 14 characters of the lead are not counted.
  std::snprintf(lead, sizeof lead, "000000%08x",
                static_cast<unsigned>((body.size() + sizeof kSkm - 1) / 2));
  const std::string record = lead + body + kSkm;
  for (auto _ : state) {
    // A new codec per iteration starts without an earlier record, so no ResetRecord is needed, but
    // its creation is part of the query figure.
    auto codec = Codec();
    codec->ParseDeviceInvoice(record.c_str());
    codec->Xh = 1;
    std::string group;
    codec->BuildGroupXml(group);
    benchmark::DoNotOptimize(group);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(record.size()));
}
BENCHMARK(BM_ZzsQuery)->Arg(0)->Arg(200)->Arg(2000);

}  // namespace
