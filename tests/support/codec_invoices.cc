#include "support/codec_invoices.h"

namespace zvtest {
namespace {

const char kVatFields[] =
    "<cpyqybs/><kplx>0</kplx><ptlx>2</ptlx><ptxh>P07</ptxh>"
    "<tspz/><xhdwsbh>91110108MA01ZV0X9K</xhdwsbh><xhdwmc>北京仿真测试科技有限公司</xhdwmc>"
    "<xhdwdzdh>北京市海淀区 010-1</xhdwdzdh><xhdwyhzh>工行 6222</xhdwyhzh>"
    "<ghdwsbh>91310000MA1K000002</ghdwsbh><ghdwmc>上海购方贸易有限公司</ghdwmc>"
    "<ghdwdzdh>上海市 021-2</ghdwdzdh><ghdwyhzh>建行 6217</ghdwyhzh><bmbbbh>33.0</bmbbbh>"
    "<hsslbs>0</hsslbs><fyxm count=\"1\"><group xh=\"1\"><fphxz>0</fphxz><spmc>*电子元件*芯片</spmc>"
    "<spsm>SM1</spsm><ggxh>型号A</ggxh><dw>个</dw><spsl>4</spsl><dj>25</dj><je>100.00</je><sl>0.13</sl>"
    "<se>13.00</se><hsbz>0</hsbz><spbm>1090511030000000000</spbm><zxbm>ZX1</zxbm><yhzcbs>0</yhzcbs>"
    "<slbs/><zzstsgl/></group></fyxm><qtxm count=\"1\"><group xh=\"1\"><sl>0.13</sl><je>100.00</je>"
    "<se>13.00</se></group></qtxm><zhsl>0.13</zhsl><hjje>100.00</hjje><hjse>13.00</hjse>"
    "<jshj>113.00</jshj><bz>备注</bz><skr>收款人</skr><fhr>复核人</fhr><kpr>开票人</kpr>"
    "<jmbbh/><zyspmc/><spsm/><qdbz>0</qdbz><ssyf>202612</ssyf><kpjh>0</kpjh><tzdbh/><yfpdm/><yfphm/>"
    "<qmcs/>";

const char kRollFields[] =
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
    "<tzdbh/><yfpdm/><yfphm/><qmcs/>";

const char kMotorVehicleFields[] =
    "<kplx>0</kplx><ptlx>2</ptlx><ptxh>P07</ptxh>"
    "<ghfmc>上海购方贸易有限公司</ghfmc><sfzhm>310101199001011234</sfzhm><ghfsbh>91310000MA1K000002</ghfsbh>"
    "<scqymc>上汽大众汽车有限公司</scqymc><cllx>轿车</cllx><cpxh>大众牌SVW7141</cpxh><cd>上海</cd>"
    "<hgzh>WBC123456789</hgzh><jkzmsh>JK1</jkzmsh><sjdh>SD20261215</sjdh><fdjhm>E123456</fdjhm>"
    "<cjhm>LSVAA4182E2123456</cjhm><jshj>113000.00</jshj><xhdwmc>北京仿真测试科技有限公司</xhdwmc>"
    "<nsrsbh>91110108MA01ZV0X9K</nsrsbh><dh>010-12345678</dh><zh>6222000011112222</zh><dz>北京市海淀区</dz>"
    "<khyh>工商银行海淀支行</khyh><zzssl>0.13</zzssl><zzsse>13000.00</zzsse><bhsj>100000.00</bhsj>"
    "<wspzhm>WS2</wspzhm><dw>辆</dw><xcrs>5</xcrs><bmbbbh>33.0</bmbbbh><spbm>1090301010000000000</spbm>"
    "<zxbm>ZX3</zxbm><yhzcbs>0</yhzcbs><slbs>SB4</slbs><zzstsgl>GL5</zzstsgl><bz>备注</bz><kpr>张三</kpr>"
    "<yfpdm/><yfphm/><qmcs/>";

const char kUsedCarFields[] =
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
    "<yhzcbs>0</yhzcbs><slbs>SB20</slbs><zzstsgl>GL21</zzstsgl><yfpdm/><yfphm/><qmcs/>";

}  // namespace

const CodecInvoice kCodecInvoices[5] = {
    {"004", "001100253130", "00000001", kVatFields},
    {"007", "011002500111", "00000001", kVatFields},
    {"025", "011002500411", "00000001", kRollFields},
    {"005", "011002500511", "00000001", kMotorVehicleFields},
    {"006", "011002500611", "00000001", kUsedCarFields},
};

std::string IssuingRequest(const CodecInvoice& invoice, const std::string& qmfs) {
  return std::string("<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n") +
         "<business id=\"FPKJ\"><body><input><sksbbh>661234567890</sksbbh><sksbkl>88888888</sksbkl>"
         "<certpwd>12345678</certpwd><qmfs>" + qmfs + "</qmfs><fplxdm>" + invoice.fplxdm + "</fplxdm><fpdm>" +
         invoice.fpdm + "</fpdm><fphm>" + invoice.fphm + "</fphm>" + invoice.fields + "</input></body></business>";
}

}  // namespace zvtest
