// The used-car codec on its two roads: an issuing (request XML to device record and signed
// text) and a query (device record to its group element).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "codecs/mx_escfp.h"
#include "codecs/mx_registry.h"
#include "util/xml/xml_document.h"

namespace {

const char kRequest[] =
    "<input><fpdm>011002500611</fpdm><fphm>00000001</fphm><kplx>0</kplx><ptlx>1</ptlx>"
    "<ptxh>P01</ptxh><gfmc>上海购车人</gfmc><gfdm>310101198001010011</gfdm>"
    "<gfdz>上海市黄浦区1号</gfdz><gfdh>021-12345678</gfdh><kpflx>1</kpflx><xfmc>张三</xfmc>"
    "<xfdm>110101199001011234</xfdm><xfdz>北京市海淀区</xfdz><xfdh>13800000000</xfdh>"
    "<cpzh>京A12345</cpzh><djzh>110000123456</djzh><cllx>轿车</cllx>"
    "<clsbh>LSVAM4187C2184851</clsbh><cpxh>大众牌SVW7180</cpxh>"
    "<zrdclglsmc>上海市公安局车辆管理所</zrdclglsmc><jypmdwmc>北京仿真测试科技有限公司</jypmdwmc>"
    "<jypmdwdz>北京市海淀区2号</jypmdwdz><jypmdwsbh>91110108MA01ZV0X9K</jypmdwsbh>"
    "<escscmc>北京二手车市场</escscmc><escscsbh>91110000MA00ESC001</escscsbh>"
    "<cjhj>56000.00</cjhj><hjse>1120.00</hjse><kpr>李四</kpr><bz>备注</bz><zzsbz>ZZ9</zzsbz>"
    "<bmbbbh>33.0</bmbbbh><spbm>1090305990000000000</spbm></input>";

std::unique_ptr<zv::ZV_MxEscfp> Codec() {
  // CreateMxFunction returns the codec through a more general pointer, and the cast reaches the
  // used-car type. The unique_ptr then owns the object.
  auto codec = std::unique_ptr<zv::ZV_MxEscfp>(
      dynamic_cast<zv::ZV_MxEscfp*>(zv::CreateMxFunction("006")));
  // The widths fit the request, whose fpdm has 12 digits and fphm 8.
  codec->CodeDigits = 12;
  codec->NumberDigits = 8;
  return codec;
}

// What an issuing asks of the codec; returns the device record body.
std::string IssueOnce(std::string* sign) {
  // A new codec per issuing means that nothing is carried over from the previous one, and its
  // creation is part of the measured cost.
  auto codec = Codec();
  zv::XmlDocument doc;
  doc.LoadText(kRequest);
  // The cursor must be moved to the input element and then inside it before ParseInputXml, which
  // reads from the document's current position.
  doc.FindNextElement("input");
  doc.EnterElement();
  codec->ParseInputXml(doc);
  // Date, time, tax office and device number are not in the request. They are set between parsing
  // and building, so that they are known when the record is made.
  codec->SetKprqKpsj("20261215", "093000");
  codec->SetSwjg("国家税务总局北京市税务局", "11100000000");
  codec->SetSksbbh("661234567890");
  std::string body;
  codec->BuildDeviceInvoice(body);
  // The skm is set after the record body is built and before the signed text, so the returned body
  // is made without it and the query benchmark appends it itself.
  codec->SetSkm("0a1b2c3d4e5f60718293");
  codec->BuildSignData(*sign);
  return body;
}

void BM_EscfpIssue(benchmark::State& state) {
  std::string sign;
  for (auto _ : state) benchmark::DoNotOptimize(IssueOnce(&sign));
}
BENCHMARK(BM_EscfpIssue);

void BM_EscfpQuery(benchmark::State& state) {
  std::string sign;
  // The record is made once, outside the loop, so the query timing holds no issuing work.
  const std::string body = IssueOnce(&sign);
  const std::string tail = body + "00" + "0a1b2c3d4e5f60718293";
  char lead[16];
  // The lead is six zeros and the tail's byte length in eight hex digits, 14 characters plus
  // terminator. Two characters make a byte, so a tail of 1000 characters would give 500, written
  // "000001f4".
  std::snprintf(lead, sizeof lead, "000000%08x", static_cast<unsigned>(tail.size() / 2));
  const std::string record = lead + tail;
  auto codec = Codec();
  for (auto _ : state) {
    std::string group;
    codec->ParseDeviceInvoice(record.c_str());
    codec->Xh = 1;
    codec->BuildGroupXml(group);
    // One codec serves all iterations, so the record just read has to be cleared before the next
    // parse.
    codec->ResetRecord();
    benchmark::DoNotOptimize(group);
  }
}
BENCHMARK(BM_EscfpQuery);

}  // namespace
