// FPCX's answer for one issued invoice of each codec, end to end on the emulated device, against
// the whole response written out by hand. The invoices are issued unsigned, so the answer holds
// nothing that changes from run to run; the device's tax-control code follows from the record
// and the frozen clock.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "support/codec_invoices.h"
#include "support/device_fixture.h"
#include "support/request_helpers.h"

namespace zvtest {
namespace {

// Issues one invoice per codec on the emulated device, queries it back through FPCX and compares
// the whole answer with text written out by hand. The two tables kCodecInvoices and kGroups run in
// parallel: the first gives the request, the second the group expected at the same index. QueryOne
// builds the query, and the test wraps the group in the common envelope. Each invoice has to be
// issued before it is queried, since the query reads back what the device stored. The XML
// declaration ends with a carriage return and line feed, while the lines after it end with a line
// feed alone.
const char kHead[] = "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n";

// Asks for a number range that holds a single invoice, by giving the same number as first and
// last. For code 001100253130 and number 00000001 the condition is 0011002531300000000100000001:
// 12 digits of code, then 8 and 8 of number. The value 0 in cxfs selects the query by number
// range, and 0 in cxlx asks for decoded groups, not the raw text. The request is written out here,
// PIN included, without the helpers that other handler tests use.
std::string QueryOne(const CodecInvoice& v) {
  return std::string(kHead) +
         "<business id=\"FPCX\"><body><input><nsrsbh>91110108MA01ZV0X9K</nsrsbh><sksbbh>661234567890</sksbbh>"
         "<sksbkl>88888888</sksbkl><fplxdm>" + v.fplxdm + "</fplxdm><cxfs>0</cxfs><cxtj>" + v.fpdm + v.fphm +
         v.fphm + "</cxtj><cxlx>0</cxlx></input></body></business>";
}

// The answer's fpxx group for each invoice of kCodecInvoices, in its order.
const struct {
  // Shown by SCOPED_TRACE when a comparison fails, so it names the codec and, where there is one,
  // the peculiarity its group pins down.
  const char* name;
  // The text from the opening group tag to its closing tag, line feed included, so it can be put
  // straight between the fpxx tags. Order and presence of elements are part of the expectation:
  // the ordinary VAT group has jym after skm and the special one has no such element, while the
  // roll group keeps elements such as ghdwdzdh but leaves them empty. The amounts agree with each
  // other: 4 pieces at 25 give 100.00, at 0.13 the tax is 13.00 and jshj is 113.00. Groups nested
  // in fyxm and qtxm start their own numbering at 1.
  const char* group;
} kGroups[] = {
    {"special VAT invoice: code shown in ten digits, no check code",
     "<group xh=\"1\">\n" "<fpdm>1100253130</fpdm>\n" "<fphm>00000001</fphm>\n"
     "<fpzt>0</fpzt>\n" "<ptlx>2</ptlx>\n" "<ptxh>P07</ptxh>\n" "<tqm/>\n"
     "<scbz>0</scbz>\n" "<kprq>20261215</kprq>\n" "<kpsj>093000</kpsj>\n"
     "<tspz/>\n" "<sksbbh>661234567890</sksbbh>\n"
     "<skm>1231823932581469311284621963159657581608711550271082105714657443315756662004264609884930938627938459689010597727</skm>\n"
     "<xhdwsbh>91110108MA01ZV0X9K</xhdwsbh>\n" "<xhdwmc>北京仿真测试科技有限公司</xhdwmc>\n"
     "<xhdwdzdh>北京市海淀区 010-1</xhdwdzdh>\n" "<xhdwyhzh>工行 6222</xhdwyhzh>\n"
     "<ghdwsbh>91310000MA1K000002</ghdwsbh>\n" "<ghdwmc>上海购方贸易有限公司</ghdwmc>\n"
     "<ghdwdzdh>上海市 021-2</ghdwdzdh>\n" "<ghdwyhzh>建行 6217</ghdwyhzh>\n"
     "<bmbbbh>33.0</bmbbbh>\n" "<hsslbs>0</hsslbs>\n" "<fyxm count=\"1\">\n"
     "<group xh=\"1\">\n" "<fphxz>0</fphxz>\n" "<spmc>*电子元件*芯片</spmc>\n"
     "<spsm>SM1</spsm>\n" "<ggxh>型号A</ggxh>\n" "<dw>个</dw>\n" "<spsl>4</spsl>\n"
     "<dj>25</dj>\n" "<je>100.00</je>\n" "<sl>0.13</sl>\n" "<se>13.00</se>\n"
     "<hsbz>0</hsbz>\n" "<spbm>1090511030000000000</spbm>\n" "<zxbm>ZX1</zxbm>\n"
     "<yhzcbs>0</yhzcbs>\n" "<slbs/>\n" "<zzstsgl/>\n" "</group>\n"
     "</fyxm>\n" "<qdxm count=\"0\"/>\n" "<qtxm count=\"1\">\n" "<group xh=\"1\">\n"
     "<sl>0.13</sl>\n" "<je>100.00</je>\n" "<se>13.00</se>\n" "</group>\n"
     "</qtxm>\n" "<zhsl>0.13</zhsl>\n" "<hjje>100.00</hjje>\n" "<hjse>13.00</hjse>\n"
     "<jshj>113.00</jshj>\n" "<bz>备注</bz>\n" "<skr>收款人</skr>\n" "<fhr>复核人</fhr>\n"
     "<kpr>开票人</kpr>\n" "<jmbbh/>\n" "<zyspmc/>\n" "<spsm/>\n" "<qdbz>0</qdbz>\n"
     "<ssyf>202612</ssyf>\n" "<kpjh>0</kpjh>\n" "<tzdbh/>\n" "<yfpdm/>\n"
     "<yfphm/>\n" "<zfrq/>\n" "<zfr/>\n" "<qmcs/>\n" "<qmz/>\n" "<ykfsje>0.00</ykfsje>\n"
     "</group>\n"},
    {"ordinary VAT invoice with its check code",
     "<group xh=\"1\">\n" "<fpdm>011002500111</fpdm>\n" "<fphm>00000001</fphm>\n"
     "<fpzt>0</fpzt>\n" "<ptlx>2</ptlx>\n" "<ptxh>P07</ptxh>\n" "<tqm/>\n"
     "<scbz>0</scbz>\n" "<kprq>20261215</kprq>\n" "<kpsj>093000</kpsj>\n"
     "<tspz/>\n" "<sksbbh>661234567890</sksbbh>\n"
     "<skm>3158077594981087859279148146846127738430027908496195415396935999023697117304638406028365116289941132510593614332</skm>\n"
     "<jym>01778771096543110870</jym>\n" "<xhdwsbh>91110108MA01ZV0X9K</xhdwsbh>\n"
     "<xhdwmc>北京仿真测试科技有限公司</xhdwmc>\n" "<xhdwdzdh>北京市海淀区 010-1</xhdwdzdh>\n"
     "<xhdwyhzh>工行 6222</xhdwyhzh>\n" "<ghdwsbh>91310000MA1K000002</ghdwsbh>\n"
     "<ghdwmc>上海购方贸易有限公司</ghdwmc>\n" "<ghdwdzdh>上海市 021-2</ghdwdzdh>\n"
     "<ghdwyhzh>建行 6217</ghdwyhzh>\n" "<bmbbbh>33.0</bmbbbh>\n" "<hsslbs>0</hsslbs>\n"
     "<fyxm count=\"1\">\n" "<group xh=\"1\">\n" "<fphxz>0</fphxz>\n"
     "<spmc>*电子元件*芯片</spmc>\n" "<spsm>SM1</spsm>\n" "<ggxh>型号A</ggxh>\n"
     "<dw>个</dw>\n" "<spsl>4</spsl>\n" "<dj>25</dj>\n" "<je>100.00</je>\n"
     "<sl>0.13</sl>\n" "<se>13.00</se>\n" "<hsbz>0</hsbz>\n" "<spbm>1090511030000000000</spbm>\n"
     "<zxbm>ZX1</zxbm>\n" "<yhzcbs>0</yhzcbs>\n" "<slbs/>\n" "<zzstsgl/>\n"
     "</group>\n" "</fyxm>\n" "<qdxm count=\"0\"/>\n" "<qtxm count=\"1\">\n"
     "<group xh=\"1\">\n" "<sl>0.13</sl>\n" "<je>100.00</je>\n" "<se>13.00</se>\n"
     "</group>\n" "</qtxm>\n" "<zhsl>0.13</zhsl>\n" "<hjje>100.00</hjje>\n"
     "<hjse>13.00</hjse>\n" "<jshj>113.00</jshj>\n" "<bz>备注</bz>\n"
     "<skr>收款人</skr>\n" "<fhr>复核人</fhr>\n" "<kpr>开票人</kpr>\n" "<jmbbh/>\n"
     "<zyspmc/>\n" "<spsm/>\n" "<qdbz>0</qdbz>\n" "<ssyf>202612</ssyf>\n"
     "<kpjh>0</kpjh>\n" "<tzdbh/>\n" "<yfpdm/>\n" "<yfphm/>\n" "<zfrq/>\n"
     "<zfr/>\n" "<qmcs/>\n" "<qmz/>\n" "<ykfsje>0.00</ykfsje>\n" "</group>\n"},
    {"roll invoice: what its record does not keep is empty",
     "<group xh=\"1\">\n" "<fpdm>011002500411</fpdm>\n" "<fphm>00000001</fphm>\n"
     "<fpzt>0</fpzt>\n" "<ptlx>2</ptlx>\n" "<ptxh>P07</ptxh>\n" "<scbz>0</scbz>\n"
     "<kprq>20261215</kprq>\n" "<kpsj>093000</kpsj>\n" "<tspz/>\n"
     "<sksbbh>661234567890</sksbbh>\n" "<skm>56168084423514813911</skm>\n"
     "<xhdwsbh>91110108MA01ZV0X9K</xhdwsbh>\n" "<xhdwmc>北京仿真测试科技有限公司</xhdwmc>\n"
     "<xhdwdzdh>北京市海淀区 010-1</xhdwdzdh>\n" "<xhdwyhzh>工行 6222</xhdwyhzh>\n"
     "<ghdwsbh>91310000MA1K000002</ghdwsbh>\n" "<ghdwmc>个人</ghdwmc>\n"
     "<ghdwdzdh/>\n" "<ghdwyhzh/>\n" "<bmbbbh>33.0</bmbbbh>\n" "<fppy>JP01</fppy>\n"
     "<fyxm count=\"1\">\n" "<group xh=\"1\">\n" "<fphxz>0</fphxz>\n"
     "<spmc>餐费</spmc>\n" "<spsm/>\n" "<ggxh/>\n" "<dw/>\n" "<spsl>1</spsl>\n"
     "<dj>97.09</dj>\n" "<je>97.09</je>\n" "<sl>0.03</sl>\n" "<se>2.91</se>\n"
     "<hsbz/>\n" "<hsdj>100</hsdj>\n" "<hsje>100</hsje>\n" "<spbm>3070401000000000000</spbm>\n"
     "<zxbm>ZX2</zxbm>\n" "<yhzcbs>0</yhzcbs>\n" "<slbs/>\n" "<zzstsgl/>\n"
     "</group>\n" "</fyxm>\n" "<qtxm count=\"1\">\n" "<group xh=\"1\">\n"
     "<sl>0.03</sl>\n" "<je>97.09</je>\n" "<se>2.91</se>\n" "</group>\n"
     "</qtxm>\n" "<zhsl/>\n" "<hjje>97.09</hjje>\n" "<hjse>2.91</hjse>\n"
     "<jshj>100.00</jshj>\n" "<bz>备注</bz>\n" "<skr>收款人</skr>\n" "<fhr/>\n"
     "<kpr>开票人</kpr>\n" "<jmbbh/>\n" "<zyspmc/>\n" "<spsm/>\n" "<qdbz/>\n"
     "<ssyf/>\n" "<kpjh/>\n" "<tzdbh/>\n" "<yfpdm/>\n" "<yfphm/>\n"
     "<zfrq/>\n" "<zfr/>\n" "<qmcs/>\n" "<qmz/>\n" "<ykfsje>0.00</ykfsje>\n"
     "</group>\n"},
    {"motor-vehicle invoice",
     "<group xh=\"1\">\n" "<fpdm>011002500511</fpdm>\n" "<fphm>00000001</fphm>\n"
     "<fpzt>0</fpzt>\n" "<ptlx>2</ptlx>\n" "<ptxh>P07</ptxh>\n" "<scbz>0</scbz>\n"
     "<kprq>20261215</kprq>\n" "<kpsj>093000</kpsj>\n"
     "<skm>1503457480571526227629319751586737550320821604482556968675261346826964619903329671604050653534703043456765029654876327607835716386499438908501510501308705811543608549177793416084524963900495</skm>\n"
     "<ghfmc>上海购方贸易有限公司</ghfmc>\n" "<sfzhm>310101199001011234</sfzhm>\n"
     "<ghfsbh>91310000MA1K000002</ghfsbh>\n" "<scqymc>上汽大众汽车有限公司</scqymc>\n"
     "<cllx>轿车</cllx>\n" "<cpxh>大众牌SVW7141</cpxh>\n" "<cd>上海</cd>\n"
     "<hgzh>WBC123456789</hgzh>\n" "<jkzmsh>JK1</jkzmsh>\n" "<sjdm>SD20261215</sjdm>\n"
     "<fdjhm>E123456</fdjhm>\n" "<cjhm>LSVAA4182E2123456</cjhm>\n"
     "<jshj>113000.00</jshj>\n" "<xhdwmc>北京仿真测试科技有限公司</xhdwmc>\n"
     "<nsrsbh>91110108MA01ZV0X9K</nsrsbh>\n" "<dh>010-12345678</dh>\n"
     "<zh>6222000011112222</zh>\n" "<dz>北京市海淀区</dz>\n" "<khyh>工商银行海淀支行</khyh>\n"
     "<zzssl>0.13</zzssl>\n" "<zzsse>13000.00</zzsse>\n" "<swjgdm>11101080000</swjgdm>\n"
     "<swjgmc>国家税务总局北京市海淀区税务局</swjgmc>\n" "<bhsj>100000.00</bhsj>\n"
     "<wspzhm>WS2</wspzhm>\n" "<dw>辆</dw>\n" "<xcrs>5</xcrs>\n" "<bmbbbh>33.0</bmbbbh>\n"
     "<spbm>1090301010000000000</spbm>\n" "<zxbm>ZX3</zxbm>\n" "<yhzcbs>0</yhzcbs>\n"
     "<slbs>SB4</slbs>\n" "<zzstsgl>GL5</zzstsgl>\n" "<bz>备注</bz>\n"
     "<kpr>张三</kpr>\n" "<yfpdm/>\n" "<yfphm/>\n" "<zfrq/>\n" "<zfr/>\n"
     "<qmcs/>\n" "<qmz/>\n" "<ykfsje>0.00</ykfsje>\n" "</group>\n"},
    {"used-car invoice: escscdz before escscsbh",
     "<group xh=\"1\">\n" "<fpdm>011002500611</fpdm>\n" "<fphm>00000001</fphm>\n"
     "<fpzt>0</fpzt>\n" "<ptlx>2</ptlx>\n" "<ptxh>P07</ptxh>\n" "<scbz>0</scbz>\n"
     "<kprq>20261215</kprq>\n" "<kpsj>093000</kpsj>\n" "<sksbbh>661234567890</sksbbh>\n"
     "<skm>72272023155666753554</skm>\n" "<gfmc>上海购车人</gfmc>\n" "<gfdm>310101198001010011</gfdm>\n"
     "<gfdz>上海市</gfdz>\n" "<gfdh>021-2</gfdh>\n" "<kpflx>1</kpflx>\n"
     "<xfmc>张三</xfmc>\n" "<xfdm>110101199001011234</xfdm>\n" "<xfdz>北京市</xfdz>\n"
     "<xfdh>010-1</xfdh>\n" "<cpzh>京A12345</cpzh>\n" "<djzh>DJ6</djzh>\n"
     "<cllx>轿车</cllx>\n" "<clsbh>LSVAM4187C2184851</clsbh>\n" "<cpxh>大众牌SVW7180</cpxh>\n"
     "<zrdclglsmc>上海车管所</zrdclglsmc>\n" "<jypmdwmc>北京仿真测试科技有限公司</jypmdwmc>\n"
     "<jypmdwdz>北京市海淀区</jypmdwdz>\n" "<jypmdwsbh>91110108MA01ZV0X9K</jypmdwsbh>\n"
     "<jypmdwyhzh>工行 6222</jypmdwyhzh>\n" "<jypmdwdh>010-3</jypmdwdh>\n"
     "<escscmc>二手车市场</escscmc>\n" "<escscdz>上海市嘉定区</escscdz>\n"
     "<escscsbh>91310000MA1K000003</escscsbh>\n" "<escscyhzh>建行 6217</escscyhzh>\n"
     "<escscdh>021-4</escscdh>\n" "<cjhj>56000.00</cjhj>\n" "<hjse>0.00</hjse>\n"
     "<kpr>李四</kpr>\n" "<bz>备注</bz>\n" "<cgswspzhm>CG7</cgswspzhm>\n"
     "<kpbs>KB8</kpbs>\n" "<zzsbz>ZZ9</zzsbz>\n" "<ykfpdm>YK10</ykfpdm>\n"
     "<ykfphm>YK11</ykfphm>\n" "<ykpxse>12.00</ykpxse>\n" "<ykpsl>0.13</ykpsl>\n"
     "<ykpse>1.56</ykpse>\n" "<kjwspzbs>KJ14</kjwspzbs>\n" "<zzswspzhm>ZW15</zzswspzhm>\n"
     "<wspzxse>16.00</wspzxse>\n" "<wspzsl>0.17</wspzsl>\n" "<wspzse>2.72</wspzse>\n"
     "<bmbbbh>33.0</bmbbbh>\n" "<spbm>1090305000000000000</spbm>\n"
     "<zxbm>ZX19</zxbm>\n" "<yhzcbs>0</yhzcbs>\n" "<slbs>SB20</slbs>\n"
     "<zzstsgl>GL21</zzstsgl>\n" "<yfpdm/>\n" "<yfphm/>\n" "<zfrq/>\n"
     "<zfr/>\n" "<qmcs/>\n" "<qmz/>\n" "<ykfsje>0.00</ykfsje>\n" "</group>\n"},
};
// The tables are matched by index alone, so an invoice added to kCodecInvoices without its group
// stops the build here instead of reading past the end of kGroups. Only the counts are compared: a
// group placed in the wrong position still compiles and shows up as a mismatch when the test runs.
static_assert(std::size(kGroups) == std::size(kCodecInvoices), "one answer per invoice");

class FpcxGroupAnswersTest : public DeviceFixture {};

TEST_F(FpcxGroupAnswersTest, OneInvoiceOfEachCodecAnswersItsGroupWrittenOut) {
  // Nothing resets the device between rounds, so invoices issued earlier are still stored when a
  // later one is queried. Each query must nevertheless answer exactly one group, because it names
  // one type, one code and one number.
  for (size_t i = 0; i < std::size(kCodecInvoices); ++i) {
    const CodecInvoice& invoice = kCodecInvoices[i];
    SCOPED_TRACE(kGroups[i].name);
    // The second argument asks for an unsigned invoice, which is why qmcs and qmz are empty in
    // every expected group. With a signature in the answer, a fixed text could not be compared.
    const std::string issued = zv::test::Call(IssuingRequest(invoice, "1"));
    // A refused issue ends the whole test, remaining codecs included, and prints the answer that
    // explains it. Going on would only add a query for an invoice that was never stored. The
    // comparison at the end of the round uses EXPECT instead, so a wrong group for one codec does
    // not hide the results of the others.
    ASSERT_NE(issued.find("<returncode>0</returncode>"), std::string::npos) << issued;
    // The envelope is the same for every codec except for fplxdm, which repeats the type asked
    // for. The list stands after returncode and returnmsg, and its count is 1 because the query
    // covers a single number. The comment attribute comes before id in the answer, whereas the
    // request carries id alone; as the comparison is by text, attribute order matters here too.
    const std::string want = std::string(kHead) +
                             "<business comment=\"发票查询\" id=\"FPCX\">\n<body>\n<output>\n<fplxdm>" +
                             invoice.fplxdm +
                             "</fplxdm>\n<returncode>0</returncode>\n<returnmsg>成功</returnmsg>\n<fpxx count=\"1\">\n" +
                             kGroups[i].group + "</fpxx>\n</output>\n</body>\n</business>\n";
    // The comparison covers the full string, so a missing line feed, an extra element or two
    // swapped elements fail just as a wrong value does.
    EXPECT_EQ(zv::test::Call(QueryOne(invoice)), want);
  }
}

}  // namespace
}  // namespace zvtest
