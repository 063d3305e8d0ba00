// A VAT invoice written by the product's codec, issued, signed, queried, voided and totalled on
// the emulated device, and read back by the same codec: the record layouts of both sides meet.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codecs/mx_function.h"
#include "codecs/mx_registry.h"
#include "device/czovoxx.h"
#include "device/device_api.h"
#include "support/device_fixture.h"
#include "util/xml/xml_document.h"

namespace {

const char kFpdm[] = "001100253130";
const char kSignature[] = "c2lnbmF0dXJl";

std::string Element(const std::string& name, const std::string& text) {
  return text.empty() ? "<" + name + "/>" : "<" + name + ">" + text + "</" + name + ">";
}

std::string Goods(int xh, const std::string& je, const std::string& se) {
  return "<group xh=\"" + std::to_string(xh) + "\">" + Element("fphxz", "0") +
         Element("spmc", "*电子元件*芯片") + Element("spsm", "") + Element("ggxh", "A1") +
         Element("dw", "个") + Element("spsl", "2") + Element("dj", "50.25") + Element("je", je) +
         Element("sl", "0.13") + Element("se", se) + Element("hsbz", "0") +
         Element("spbm", "1090511030000000000") + Element("zxbm", "") + Element("yhzcbs", "0") +
         Element("slbs", "") + Element("zzstsgl", "") + "</group>";
}

// An issuing request's invoice fields from fpdm on, in the order the VAT codec reads them.
std::string InvoiceXml(const std::string& fpdm, const std::string& fphm) {
  return "<input>" + Element("fpdm", fpdm) + Element("fphm", fphm) + Element("cpyqybs", "") +
         Element("kplx", "0") + Element("ptlx", "") + Element("ptxh", "") + Element("tspz", "") +
         Element("xhdwsbh", "91110108MA01ZV0X9K") + Element("xhdwmc", "北京仿真测试科技有限公司") +
         Element("xhdwdzdh", "北京市 010-1") + Element("xhdwyhzh", "工行 6222") +
         Element("ghdwsbh", "91310000MA1K000002") + Element("ghdwmc", "购方公司") +
         Element("ghdwdzdh", "上海市 021") + Element("ghdwyhzh", "建行 6217") +
         Element("bmbbbh", "33.0") + Element("hsslbs", "0") + "<fyxm count=\"1\">" +
         Goods(1, "100.50", "13.07") + "</fyxm>" + "<qtxm count=\"1\"><group xh=\"1\">" +
         Element("sl", "0.13") + Element("je", "100.50") + Element("se", "13.07") +
         "</group></qtxm>" + Element("zhsl", "0.13") + Element("hjje", "100.50") +
         Element("hjse", "13.07") + Element("jshj", "113.57") + Element("bz", "") +
         Element("skr", "收款") + Element("fhr", "复核") + Element("kpr", "开票") +
         Element("jmbbh", "") + Element("zyspmc", "") + Element("spsm", "") + Element("qdbz", "0") +
         Element("ssyf", "202612") + Element("kpjh", "0") + Element("tzdbh", "") +
         Element("yfpdm", "") + Element("yfphm", "") + Element("qmcs", "") + "</input>";
}

class EmuDeviceVat : public zvtest::DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    ASSERT_TRUE(device_.OpenApp());
    ASSERT_TRUE(device_.ReadClock());
    ASSERT_EQ(zv::DeviceLibrary().CheckPIN(const_cast<char*>(kPin)), 0);
    ASSERT_TRUE(device_.ReadTaxpayerInfo());
    ASSERT_TRUE(device_.SelectInvoType("004"));
  }

  std::unique_ptr<zv::ZV_MxFunction> Codec(const char* type = "004") {
    std::unique_ptr<zv::ZV_MxFunction> codec(zv::CreateMxFunction(type));
    codec->CodeDigits = device_.CodeDigits;
    codec->NumberDigits = device_.NumberDigits;
    return codec;
  }

  // The issuing steps of the issuing operation, signing with a fixed signature.
  void IssueAndSign(const std::string& fphm, std::string* sign_text, const char* type = "004",
                    const std::string& fpdm = kFpdm) {
    auto codec = Codec(type);
    zv::XmlDocument doc;
    ASSERT_TRUE(doc.LoadText(InvoiceXml(fpdm, fphm).c_str()));
    ASSERT_TRUE(doc.FindNextElement("input"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_EQ(codec->ParseInputXml(doc), 0) << codec->ErrorMsg;
    codec->SetKpjh(device_.kpjh);
    codec->SetKprqKpsj(device_.ClockDate, device_.ClockTime);
    codec->SetSwjg(device_.swjgmc, device_.swjgdm);
    ASSERT_EQ(codec->CheckInvoice(), 0) << codec->ErrorMsg;
    codec->SetSksbbh(device_.sksbbh);
    std::string record;
    ASSERT_EQ(codec->BuildDeviceInvoice(record), 0) << codec->ErrorMsg;
    char length[16];
    std::snprintf(length, sizeof length, "%08x", static_cast<unsigned>(record.size() / 2));
    std::string answer;
    ASSERT_TRUE(device_.MakeoutInvo(0, length + record + "00000000", &answer)) << device_.DeviceErrorMsg;
    codec->SetSkm(answer.substr(0, answer.size() - device_.CodeDigits - device_.NumberDigits - 14));
    ASSERT_EQ(codec->BuildSignData(*sign_text), 0) << codec->ErrorMsg;
    ASSERT_TRUE(device_.SignInvo(codec->GetFpdm() + codec->GetFphm() + codec->GetKprq() + kSignature))
        << device_.DeviceErrorMsg;
  }

  std::string QueryText(int mode, const std::string& condition) {
    int length = 0;
    EXPECT_TRUE(device_.QueryInvoText(mode, condition, &length)) << device_.DeviceErrorMsg;
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    device_.FetchQueryResult(buffer.data(), buffer.size());
    return buffer.data();
  }

  zv::CZovoxx device_;
};

TEST_F(EmuDeviceVat, IssuedRecordReadsBackSignedAndItsSignTextAgain) {
  std::string sign_text;
  ASSERT_NO_FATAL_FAILURE(IssueAndSign("00000001", &sign_text));
  std::string record = QueryText(0, std::string(kFpdm) + "00000001" + "00000001");
  auto reader = Codec();
  ASSERT_EQ(reader->ParseDeviceInvoice(record.c_str()), 0) << reader->ErrorMsg;
  EXPECT_EQ(reader->RecordLength, static_cast<int>(record.size()));
  EXPECT_EQ(reader->KplxValue, 0);
  EXPECT_EQ(reader->fphm, "00000001");
  EXPECT_EQ(reader->hjje, "100.50");
  EXPECT_EQ(reader->hjse, "13.07");
  EXPECT_EQ(reader->skm.size(), 112u);
  EXPECT_EQ(reader->qmz, kSignature);
  EXPECT_EQ(reader->kprq + reader->kpsj, kClock);
  std::string again;
  ASSERT_EQ(reader->BuildSignData(again), 0);
  EXPECT_EQ(again, sign_text);
  EXPECT_EQ(emu().HeldResults(), 0);
}

TEST_F(EmuDeviceVat, EveryVatTypeIssuesUnderItsOwnStock) {
  struct Case {
    const char* type;
    const char* fpdm;
  } cases[] = {{"007", "011002500111"}, {"026", "011002500211"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_TRUE(device_.SelectInvoType(c.type));
    std::string sign_text;
    ASSERT_NO_FATAL_FAILURE(IssueAndSign("00000001", &sign_text, c.type, c.fpdm));
    auto reader = Codec(c.type);
    ASSERT_EQ(reader->ParseDeviceInvoice(QueryText(0, std::string(c.fpdm) + "00000001" + "00000001").c_str()), 0)
        << reader->ErrorMsg;
    EXPECT_EQ(reader->qmz, kSignature);
    std::string again;
    ASSERT_EQ(reader->BuildSignData(again), 0);
    EXPECT_EQ(again, sign_text);
  }
}

TEST_F(EmuDeviceVat, VoidDataOfTheCodecVoidsTheInvoice) {
  std::string sign_text;
  ASSERT_NO_FATAL_FAILURE(IssueAndSign("00000001", &sign_text));
  auto codec = Codec();
  ASSERT_EQ(codec->ParseDeviceInvoice(QueryText(0, std::string(kFpdm) + "00000001" + "00000001").c_str()), 0);
  codec->SetZfrqZfr(device_.ClockDate, "李四");
  ASSERT_TRUE(device_.ReadLastDeclareDates());
  codec->SetLastDeclareTime(device_.LastDeclare[1]);
  ASSERT_EQ(codec->CheckBlankout("100.50", device_.LastDeclare[0]), 0) << codec->ErrorMsg;
  std::string void_data;
  ASSERT_EQ(codec->BuildBlankoutData(void_data), 0);
  ASSERT_EQ(zv::DeviceLibrary().BlankoutInvo(&void_data[0]), 0);
  int status = -1;
  ASSERT_TRUE(device_.QueryInvoStatus(kFpdm, "00000001", &status));
  EXPECT_EQ(status, 3);
  auto reader = Codec();
  ASSERT_EQ(reader->ParseDeviceInvoice(QueryText(0, std::string(kFpdm) + "00000001" + "00000001").c_str()), 0)
      << reader->ErrorMsg;
  EXPECT_EQ(reader->KplxValue, 3);
  EXPECT_EQ(reader->zfrq, device_.ClockDate);
  EXPECT_EQ(reader->zfr, "李四");
  EXPECT_EQ(reader->qmz, kSignature);
}

TEST_F(EmuDeviceVat, MonthOfRecordsTotalsByRate) {
  std::string sign_text;
  ASSERT_NO_FATAL_FAILURE(IssueAndSign("00000001", &sign_text));
  ASSERT_NO_FATAL_FAILURE(IssueAndSign("00000002", &sign_text));
  std::string text = QueryText(1, "2026120120261231");
  auto codec = Codec();
  size_t position = 0;
  while (position < text.size()) {
    ASSERT_EQ(codec->CountTaxRates(text.c_str() + position), 0) << codec->ErrorMsg;
    ASSERT_GT(codec->RecordLength, 0);
    position += static_cast<size_t>(codec->RecordLength);
    codec->ResetRecord();
  }
  EXPECT_EQ(position, text.size());
  ASSERT_EQ(codec->TaxRateTotals.size(), 1u);
  EXPECT_EQ(codec->TaxRateTotals[0].RateText, "13%");
  EXPECT_DOUBLE_EQ(codec->TaxRateTotals[0].PositiveAmount, 201.0);
  EXPECT_DOUBLE_EQ(codec->TaxRateTotals[0].PositiveTax, 26.14);
}

}  // namespace
