// Each codec's writer against a record written out by hand, field by field. The fixtures give
// every field its own non-zero value, so a field written one place off, in another field's
// place or in the wrong form is named by the failure; the round trips through reader and writer
// (which share their field tables) cannot show that.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codecs/mx_escfp.h"
#include "codecs/mx_jdcfp.h"
#include "codecs/mx_jsfp.h"
#include "codecs/mx_registry.h"
#include "codecs/mx_zzs.h"
#include "support/record_fields.h"

namespace zv {
namespace {

using zvtest::RecordHoldsFields;

// The header fields every fixture below shares, apart from the amounts and the tax numbers: a
// red invoice, unless the test makes it a blue one.
void SetIssuing(ZV_MxFunction& codec) {
  codec.KplxValue = 1;
  codec.kprq = "20240315";
  codec.kpsj = "101112";
  codec.swjgdm = "13100000000";
  codec.zfr = "王五";
  codec.sksbbh = "661234567890";
  codec.ykfsje = "7.89";
  codec.fpdm = "031001900211";
  codec.fphm = "00000078";
  codec.yfpdm = "031001900210";
  codec.yfphm = "00000042";
  codec.CodeDigits = 12;
  codec.NumberDigits = 8;
}

using Fields = std::vector<zvtest::LiteralField>;

// The VAT and roll layouts keep both parties' tax numbers at 70, 110 and 150.
const Fields kPartyTaxNumbers = {
    {"xhdwsbh", "39313331303030304d41314b3030303030312020"},        // 91310000MA1K000001
    {"ghdwsbh", "39313331303030304d41314b3030303030322020"},        // 91310000MA1K000002
    {"xhdwsbh again", "39313331303030304d41314b3030303030312020"},  // 91310000MA1K000001
};

// The header that SetIssuing gives, around the type's two amounts (positions 22 and 34) and its
// three 20-byte texts (70, 110, 150).
Fields IssuingHeader(const Fields& amounts, const Fields& texts, bool red, const char* oilMarker) {
  Fields fields = {{"kprq", "20240315"}};
  fields.insert(fields.end(), amounts.begin(), amounts.end());
  fields.push_back({"swjgdm", "313331303030303030303020"});  // 13100000000
  fields.insert(fields.end(), texts.begin(), texts.end());
  const Fields rest = {
      {"kind", red ? "01" : "00"},
      {"kpsj", "101112"},
      {"void date and time", "00000000000000"},
      {"zfr", "cdf5cee520202020202020202020202020202020"},  // 王五
      {"constant 00", "00"},
      {"constant 0001", "0001"},
      {"sksbbh", "661234567890"},
      {"ykfsje", "000000000315"},  // 7.89
      {"qmz length", "0768"},
      {"oil marker", oilMarker},
      {"fpdm", "031001900211"},
      {"fphm", "00000078"},
  };
  fields.insert(fields.end(), rest.begin(), rest.end());
  if (red) {
    fields.push_back({"yfpdm", "031001900210"});
    fields.push_back({"yfphm", "00000042"});
  } else {
    fields.push_back({"yfpdm and yfphm", "00000000000000000000"});
  }
  return fields;
}

// The codec's issuing record: the header, then the body, laid end to end.
::testing::AssertionResult Writes(ZV_MxFunction& codec, Fields header, const Fields& body) {
  std::string record;
  if (codec.BuildDeviceInvoice(record) != 0) return ::testing::AssertionFailure() << codec.ErrorMsg;
  header.insert(header.end(), body.begin(), body.end());
  return RecordHoldsFields(record, 14, header);
}

// Line fields in declaration order: fphxz, spmc, spsm, ggxh, dw, spsl, dj, je, sl, se, hsbz,
// hsdj, hsje, spbm, zxbm, yhzcbs, slbs, zzstsgl.

TEST(MxWriterRecord, VatRedRefinedOilInvoiceWithAllThreeTables) {
  std::unique_ptr<ZV_MxFunction> created(CreateMxFunction("007"));
  auto* codec = dynamic_cast<ZV_MxZzs*>(created.get());
  ASSERT_NE(codec, nullptr);
  SetIssuing(*codec);
  codec->hjje = "-1234.56";
  codec->hjse = "-160.49";
  codec->jshj = "-1395.05";
  codec->xhdwsbh = "91310000MA1K000001";
  codec->ghdwsbh = "91310000MA1K000002";
  codec->tzdbh = "1234567890123456";
  codec->kpjh = "3";
  codec->tspz = "08";
  codec->ghdwmc = "购方";
  codec->ghdwdzdh = "上海 021";
  codec->ghdwyhzh = "建行 6217";
  codec->xhdwmc = "销方";
  codec->xhdwdzdh = "北京 010";
  codec->xhdwyhzh = "工行 6222";
  codec->zhsl = "0.13";
  codec->zyspmc = "汽油";
  codec->swjgmc = "上海税务";
  codec->bz = "备注";
  codec->kpr = "开票";
  codec->fhr = "复核";
  codec->skr = "收款";
  codec->qdbz = "1";
  codec->ssyf = "202403";
  codec->bmbbbh = "33.0";
  codec->hsslbs = "1";
  codec->ptlx = "2";
  codec->ptxh = "P07";
  codec->IsRefinedOil = true;
  codec->OilTotals = {TextPair("1070101010100000000", "1388.12345")};
  codec->Fyxm = {InvoiceItem{"2", "*汽油*92号", "S1", "G1", "吨", "-0.72", "1388.88", "-1000.00", "0.13",
                             "-130.00", "0", "", "", "1070101010100000000", "Z1", "1", "3", "T1"}};
  codec->FyxmCount = 1;
  codec->Qdxm = {InvoiceItem{"4", "清单", "S2", "G2", "升", "-5", "46.912", "-234.56", "0.09", "-21.11", "5",
                             "", "", "1070101020100000000", "Z2", "6", "7", "T2"}};
  codec->QdxmCount = 1;
  codec->Qtxm = {OtherItem{"0.13", "-1234.56", "-160.49"}};
  codec->QtxmCount = 1;

  const Fields header = IssuingHeader(
      {{"hjje", "00000001e240"},  // 1234.56, unsigned
       {"hjse", "000000003eb1"}},  // 160.49
      kPartyTaxNumbers, true, "0014");
  EXPECT_TRUE(Writes(*codec, header, {
      {"oil entries", "01"},
      {"oil kind flag", "00"},  // red
      {"oil spbm", "313037303130313031303130303030303030302020202020"},  // 1070101010100000000
      {"oil litres", "0000000008461bb9"},  // 1388.12345
      {"tzdbh", "1031323334353637383930313233343536"},
      {"kpjh", "0133"},
      {"tspz", "023038"},
      {"ghdwmc", "04b9bab7bd"},  // 购方
      {"ghdwdzdh", "08c9cfbaa320303231"},  // 上海 021
      {"ghdwyhzh", "09bda8d0d02036323137"},  // 建行 6217
      {"xhdwmc", "04cffab7bd"},  // 销方
      {"xhdwdzdh", "08b1b1bea920303130"},  // 北京 010
      {"xhdwyhzh", "09b9a4d0d02036323232"},  // 工行 6222
      {"empty 10", "00"},
      {"zhsl", "04302e3133"},
      {"jshj", "07313339352e3035"},
      {"zyspmc", "04c6fbd3cd"},  // 汽油
      {"empty 14", "00"},
      {"xhdwmc again", "04cffab7bd"},  // 销方
      {"swjgmc", "08c9cfbaa3cbb0cef1"},  // 上海税务
      {"bz", "04b1b8d7a2"},  // 备注
      {"kpr", "04bfaac6b1"},  // 开票
      {"fhr", "04b8b4bacb"},  // 复核
      {"skr", "04cad5bfee"},  // 收款
      {"qdbz", "0131"},
      {"ssyf", "06323032343033"},
      {"bmbbbh", "0433332e30"},
      {"hsslbs", "0131"},
      {"ptlx", "0132"},
      {"ptxh", "03503037"},
      {"tqm", "00"},
      {"empty 28", "00"},
      {"empty 29", "00"},
      {"empty 30", "00"},
      {"empty 31", "00"},
      {"empty 32", "00"},
      {"empty 33", "00"},
      {"empty 34", "00"},
      {"fyxm count", "0001"},
      {"fyxm 1 line", "0131"},
      {"fyxm 1 fphxz", "0132"},
      {"fyxm 1 je", "082d313030302e3030"},
      {"fyxm 1 sl", "04302e3133"},
      {"fyxm 1 se", "072d3133302e3030"},
      {"fyxm 1 spmc", "0A2ac6fbd3cd2a3932bac5"},  // *汽油*92号
      {"fyxm 1 spsm", "025331"},
      {"fyxm 1 ggxh", "024731"},
      {"fyxm 1 dw", "02b6d6"},  // 吨
      {"fyxm 1 spsl", "052d302e3732"},
      {"fyxm 1 dj", "07313338382e3838"},
      {"fyxm 1 hsbz", "0130"},
      {"fyxm 1 spbm", "1331303730313031303130313030303030303030"},
      {"fyxm 1 zxbm", "025a31"},
      {"fyxm 1 yhzcbs", "0131"},
      {"fyxm 1 slbs", "0133"},
      {"fyxm 1 zzstsgl", "025431"},
      {"qdxm count", "0001"},
      {"qdxm 1 line", "0131"},
      {"qdxm 1 fphxz", "0134"},
      {"qdxm 1 je", "072d3233342e3536"},
      {"qdxm 1 sl", "04302e3039"},
      {"qdxm 1 se", "062d32312e3131"},
      {"qdxm 1 spmc", "04c7e5b5a5"},  // 清单
      {"qdxm 1 spsm", "025332"},
      {"qdxm 1 ggxh", "024732"},
      {"qdxm 1 dw", "02c9fd"},  // 升
      {"qdxm 1 spsl", "022d35"},
      {"qdxm 1 dj", "0634362e393132"},
      {"qdxm 1 hsbz", "0135"},
      {"qdxm 1 spbm", "1331303730313031303230313030303030303030"},
      {"qdxm 1 zxbm", "025a32"},
      {"qdxm 1 yhzcbs", "0136"},
      {"qdxm 1 slbs", "0137"},
      {"qdxm 1 zzstsgl", "025432"},
      {"qtxm count", "0001"},
      {"qtxm 1 sl", "04302e3133"},
      {"qtxm 1 je", "082d313233342e3536"},
      {"qtxm 1 se", "072d3136302e3439"},
  }));
}

TEST(MxWriterRecord, RollBlueRefinedOilInvoice) {
  auto codec = std::make_unique<ZV_MxJsfp>();
  SetIssuing(*codec);
  codec->KplxValue = 0;  // the reversed invoice's code and number are written as zeros
  codec->hjje = "97.09";
  codec->hjse = "2.91";
  codec->jshj = "100.00";
  codec->xhdwsbh = "91310000MA1K000001";
  codec->ghdwsbh = "91310000MA1K000002";
  codec->tspz = "08";
  codec->bz = "备注";
  codec->skr = "收款";
  codec->kpr = "开票";
  codec->ghdwmc = "个人";
  codec->xhdwmc = "销方";
  codec->swjgmc = "上海税务";
  codec->xhdwdzdh = "北京 010";
  codec->xhdwyhzh = "工行 6222";
  codec->fppy = "JP01";
  codec->bmbbbh = "33.0";
  codec->ptlx = "2";
  codec->ptxh = "P07";
  codec->IsRefinedOil = true;
  codec->OilTotals = {TextPair("1070101010100000000", "72.5")};
  codec->Fyxm = {InvoiceItem{"2", "*汽油*92号", "", "", "", "13.86", "7.0052", "97.09", "0.03", "2.91", "",
                             "7.215", "100.00", "1070101010100000000", "Z1", "1", "3", "T1"}};
  codec->FyxmCount = 1;
  codec->Qtxm = {OtherItem{"0.03", "97.09", "2.91"}};
  codec->QtxmCount = 1;

  const Fields header = IssuingHeader(
      {{"hjje", "0000000025ed"},  // 97.09
       {"hjse", "000000000123"}},  // 2.91
      kPartyTaxNumbers, false, "001b");
  EXPECT_TRUE(Writes(*codec, header, {
      {"body mark", "19"},
      {"jshj", "000000002710"},  // 100.00
      {"oil entries", "01"},
      {"oil kind flag", "01"},  // blue
      {"oil spbm", "313037303130313031303130303030303030302020202020"},  // 1070101010100000000
      {"oil litres", "00000000006ea050"},  // 72.5
      {"tspz", "023038"},
      {"bz", "04b1b8d7a2"},  // 备注
      {"skr", "04cad5bfee"},  // 收款
      {"kpr", "04bfaac6b1"},  // 开票
      {"ghdwmc", "04b8f6c8cb"},  // 个人
      {"xhdwmc", "04cffab7bd"},  // 销方
      {"swjgmc", "08c9cfbaa3cbb0cef1"},  // 上海税务
      {"xhdwmc again", "04cffab7bd"},  // 销方
      {"xhdwdzdh", "08b1b1bea920303130"},  // 北京 010
      {"xhdwyhzh", "09b9a4d0d02036323232"},  // 工行 6222
      {"fppy", "044a503031"},
      {"empty 12", "00"},
      {"empty 13", "00"},
      {"bmbbbh", "0433332e30"},
      {"ptlx", "0132"},
      {"ptxh", "03503037"},
      {"empty 17", "00"},
      {"empty 18", "00"},
      {"empty 19", "00"},
      {"empty 20", "00"},
      {"empty 21", "00"},
      {"empty 22", "00"},
      {"empty 23", "00"},
      {"empty 24", "00"},
      {"fyxm count", "0001"},
      {"fyxm 1 spmc", "0A2ac6fbd3cd2a3932bac5"},  // *汽油*92号
      {"fyxm 1 fphxz", "0132"},
      {"fyxm 1 dj", "06372e30303532"},
      {"fyxm 1 spsl", "0531332e3836"},
      {"fyxm 1 sl", "04302e3033"},
      {"fyxm 1 se", "04322e3931"},
      {"fyxm 1 je", "0539372e3039"},
      {"fyxm 1 hsdj", "05372e323135"},
      {"fyxm 1 hsje", "063130302e3030"},
      {"fyxm 1 spbm", "1331303730313031303130313030303030303030"},
      {"fyxm 1 zxbm", "025a31"},
      {"fyxm 1 yhzcbs", "0131"},
      {"fyxm 1 slbs", "0133"},
      {"fyxm 1 zzstsgl", "025431"},
      {"qtxm count", "0001"},
      {"qtxm 1 sl", "04302e3033"},
      {"qtxm 1 je", "0539372e3039"},
      {"qtxm 1 se", "04322e3931"},
  }));
}

TEST(MxWriterRecord, MotorVehicleRedInvoice) {
  auto codec = std::make_unique<ZV_MxJdcfp>();
  SetIssuing(*codec);
  codec->jshj = "-113000.00";
  codec->hjje = "-100000.00";
  codec->zzsse = "-13000.00";
  codec->zzssl = "0.13";
  codec->xhdwsbh = "91110108MA01ZV0X9K";
  codec->ghdwsbh = "91310000MA1K000002";
  codec->cjhm = "LSVAA4182E2123456";
  codec->ghdwmc = "购方";
  codec->scqymc = "上汽";
  codec->cllx = "轿车";
  codec->cpxh = "SVW7141";
  codec->cd = "上海";
  codec->hgzh = "WBC123";
  codec->jkzmsh = "JK9";
  codec->sjdh = "SD77";
  codec->fdjhm = "E123";
  codec->xhdwmc = "销方";
  codec->dh = "010-1";
  codec->zh = "6222";
  codec->dz = "海淀";
  codec->khyh = "工行";
  codec->swjgmc = "上海税务";
  codec->dw = "辆";
  codec->xcrs = "5";
  codec->bz = "备注";
  codec->kpr = "开票";
  codec->sfzhm = "310101199001011234";
  codec->wspzhm = "WS8";
  codec->bmbbbh = "33.0";
  codec->spbm = "1090301010000000000";
  codec->zxbm = "Z1";
  codec->yhzcbs = "1";
  codec->slbs = "3";
  codec->zzstsgl = "T1";
  codec->ptlx = "2";
  codec->ptxh = "P07";

  const Fields header = IssuingHeader(
      {{"jshj", "000000ac6ca0"},  // 113000.00
       {"hjje (bhsj)", "000000989680"}},  // 100000.00
      {{"xhdwsbh", "39313131303130384d4130315a563058394b2020"},  // 91110108MA01ZV0X9K
       {"xhdwsbh again", "39313131303130384d4130315a563058394b2020"},  // 91110108MA01ZV0X9K
       {"xhdwsbh a third time", "39313131303130384d4130315a563058394b2020"},  // 91110108MA01ZV0X9K
      }, true, "0000");
  EXPECT_TRUE(Writes(*codec, header, {
      {"ghdwsbh", "39313331303030304d41314b30303030303220202020"},  // 91310000MA1K000002
      {"jshj again", "0000ac6ca0"},  // 113000.00
      {"zzsse", "000013d620"},  // 13000.00
      {"zzssl", "0d"},  // 0.13
      {"cjhm", "4c53564141343138324532313233343536202020202020"},  // LSVAA4182E2123456
      {"ghdwmc", "04b9bab7bd"},  // 购方
      {"scqymc", "04c9cfc6fb"},  // 上汽
      {"cllx", "04bdceb3b5"},  // 轿车
      {"cpxh", "0753565737313431"},
      {"cd", "04c9cfbaa3"},  // 上海
      {"hgzh", "06574243313233"},
      {"jkzmsh", "034a4b39"},
      {"sjdh", "0453443737"},
      {"fdjhm", "0445313233"},
      {"xhdwmc", "04cffab7bd"},  // 销方
      {"dh", "053031302d31"},
      {"zh", "0436323232"},
      {"dz", "04baa3b5ed"},  // 海淀
      {"khyh", "04b9a4d0d0"},  // 工行
      {"xhdwmc again", "04cffab7bd"},  // 销方
      {"swjgmc", "08c9cfbaa3cbb0cef1"},  // 上海税务
      {"dw", "02c1be"},  // 辆
      {"xcrs", "0135"},
      {"bz", "04b1b8d7a2"},  // 备注
      {"kpr", "04bfaac6b1"},  // 开票
      {"sfzhm", "12333130313031313939303031303131323334"},
      {"wspzhm", "03575338"},
      {"empty 23", "00"},
      {"empty 24", "00"},
      {"bmbbbh", "0433332e30"},
      {"spbm", "1331303930333031303130303030303030303030"},
      {"zxbm", "025a31"},
      {"yhzcbs", "0131"},
      {"slbs", "0133"},
      {"zzstsgl", "025431"},
      {"ptlx", "0132"},
      {"ptxh", "03503037"},
      {"empty 33", "00"},
      {"empty 34", "00"},
      {"empty 35", "00"},
      {"empty 36", "00"},
      {"empty 37", "00"},
      {"empty 38", "00"},
      {"empty 39", "00"},
      {"empty 40", "00"},
  }));
}

TEST(MxWriterRecord, UsedCarBlueInvoice) {
  auto codec = std::make_unique<ZV_MxEscfp>();
  SetIssuing(*codec);
  codec->KplxValue = 0;
  codec->hjje = "88000.00";
  codec->hjse = "880.00";
  codec->xhdwsbh = "91310000MA1K000003";  // the market's tax number: kpflx 3
  codec->clsbh = "LSVAA4182E2654321";
  codec->gfmc = "购方";
  codec->gfdm = "GF0002";
  codec->gfdz = "上海";
  codec->gfdh = "021-2";
  codec->kpflx = "3";
  codec->xfmc = "销方";
  codec->xfdm = "XF0001";
  codec->xfdz = "北京";
  codec->xfdh = "010-1";
  codec->cpzh = "沪A1234";
  codec->djzh = "DJ5";
  codec->cllx = "轿车";
  codec->cpxh = "SVW7141";
  codec->zrdclglsmc = "上海车管所";
  codec->jypmdwmc = "拍卖";
  codec->jypmdwdz = "PM1";
  codec->jypmdwsbh = "PMSBH";
  codec->jypmdwyhzh = "PMYH";
  codec->jypmdwdh = "PMDH";
  codec->escscmc = "二手车市场";
  codec->escscsbh = "91310000MA1K000003";
  codec->escscdz = "SCDZ";
  codec->escscyhzh = "SCYH";
  codec->escscdh = "SCDH";
  codec->kpr = "开票";
  codec->bz = "备注";
  codec->swjgmc = "上海税务";
  codec->cgswspzhm = "CG1";
  codec->kpbs = "KB2";
  codec->zzsbz = "ZB3";
  codec->ykfpdm = "YK4";
  codec->ykfphm = "YK5";
  codec->ykpxse = "6.01";
  codec->ykpsl = "0.02";
  codec->ykpse = "0.12";
  codec->kjwspzbs = "KJ7";
  codec->zzswspzhm = "ZW8";
  codec->wspzxse = "9.01";
  codec->wspzsl = "0.03";
  codec->wspzse = "0.27";
  codec->bmbbbh = "33.0";
  codec->spbm = "1090305000000000000";
  codec->zxbm = "Z1";
  codec->yhzcbs = "1";
  codec->slbs = "3";
  codec->zzstsgl = "T1";
  codec->ptlx = "2";
  codec->ptxh = "P07";

  const Fields header = IssuingHeader(
      {{"hjje (cjhj)", "000000864700"},  // 88000.00
       {"hjse", "0000000157c0"}},  // 880.00
      {{"xfdm", "5846303030312020202020202020202020202020"},  // XF0001
       {"gfdm", "4746303030322020202020202020202020202020"},  // GF0002
       {"xhdwsbh", "39313331303030304d41314b3030303030332020"},  // 91310000MA1K000003
      }, false, "0000");
  EXPECT_TRUE(Writes(*codec, header, {
      {"clsbh", "4c535641413431383245323635343332312020202020202020202020202020202020202020202020"},  // LSVAA4182E2654321
      {"gfmc", "04b9bab7bd"},  // 购方
      {"gfdm", "06474630303032"},
      {"gfdz", "04c9cfbaa3"},  // 上海
      {"gfdh", "053032312d32"},
      {"kpflx", "0133"},
      {"xfmc", "04cffab7bd"},  // 销方
      {"xfdm", "06584630303031"},
      {"xfdz", "04b1b1bea9"},  // 北京
      {"xfdh", "053031302d31"},
      {"cpzh", "07bba64131323334"},  // 沪A1234
      {"djzh", "03444a35"},
      {"cllx", "04bdceb3b5"},  // 轿车
      {"cpxh", "0753565737313431"},
      {"zrdclglsmc", "0Ac9cfbaa3b3b5b9dccbf9"},  // 上海车管所
      {"jypmdwmc", "04c5c4c2f4"},  // 拍卖
      {"jypmdwdz", "03504d31"},
      {"jypmdwsbh", "05504d534248"},
      {"jypmdwyhzh", "04504d5948"},
      {"jypmdwdh", "04504d4448"},
      {"escscmc", "0Ab6fecad6b3b5cad0b3a1"},  // 二手车市场
      {"escscsbh", "1239313331303030304d41314b303030303033"},
      {"escscdz", "045343445a"},
      {"escscyhzh", "0453435948"},
      {"escscdh", "0453434448"},
      {"kpr", "04bfaac6b1"},  // 开票
      {"bz", "04b1b8d7a2"},  // 备注
      {"swjgmc", "08c9cfbaa3cbb0cef1"},  // 上海税务
      {"cgswspzhm", "03434731"},
      {"kpbs", "034b4232"},
      {"zzsbz", "035a4233"},
      {"ykfpdm", "03594b34"},
      {"ykfphm", "03594b35"},
      {"ykpxse", "04362e3031"},
      {"ykpsl", "04302e3032"},
      {"ykpse", "04302e3132"},
      {"kjwspzbs", "034b4a37"},
      {"zzswspzhm", "035a5738"},
      {"wspzxse", "04392e3031"},
      {"wspzsl", "04302e3033"},
      {"wspzse", "04302e3237"},
      {"empty 41", "00"},
      {"empty 42", "00"},
      {"bmbbbh", "0433332e30"},
      {"spbm", "1331303930333035303030303030303030303030"},
      {"zxbm", "025a31"},
      {"yhzcbs", "0131"},
      {"slbs", "0133"},
      {"zzstsgl", "025431"},
      {"ptlx", "0132"},
      {"ptxh", "03503037"},
      {"eight empty texts", "0000000000000000"},
  }));
}

}  // namespace
}  // namespace zv
