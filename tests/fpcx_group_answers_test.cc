// FPCX's answer for one issued invoice of each codec, end to end on the emulated device, against
// the whole response written out by hand. The invoices are issued unsigned, so the answer holds
// nothing that changes from run to run; the device's tax-control code follows from the record
// and the frozen clock.
#include <gtest/gtest.h>

#include <string>

#include "support/device_fixture.h"
#include "support/request_helpers.h"

namespace zvtest {
namespace {

const char kHead[] = "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n";
const char kDeviceFields[] =
    "<nsrsbh>91110108MA01ZV0X9K</nsrsbh><sksbbh>661234567890</sksbbh><sksbkl>88888888</sksbkl>";

// An unsigned issuing (qmfs 1) of invoice type `fplxdm` with the invoice's fields as written.
std::string IssueUnsigned(const std::string& fplxdm, const std::string& invoice) {
  return std::string(kHead) +
         "<business id=\"FPKJ\"><body><input><sksbbh>661234567890</sksbbh><sksbkl>88888888</sksbkl>"
         "<certpwd>12345678</certpwd><qmfs>1</qmfs><fplxdm>" +
         fplxdm + "</fplxdm>" + invoice + "</input></body></business>";
}

std::string QueryOne(const std::string& fplxdm, const std::string& fpdm, const std::string& fphm) {
  return std::string(kHead) + "<business id=\"FPCX\"><body><input>" + kDeviceFields + "<fplxdm>" + fplxdm +
         "</fplxdm><cxfs>0</cxfs><cxtj>" + fpdm + fphm + fphm + "</cxtj><cxlx>0</cxlx></input></body></business>";
}

class FpcxGroupAnswersTest : public DeviceFixture {
 protected:
  // Issues the invoice and answers the query of its number.
  std::string IssueAndQuery(const std::string& fplxdm, const std::string& fpdm, const std::string& fphm,
                            const std::string& invoice) {
    const std::string fields = "<fpdm>" + fpdm + "</fpdm><fphm>" + fphm + "</fphm>" + invoice;
    const std::string issued = zv::test::Call(IssueUnsigned(fplxdm, fields));
    EXPECT_NE(issued.find("<returncode>0</returncode>"), std::string::npos) << issued;
    return zv::test::Call(QueryOne(fplxdm, fpdm, fphm));
  }
};

// The fields of the VAT invoices after fpdm and fphm; 004 and 007 take the same ones.
const char kVatInvoice[] =
    "<cpyqybs/><kplx>0</kplx><ptlx>2</ptlx><ptxh>P07</ptxh>"
    "<tspz/><xhdwsbh>91110108MA01ZV0X9K</xhdwsbh><xhdwmc>北京仿真测试科技有限公司</xhdwmc>"
    "<xhdwdzdh>北京市海淀区 010-1</xhdwdzdh><xhdwyhzh>工行 6222</xhdwyhzh>"
    "<ghdwsbh>91310000MA1K000002</ghdwsbh><ghdwmc>上海购方贸易有限公司</ghdwmc>"
    "<ghdwdzdh>上海市 021-2</ghdwdzdh><ghdwyhzh>建行 6217</ghdwyhzh><bmbbbh>33.0</bmbbbh>"
    "<hsslbs>0</hsslbs><fyxm count=\"1\"><group xh=\"1\"><fphxz>0</fphxz><spmc>*电子元件*芯片</spmc>"
    "<spsm>SM1</spsm><ggxh>型号A</ggxh><dw>个</dw><spsl>4</spsl><dj>25</dj><je>100.00</je><sl>0.13</sl>"
    "<se>13.00</se><hsbz>0</hsbz><spbm>1090511030000000000</spbm><zxbm>ZX1</zxbm><yhzcbs>0</yhzcbs>"
    "<slbs/><zzstsgl/></group></fyxm><qtxm count=\"1\"><group xh=\"1\"><sl>0.13</sl><je>100.00</je>"
    "<se>13.00</se></group></qtxm>"
    "<zhsl>0.13</zhsl><hjje>100.00</hjje>"
    "<hjse>13.00</hjse><jshj>113.00</jshj><bz>备注</bz><skr>收款人</skr><fhr>复核人</fhr><kpr>开票人</kpr>"
    "<jmbbh/><zyspmc/><spsm/><qdbz>0</qdbz><ssyf>202612</ssyf><kpjh>0</kpjh><tzdbh/><yfpdm/><yfphm/>"
    "<qmcs/>";

struct AnswerCase {
  const char* name;
  const char* fplxdm;
  const char* fpdm;
  const char* fphm;
  const char* invoice;  // the issuing request's invoice fields after fpdm and fphm
  const char* group;    // the answer's fpxx group
};

const AnswerCase kCases[] = {
    {"special VAT invoice: code shown in ten digits, no check code", "004", "001100253130", "00000001",
     kVatInvoice,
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
    {"ordinary VAT invoice with its check code", "007", "011002500111", "00000001",
     kVatInvoice,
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
    {"roll invoice: what its record does not keep is empty", "025", "011002500411", "00000001",
       "<cpyqybs/><kplx>0</kplx><ptlx>2</ptlx><ptxh>P07</ptxh>"
       "<tspz/><xhdwsbh>91110108MA01ZV0X9K</xhdwsbh><xhdwmc>北京仿真测试科技有限公司</xhdwmc>"
       "<xhdwdzdh>北京市海淀区 010-1</xhdwdzdh><xhdwyhzh>工行 6222</xhdwyhzh><ghdwsbh>91310000MA1K000002</ghdwsbh>"
       "<ghdwmc>个人</ghdwmc><ghdwdzdh/><ghdwyhzh/><bmbbbh>33.0</bmbbbh><fppy>JP01</fppy>"
       "<fyxm count=\"1\"><group xh=\"1\"><fphxz>0</fphxz><spmc>餐费</spmc><spsm/><ggxh/><dw/><spsl>1</spsl>"
       "<dj>97.09</dj><je>97.09</je><sl>0.03</sl><se>2.91</se><hsbz>1</hsbz><hsdj>100</hsdj><hsje>100</hsje>"
       "<spbm>3070401000000000000</spbm><zxbm>ZX2</zxbm><yhzcbs>0</yhzcbs><slbs/><zzstsgl/></group></fyxm>"
       "<qtxm count=\"1\"><group xh=\"1\"><sl>0.03</sl><je>97.09</je><se>2.91</se></group></qtxm>"
       "<zhsl>0.03</zhsl><hjje>97.09</hjje><hjse>2.91</hjse><jshj>100.00</jshj><bz>备注</bz><skr>收款人</skr>"
       "<fhr/><kpr>开票人</kpr><jmbbh/><zyspmc/><spsm/><qdbz>0</qdbz><ssyf>202612</ssyf><kpjh>0</kpjh>"
       "<tzdbh/><yfpdm/><yfphm/><qmcs/>",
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
    {"motor-vehicle invoice", "005", "011002500511", "00000001",
       "<kplx>0</kplx><ptlx>2</ptlx><ptxh>P07</ptxh>"
       "<ghfmc>上海购方贸易有限公司</ghfmc><sfzhm>310101199001011234</sfzhm><ghfsbh>91310000MA1K000002</ghfsbh>"
       "<scqymc>上汽大众汽车有限公司</scqymc><cllx>轿车</cllx><cpxh>大众牌SVW7141</cpxh><cd>上海</cd>"
       "<hgzh>WBC123456789</hgzh><jkzmsh>JK1</jkzmsh><sjdh>SD20261215</sjdh><fdjhm>E123456</fdjhm>"
       "<cjhm>LSVAA4182E2123456</cjhm><jshj>113000.00</jshj><xhdwmc>北京仿真测试科技有限公司</xhdwmc>"
       "<nsrsbh>91110108MA01ZV0X9K</nsrsbh><dh>010-12345678</dh><zh>6222000011112222</zh><dz>北京市海淀区</dz>"
       "<khyh>工商银行海淀支行</khyh><zzssl>0.13</zzssl><zzsse>13000.00</zzsse><bhsj>100000.00</bhsj>"
       "<wspzhm>WS2</wspzhm><dw>辆</dw><xcrs>5</xcrs><bmbbbh>33.0</bmbbbh><spbm>1090301010000000000</spbm>"
       "<zxbm>ZX3</zxbm><yhzcbs>0</yhzcbs><slbs>SB4</slbs><zzstsgl>GL5</zzstsgl><bz>备注</bz><kpr>张三</kpr>"
       "<yfpdm/><yfphm/><qmcs/>",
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
    {"used-car invoice: escscdz before escscsbh", "006", "011002500611", "00000001",
       "<kplx>0</kplx><ptlx>2</ptlx><ptxh>P07</ptxh>"
       "<gfmc>上海购车人</gfmc><gfdm>310101198001010011</gfdm><gfdz>上海市</gfdz><gfdh>021-2</gfdh>"
       "<kpflx>1</kpflx><xfmc>张三</xfmc><xfdm>110101199001011234</xfdm><xfdz>北京市</xfdz><xfdh>010-1</xfdh>"
       "<cpzh>京A12345</cpzh><djzh>DJ6</djzh><cllx>轿车</cllx><clsbh>LSVAM4187C2184851</clsbh>"
       "<cpxh>大众牌SVW7180</cpxh><zrdclglsmc>上海车管所</zrdclglsmc>"
       "<jypmdwmc>北京仿真测试科技有限公司</jypmdwmc><jypmdwdz>北京市海淀区</jypmdwdz>"
       "<jypmdwsbh>91110108MA01ZV0X9K</jypmdwsbh><jypmdwyhzh>工行 6222</jypmdwyhzh><jypmdwdh>010-3</jypmdwdh>"
       "<escscmc>二手车市场</escscmc><escscsbh>91310000MA1K000003</escscsbh><escscdz>上海市嘉定区</escscdz>"
       "<escscyhzh>建行 6217</escscyhzh><escscdh>021-4</escscdh><cjhj>56000.00</cjhj><hjse>0</hjse>"
       "<kpr>李四</kpr><bz>备注</bz><cgswspzhm>CG7</cgswspzhm><kpbs>KB8</kpbs><zzsbz>ZZ9</zzsbz>"
       "<ykfpdm>YK10</ykfpdm><ykfphm>YK11</ykfphm><ykpxse>12.00</ykpxse><ykpsl>0.13</ykpsl><ykpse>1.56</ykpse>"
       "<kjwspzbs>KJ14</kjwspzbs><zzswspzhm>ZW15</zzswspzhm><wspzxse>16.00</wspzxse><wspzsl>0.17</wspzsl>"
       "<wspzse>2.72</wspzse><bmbbbh>33.0</bmbbbh><spbm>1090305000000000000</spbm><zxbm>ZX19</zxbm>"
       "<yhzcbs>0</yhzcbs><slbs>SB20</slbs><zzstsgl>GL21</zzstsgl><yfpdm/><yfphm/><qmcs/>",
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

TEST_F(FpcxGroupAnswersTest, OneInvoiceOfEachCodecAnswersItsGroupWrittenOut) {
  for (const AnswerCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string want = std::string(kHead) +
                             "<business comment=\"发票查询\" id=\"FPCX\">\n<body>\n<output>\n<fplxdm>" + c.fplxdm +
                             "</fplxdm>\n<returncode>0</returncode>\n<returnmsg>成功</returnmsg>\n<fpxx count=\"1\">\n" +
                             c.group + "</fpxx>\n</output>\n</body>\n</business>\n";
    EXPECT_EQ(IssueAndQuery(c.fplxdm, c.fpdm, c.fphm, c.invoice), want);
  }
}

}  // namespace
}  // namespace zvtest
