// The motor-vehicle codec on its roads: an issuing (request XML to device record and signed
// text), a query (device record to its group element) and the month's totals over a query
// answer of many records.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "codecs/mx_jdcfp.h"
#include "codecs/mx_registry.h"
#include "util/xml/xml_document.h"

namespace {

const char kRequest[] =
    "<input><fpdm>011002500511</fpdm><fphm>00000001</fphm><kplx>0</kplx><ptlx/><ptxh/>"
    "<ghfmc>上海购方贸易有限公司</ghfmc><sfzhm>310101199001011234</sfzhm>"
    "<ghfsbh>91310000MA1K000002</ghfsbh><scqymc>上汽大众汽车有限公司</scqymc><cllx>轿车</cllx>"
    "<cpxh>大众牌SVW7141</cpxh><cd>上海</cd><hgzh>WBC123456789</hgzh><jkzmsh/>"
    "<sjdh>SD20261215</sjdh><fdjhm>E123456</fdjhm><cjhm>LSVAA4182E2123456</cjhm>"
    "<jshj>113000.00</jshj><xhdwmc>北京仿真测试科技有限公司</xhdwmc>"
    "<nsrsbh>91110108MA01ZV0X9K</nsrsbh><dh>010-12345678</dh><zh>6222000011112222</zh>"
    "<dz>北京市海淀区</dz><khyh>工商银行海淀支行</khyh><zzssl>0.13</zzssl><zzsse>13000.00</zzsse>"
    "<bhsj>100000.00</bhsj><wspzhm/><dw>辆</dw><xcrs>5</xcrs><bmbbbh>33.0</bmbbbh>"
    "<spbm>1090301010000000000</spbm><zxbm/><yhzcbs>0</yhzcbs><slbs/><zzstsgl/><bz>备注</bz>"
    "<kpr>张三</kpr><yfpdm/><yfphm/><qmcs/></input>";

// The length is even, as hex text needs: 190 characters count as 95 bytes in the record length.
const std::string kSkm(190, '7');

std::unique_ptr<zv::ZV_MxJdcfp> Codec() {
  // The registry hands out the codec for "005" through a more general pointer; after the cast the
  // unique_ptr owns it.
  auto codec = std::unique_ptr<zv::ZV_MxJdcfp>(
      dynamic_cast<zv::ZV_MxJdcfp*>(zv::CreateMxFunction("005")));
  codec->CodeDigits = 12;
  codec->NumberDigits = 8;
  return codec;
}

// What an issuing asks of the codec; returns the device record body.
std::string IssueOnce(std::string* sign) {
  auto codec = Codec();
  zv::XmlDocument doc;
  // Loading, finding input and entering it must come in this order, because ParseInputXml
  // continues from where the cursor stands.
  doc.LoadText(kRequest);
  doc.FindNextElement("input");
  doc.EnterElement();
  codec->ParseInputXml(doc);
  // These values are missing from the request and come from the caller, so they must be set before
  // the device record is built.
  codec->SetKprqKpsj("20261215", "093000");
  codec->SetSwjg("国家税务总局北京市海淀区税务局", "11101080000");
  codec->SetSksbbh("661234567890");
  std::string body;
  codec->BuildDeviceInvoice(body);
  // Set once the body exists, so the body lacks it and StoredRecord adds it behind. The signed
  // text is built afterwards, with the value in place.
  codec->SetSkm(kSkm);
  codec->BuildSignData(*sign);
  return body;
}

std::string StoredRecord() {
  std::string sign;
  // The skm follows the body directly, with nothing between them.
  const std::string tail = IssueOnce(&sign) + kSkm;
  char lead[16];
  // The length counts the tail in bytes and leaves out the 14 characters of the lead itself. A
  // body of 1000 characters with the 190 of the skm gives 1190 / 2 = 595, written "00000253", and
  // a whole record of 1204 characters.
  std::snprintf(lead, sizeof lead, "000000%08x", static_cast<unsigned>(tail.size() / 2));
  return lead + tail;
}

void BM_JdcfpIssue(benchmark::State& state) {
  std::string sign;
  for (auto _ : state) benchmark::DoNotOptimize(IssueOnce(&sign));
}
BENCHMARK(BM_JdcfpIssue);

void BM_JdcfpQuery(benchmark::State& state) {
  const std::string record = StoredRecord();
  // The codec is made once and reused, so its creation is not in the query figure; ResetRecord at
  // the end of each round makes the reuse possible.
  auto codec = Codec();
  for (auto _ : state) {
    std::string group;
    codec->ParseDeviceInvoice(record.c_str());
    codec->Xh = 1;
    codec->BuildGroupXml(group);
    codec->ResetRecord();
    benchmark::DoNotOptimize(group);
  }
}
BENCHMARK(BM_JdcfpQuery);

// A month's answer of state.range(0) records counted by rate, as the statistics walk does.
void BM_JdcfpCountAnswer(benchmark::State& state) {
  const std::string record = StoredRecord();
  std::string answer;
  // The answer is the same record repeated without separators, so the walk depends on each
  // record's own length to find the next. All of them carry the rate 0.13.
  for (int64_t i = 0; i < state.range(0); ++i) answer += record;
  for (auto _ : state) {
    // The totals build up inside the codec, so every iteration needs a new one to start its count
    // afresh.
    auto codec = Codec();
    size_t at = 0;
    // The bound is tested before the call, so the walk does not parse at the end of the text. A
    // non-zero result also ends it.
    while (at < answer.size() && codec->CountTaxRates(answer.c_str() + at) == 0) {
      // RecordLength is in characters of the answer, lead included, and is read before ResetRecord
      // clears the record's state. The totals are read after the last reset, so they have to
      // outlive it.
      at += static_cast<size_t>(codec->RecordLength);
      codec->ResetRecord();
    }
    benchmark::DoNotOptimize(codec->TaxRateTotals);
  }
  // An item is one record, so the rates for 10 and 1000 records compare directly, and a drop at
  // 1000 would point to a cost growing faster than the answer.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_JdcfpCountAnswer)->Arg(10)->Arg(1000);

}  // namespace
