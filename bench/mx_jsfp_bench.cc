// The roll codec on its two hot roads: an issuing (request XML to device record and signed
// text) by the number of goods lines, and a query answer of many records walked into groups.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "codecs/mx_jsfp.h"
#include "util/xml/xml_document.h"

namespace {

const char kSkm[] = "12345678901234567890";

std::string LineGroup(int xh) {
  return "<group xh=\"" + std::to_string(xh) +
         "\"><fphxz>0</fphxz><spmc>餐费</spmc><spsm/><ggxh/><dw>份</dw><spsl>2</spsl>"
         "<dj>40</dj><je>80.00</je><sl>0.13</sl><se>10.40</se><hsbz>1</hsbz><hsdj>45.2</hsdj>"
         "<hsje>90.40</hsje><spbm>3070401000000000000</spbm><zxbm/><yhzcbs>0</yhzcbs><slbs/>"
         "<zzstsgl/></group>";
}

std::string Request(int lines) {
  std::string xml =
      "<input><fpdm>144031900111</fpdm><fphm>00001234</fphm><kplx>0</kplx>"
      "<xhdwsbh>91310000MA1K000001</xhdwsbh><xhdwmc>销方公司</xhdwmc>"
      "<ghdwsbh>91310000MA1K000002</ghdwsbh><ghdwmc>购方公司</ghdwmc><bmbbbh>33.0</bmbbbh>"
      "<fppy>FP01</fppy><fyxm count=\"" +
      std::to_string(lines) + "\">";
  for (int i = 1; i <= lines; ++i) xml += LineGroup(i);
  xml +=
      "</fyxm><qtxm count=\"1\"><group xh=\"1\"><sl>0.13</sl><je>80.00</je><se>10.40</se>"
      "</group></qtxm><hjje>80.00</hjje><hjse>10.40</hjse><jshj>90.40</jshj></input>";
  return xml;
}

// What an issuing asks of the codec; returns the device record body.
std::string IssueOnce(const std::string& xml, std::string* sign) {
  zv::ZV_MxJsfp codec;
  codec.CodeDigits = 12;
  codec.NumberDigits = 8;
  zv::XmlDocument doc;
  doc.LoadText(xml.c_str());
  doc.FindNextElement("input");
  doc.EnterElement();
  codec.ParseInputXml(doc);
  codec.SetKprqKpsj("20240315", "101112");
  codec.SetSksbbh("661234567890");
  std::string body;
  codec.BuildDeviceInvoice(body);
  codec.SetSkm(kSkm);
  codec.BuildSignData(*sign);
  return body;
}

void BM_JsfpIssue(benchmark::State& state) {
  const std::string xml = Request(static_cast<int>(state.range(0)));
  std::string sign;
  for (auto _ : state) benchmark::DoNotOptimize(IssueOnce(xml, &sign));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(xml.size()));
}
BENCHMARK(BM_JsfpIssue)->Arg(1)->Arg(10)->Arg(100);

// A query answer of `records` stored invoices, walked as the query handler walks it.
void BM_JsfpQuery(benchmark::State& state) {
  std::string sign;
  const std::string body = IssueOnce(Request(2), &sign);
  const std::string tail = body + "00" + kSkm;
  char lead[16];
  std::snprintf(lead, sizeof lead, "000000%08x", static_cast<unsigned>(tail.size() / 2));
  std::string answer;
  for (int64_t i = 0; i < state.range(0); ++i) answer += lead + tail;
  for (auto _ : state) {
    zv::ZV_MxJsfp codec;
    codec.CodeDigits = 12;
    codec.NumberDigits = 8;
    std::string groups;
    size_t at = 0;
    int xh = 0;
    while (at < answer.size() && codec.ParseDeviceInvoice(answer.c_str() + at) == 0) {
      at += static_cast<size_t>(codec.RecordLength);
      codec.Xh = ++xh;
      codec.BuildGroupXml(groups);
      codec.ResetRecord();
    }
    benchmark::DoNotOptimize(groups);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_JsfpQuery)->Arg(1)->Arg(1000);

}  // namespace
