// The emulated device library, driven through its exports as the product drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/emu_device_api.h"
#include "support/temp_folder.h"

namespace {

using zvtest::EmuDeviceApi;

const char kDevice[] = "661234567890";
const char kPin[] = "88888888";
const char kVatCode[] = "001100253130";

std::string Hex(unsigned long long value, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*llx", width, value);
  return text;
}

unsigned long long HexAt(const std::string& text, size_t pos, size_t count) {
  return std::strtoull(text.substr(pos, count).c_str(), nullptr, 16);
}

std::string NameHex(const std::string& text, size_t bytes) {
  std::string hex;
  for (size_t i = 0; i < bytes; ++i)
    hex += Hex(i < text.size() ? static_cast<unsigned char>(text[i]) : 0x20, 2);
  return hex;
}

std::string HexName(const std::string& hex) {
  std::string text;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) text += static_cast<char>(HexAt(hex, i, 2));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The issuing part of a VAT invoice record (from position 14 on), as the codecs write it.
struct Invoice {
  std::string fpdm = kVatCode, fphm = "00000001", kprq = "20261215", kpsj = "093000";
  unsigned long long hjje = 10000, hjse = 1300;
  int kind = 0;
  std::string yfpdm = std::string(12, '0'), yfphm = std::string(8, '0');
  std::string sksbbh = kDevice;

  std::string Body() const {
    return kprq + Hex(hjje, 12) + Hex(hjse, 12) + NameHex("11101080000", 12) +
           NameHex("91110108MA01ZV0X9K", 20) + NameHex("", 20) + NameHex("91110108MA01ZV0X9K", 20) +
           Hex(kind, 2) + kpsj + "00000000" + "000000" + NameHex("", 20) + "00" + "0001" + sksbbh +
           Hex(0, 12) + "0768" + "0000" + fpdm + fphm + yfpdm + yfphm + "0001" + NameHex("item", 8);
  }
  std::string Framed() const {
    std::string body = Body();
    return Hex(body.size() / 2, 8) + body + "00000000";
  }
};

class EmuDeviceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    loaded_ = zvtest::LoadEmuDevice(zvtest::EmuDevicePath(), &api_, &error);
    if (!loaded_) std::fprintf(stderr, "emulated device not loaded: %s\n", error.c_str());
  }

  void SetUp() override {
    ASSERT_TRUE(loaded_);
#if defined(_WIN32)
    _putenv("ZVEMU_STATE=");
#else
    unsetenv("ZVEMU_STATE");
#endif
    ASSERT_EQ(api_.Reset(), 0);
  }

  std::string Status() {
    char text[64] = {0};
    api_.GetLastErr(text);
    return text;
  }

  // Opens with the PIN and selects a type, as the handlers' opening steps do.
  void OpenSelected(unsigned char type = 4) {
    ASSERT_EQ(api_.OpenApp(1, io_), 0);
    ASSERT_EQ(api_.CheckPIN(const_cast<char*>(kPin)), 0);
    ASSERT_EQ(api_.SelectInvoType(type, io_), 0);
  }

  int Issue(const Invoice& invoice, std::string* answer = nullptr) {
    std::string framed = invoice.Framed();
    int r = api_.MakeoutInvo(invoice.kind == 1 ? 1 : 0, &framed[0], io_);
    if (r == 0 && answer) *answer = io_;
    return r;
  }

  // One query whose result is copied and given back, as the product's fetch does.
  std::string Query(int mode, const std::string& condition, int* result = nullptr) {
    std::string c = condition;
    char* held = nullptr;
    int r = api_.QueryInvo(mode, &c[0], 0, &held);
    if (result) *result = r;
    std::string text = held ? held : "";
    if (held) api_.FreeMemory(&held);
    return text;
  }

  std::string Void(const std::string& fpdm, const std::string& fphm, unsigned long long amount) {
    return "20261215" + Hex(amount, 12) + NameHex("李四", 20) + fpdm + fphm;
  }

  static EmuDeviceApi api_;
  static bool loaded_;
  char io_[8192] = {0};
};

EmuDeviceApi EmuDeviceTest::api_;
bool EmuDeviceTest::loaded_ = false;

TEST_F(EmuDeviceTest, OpenAnswersDeviceNumberAndVersionAndClosedDeviceRefuses) {
  EXPECT_EQ(api_.GetClock(io_), -1);
  EXPECT_EQ(Status(), "09C005");
  ASSERT_EQ(api_.OpenApp(1, io_), 0);
  EXPECT_EQ(std::string(io_), std::string(kDevice) + "01000020250601");
  ASSERT_EQ(api_.GetClock(io_), 0);
  EXPECT_EQ(std::string(io_), "20261215093000");
  // Management data needs the PIN.
  EXPECT_EQ(api_.ReadManageData(1, io_), -1);
  EXPECT_EQ(Status(), "09C000");
  EXPECT_EQ(api_.CloseApp(), 0);
  EXPECT_EQ(api_.CheckPIN(const_cast<char*>(kPin)), -1);
  EXPECT_EQ(Status(), "09C005");
}

TEST_F(EmuDeviceTest, WrongPinCountsDownAndLocksUntilReset) {
  ASSERT_EQ(api_.OpenApp(1, io_), 0);
  char wrong[] = "1234";
  const char* expected[] = {"09D1C4", "09D1C3", "09D1C2", "09D1C1", "09D10B"};
  for (const char* status : expected) {
    SCOPED_TRACE(status);
    EXPECT_EQ(api_.CheckPIN(wrong), -1);
    EXPECT_EQ(Status(), status);
  }
  // Locked: even the right PIN is refused, also after reopening.
  EXPECT_EQ(api_.CheckPIN(const_cast<char*>(kPin)), -1);
  EXPECT_EQ(Status(), "09D10B");
  ASSERT_EQ(api_.OpenApp(1, io_), 0);
  EXPECT_EQ(api_.CheckPIN(const_cast<char*>(kPin)), -1);
  ASSERT_EQ(api_.SetPin("4321"), 0);
  char changed[] = "4321";
  EXPECT_EQ(api_.CheckPIN(changed), 0);
}

TEST_F(EmuDeviceTest, RightPinRestoresTheTriesAndModifyPinChecksTheOldOne) {
  ASSERT_EQ(api_.OpenApp(1, io_), 0);
  char wrong[] = "0000", fresh[] = "12345678", too_long[] = "123456789";
  EXPECT_EQ(api_.CheckPIN(wrong), -1);
  EXPECT_EQ(api_.CheckPIN(const_cast<char*>(kPin)), 0);
  EXPECT_EQ(api_.CheckPIN(wrong), -1);
  EXPECT_EQ(Status(), "09D1C4");
  EXPECT_EQ(api_.ModifyPIN(wrong, fresh), -1);
  EXPECT_EQ(api_.ModifyPIN(const_cast<char*>(kPin), too_long), -1);
  EXPECT_EQ(Status(), "092400");
  EXPECT_EQ(api_.ModifyPIN(const_cast<char*>(kPin), fresh), 0);
  EXPECT_EQ(api_.CheckPIN(fresh), 0);
}

TEST_F(EmuDeviceTest, ClockCiphertextSetsTheClockWithoutOpening) {
  char good[] = "20261216080000", bad[] = "20261332080000";
  EXPECT_EQ(api_.SetClock(2, good), 0);
  EXPECT_EQ(api_.SetClock(2, bad), -1);
  EXPECT_EQ(Status(), "092403");
  ASSERT_EQ(api_.OpenApp(1, io_), 0);
  ASSERT_EQ(api_.GetClock(io_), 0);
  EXPECT_EQ(std::string(io_), "20261216080000");
}

TEST_F(EmuDeviceTest, TaxpayerRecordHoldsTheFieldsAtTheirPositions) {
  ASSERT_EQ(api_.OpenApp(1, io_), 0);
  ASSERT_EQ(api_.CheckPIN(const_cast<char*>(kPin)), 0);
  ASSERT_EQ(api_.ReadManageData(1, io_), 0);
  std::string r = io_;
  EXPECT_EQ(r.substr(6, 12), kDevice);
  EXPECT_EQ(r.substr(18, 14), "20250601100000");
  EXPECT_EQ(HexName(r.substr(60, 24)), "11101080000");
  EXPECT_EQ(HexName(r.substr(84, 40)), "91110108MA01ZV0X9K");
  size_t l1 = HexAt(r, 124, 2);
  EXPECT_EQ(HexName(r.substr(126, 2 * l1)), "国家税务总局北京市海淀区税务局");
  size_t l2 = HexAt(r, 126 + 2 * l1, 2);
  EXPECT_EQ(HexName(r.substr(128 + 2 * l1, 2 * l2)), "北京仿真测试科技有限公司");
  EXPECT_EQ(r.size(), 128 + 2 * l1 + 2 * l2);
  // Item 20 is absent in the default profile: "not found".
  EXPECT_EQ(api_.ReadManageData(20, io_), -1);
  EXPECT_EQ(Status(), "09D106");
}

TEST_F(EmuDeviceTest, TypeSelectionGivesDigitCountsAndGuardsTypeData) {
  ASSERT_EQ(api_.OpenApp(1, io_), 0);
  ASSERT_EQ(api_.CheckPIN(const_cast<char*>(kPin)), 0);
  ASSERT_EQ(api_.QueryInvoType(io_), 0);
  EXPECT_EQ(std::string(io_), "060405060719" "1a");
  EXPECT_EQ(api_.ReadManageData(17, io_), -1);
  EXPECT_EQ(Status(), "09D117");
  EXPECT_EQ(api_.SelectInvoType(8, io_), -1);
  EXPECT_EQ(Status(), "09D110");
  ASSERT_EQ(api_.SelectInvoType(26, io_), 0);
  std::string s = io_;
  EXPECT_EQ(2 * HexAt(s, 14, 2), 12u);
  EXPECT_EQ(2 * HexAt(s, 22, 2), 8u);
  ASSERT_EQ(api_.ReadManageData(17, io_), 0);
  EXPECT_EQ(std::string(io_).substr(8, 28), "2025060100000020270115235959");
  ASSERT_EQ(api_.ReadManageData(19, io_), 0);
  std::string rates = io_;
  ASSERT_EQ(rates.size(), 6u + 3 * 48);
  EXPECT_EQ(HexAt(rates, 6, 6), 13000u);  // 0.13 with 5 decimals
  EXPECT_EQ(HexName(rates.substr(14, 40)), "13%");
}

TEST_F(EmuDeviceTest, IssueQuerySignVoidAndUploadOneInvoice) {
  OpenSelected();
  Invoice invoice;
  std::string answer;
  ASSERT_EQ(Issue(invoice, &answer), 0) << Status();
  // The tax control code, then what the issuing handler cuts off: fpdm, fphm, kprq, kpsj.
  ASSERT_EQ(answer.size(), 112u + 12 + 8 + 14);
  EXPECT_EQ(answer.substr(112), invoice.fpdm + invoice.fphm + invoice.kprq + invoice.kpsj);
  std::string skm = answer.substr(0, 112);

  std::string record = Query(0, invoice.fpdm + invoice.fphm + "00000001");
  EXPECT_EQ(record.substr(4, 2), "00");
  EXPECT_EQ(record.substr(14, invoice.Body().size()), invoice.Body());
  EXPECT_EQ(record.substr(14 + invoice.Body().size()), skm);
  EXPECT_EQ(14 + 2 * HexAt(record, 6, 8), record.size());

  std::string sign = invoice.fpdm + invoice.fphm + invoice.kprq + "QUJDREVGRw==";
  ASSERT_EQ(api_.SignInvo(1, &sign[0]), 0) << Status();
  std::string signed_record = Query(0, invoice.fpdm + invoice.fphm + "00000001");
  // The signature follows the unsigned record; only its length fields change.
  EXPECT_EQ(signed_record.substr(14, 282 - 14), record.substr(14, 282 - 14));
  EXPECT_EQ(signed_record.substr(286, record.size() - 286), record.substr(286));
  EXPECT_EQ(signed_record.substr(282, 4), "000c");
  EXPECT_EQ(14 + 2 * HexAt(signed_record, 6, 8), signed_record.size());
  EXPECT_EQ(signed_record.substr(signed_record.size() - 12), "QUJDREVGRw==");

  EXPECT_EQ(Query(16, invoice.fpdm + invoice.fphm), "00");
  std::string wrong_amount = Void(invoice.fpdm, invoice.fphm, 9999);
  EXPECT_EQ(api_.BlankoutInvo(&wrong_amount[0]), -1);
  EXPECT_EQ(Status(), "092408");
  std::string void_data = Void(invoice.fpdm, invoice.fphm, invoice.hjje);
  ASSERT_EQ(api_.BlankoutInvo(&void_data[0]), 0) << Status();
  EXPECT_EQ(Query(16, invoice.fpdm + invoice.fphm), "03");
  std::string voided = Query(0, invoice.fpdm + invoice.fphm + "00000001");
  EXPECT_EQ(voided.substr(198, 8), "20261215");
  EXPECT_EQ(HexName(voided.substr(212, 40)), "李四");
  EXPECT_EQ(api_.BlankoutInvo(&void_data[0]), -1);
  EXPECT_EQ(Status(), "09D104");

  EXPECT_EQ(Query(51, ""), "00000001");
  std::string pending = Query(0x21, "00000000");
  ASSERT_EQ(pending.size(), voided.size() + 56);
  std::string trailer = pending.substr(voided.size());
  EXPECT_EQ(trailer.substr(0, 40), invoice.fpdm + invoice.fphm + invoice.fpdm + invoice.fphm);
  EXPECT_EQ(trailer.substr(40, 8), "00000001");
  ASSERT_EQ(api_.UpdateUploadInfo(1, &trailer[0]), 0) << Status();
  EXPECT_EQ(Query(51, ""), "00000000");
  EXPECT_EQ(Query(16, invoice.fpdm + invoice.fphm), "83");
  EXPECT_EQ(Query(0x30, ""), "00000001" + invoice.fpdm + invoice.fphm + invoice.kprq);
  // A confirmation is taken once.
  EXPECT_EQ(api_.UpdateUploadInfo(1, &trailer[0]), -1);
  EXPECT_EQ(Status(), "092404");
  EXPECT_EQ(api_.HeldResults(), 0);
}

TEST_F(EmuDeviceTest, IssuingRulesRefuseWithTheDeviceStatus) {
  OpenSelected();
  ASSERT_EQ(Issue(Invoice()), 0);
  struct Case {
    const char* name;
    Invoice invoice;
    const char* status;
  };
  std::vector<Case> cases;
  cases.push_back({"same number twice", Invoice(), "09D108"});
  Invoice outside;
  outside.fphm = "00000101";
  cases.push_back({"number outside the stock", outside, "09D108"});
  Invoice other_code;
  other_code.fpdm = "011002500111";
  cases.push_back({"code of another type", other_code, "09D108"});
  Invoice too_much;
  too_much.fphm = "00000002";
  too_much.hjje = 10000001;
  cases.push_back({"over the single-invoice limit", too_much, "09D101"});
  Invoice other_device;
  other_device.fphm = "00000002";
  other_device.sksbbh = "661234567891";
  cases.push_back({"another device's number", other_device, "092404"});
  Invoice red_without_blue;
  red_without_blue.fphm = "00000002";
  red_without_blue.kind = 1;
  red_without_blue.yfpdm = kVatCode;
  red_without_blue.yfphm = "00000050";
  cases.push_back({"negative without original", red_without_blue, "09D112"});
  Invoice red_over_blue = red_without_blue;
  red_over_blue.yfphm = "00000001";
  red_over_blue.hjje = 10001;
  cases.push_back({"negative above the original", red_over_blue, "09D136"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Issue(c.invoice), -1);
    EXPECT_EQ(Status(), c.status);
  }
  std::string truncated = Invoice().Framed();
  truncated.resize(truncated.size() - 2);
  EXPECT_EQ(api_.MakeoutInvo(0, &truncated[0], io_), -1);
  EXPECT_EQ(Status(), "092401");
}

TEST_F(EmuDeviceTest, NegativeInvoiceMarksTheOriginalAndItsVoidReleasesIt) {
  OpenSelected();
  ASSERT_EQ(Issue(Invoice()), 0);
  Invoice red;
  red.fphm = "00000002";
  red.kind = 1;
  red.yfpdm = kVatCode;
  red.yfphm = "00000001";
  red.hjje = 4000;
  ASSERT_EQ(Issue(red), 0) << Status();
  EXPECT_EQ(Query(16, red.fpdm + red.fphm), "01");
  std::string original = Query(0, std::string(kVatCode) + "00000001" + "00000001");
  EXPECT_EQ(HexAt(original, 270, 12), 4000u);
  std::string void_red = Void(red.fpdm, red.fphm, 4000);
  ASSERT_EQ(api_.BlankoutInvo(&void_red[0]), 0) << Status();
  EXPECT_EQ(Query(16, red.fpdm + red.fphm), "04");
  original = Query(0, std::string(kVatCode) + "00000001" + "00000001");
  EXPECT_EQ(HexAt(original, 270, 12), 0u);
}

TEST_F(EmuDeviceTest, BlankPaperVoidStoresAShortRecordAndUsesTheNumber) {
  OpenSelected();
  EXPECT_EQ(Query(16, std::string(kVatCode) + "00000005"), "10");
  EXPECT_EQ(Query(16, std::string(kVatCode) + "00000500"), "11");
  EXPECT_EQ(Query(16, "999999999999" "00000001"), "12");
  std::string blank = Void(kVatCode, "00000005", 0);
  ASSERT_EQ(api_.BlankoutInvo(&blank[0]), 0) << Status();
  std::string record = Query(0, std::string(kVatCode) + "00000005" + "00000001");
  ASSERT_EQ(record.size(), 290u + 12 + 8);
  EXPECT_EQ(record.substr(4, 2), "02");
  EXPECT_EQ(14 + 2 * HexAt(record, 6, 8), record.size());
  EXPECT_EQ(record.substr(290), std::string(kVatCode) + "00000005");
  Invoice same;
  same.fphm = "00000005";
  EXPECT_EQ(Issue(same), -1);
  EXPECT_EQ(Status(), "09D108");
}

TEST_F(EmuDeviceTest, SectionsCountWhatWasUsed) {
  OpenSelected();
  ASSERT_EQ(Issue(Invoice()), 0);
  ASSERT_EQ(api_.QueryInvoSection(2, io_), 0);
  std::string s = io_;
  const size_t c = 12, n = 8;
  ASSERT_EQ(s.size(), c + n + 16 + 2 * (c + n) + 104);
  EXPECT_EQ(s.substr(0, c + n), std::string(kVatCode) + "00000002");
  EXPECT_EQ(HexAt(s, c + n, 8), 99u);
  EXPECT_EQ(HexAt(s, c + n + 8, 8), 1u);
  size_t p = c + n + 16;
  EXPECT_EQ(s.substr(p + c + n, 8), "20261201");
  EXPECT_EQ(HexName(s.substr(p + c + n + 8, 40)), "张三");
  EXPECT_EQ(s.substr(p + 2 * c + n + 48, n), "00000001");
  EXPECT_EQ(HexAt(s, p + 2 * c + 2 * n + 48, 8), 100u);
  EXPECT_EQ(HexAt(s, p + 2 * c + 2 * n + 56, 8), 99u);

  std::string section = std::string(kVatCode) + "00000101" + Hex(50, 8) + "20261215" + NameHex("王五", 20);
  ASSERT_EQ(api_.WriteInvoSection(2, 0, &section[0]), 0) << Status();
  EXPECT_EQ(api_.WriteInvoSection(2, 0, &section[0]), -1);
  EXPECT_EQ(Status(), "09D119");
  ASSERT_EQ(api_.QueryInvoSection(2, io_), 0);
  EXPECT_EQ(HexAt(std::string(io_), c + n, 8), 149u);
}

TEST_F(EmuDeviceTest, StatisticsAndSummaryFollowWhatWasIssued) {
  OpenSelected();
  ASSERT_EQ(Issue(Invoice()), 0);
  Invoice second;
  second.fphm = "00000002";
  second.hjje = 20000;
  second.hjse = 2600;
  ASSERT_EQ(Issue(second), 0);
  std::string void_second = Void(second.fpdm, second.fphm, second.hjje);
  ASSERT_EQ(api_.BlankoutInvo(&void_second[0]), 0);
  std::string stats = Query(64, "");
  ASSERT_EQ(stats.size(), 4u + 184);
  EXPECT_EQ(stats.substr(0, 20), "0001" "20261201" "20261215");
  EXPECT_EQ(HexAt(stats, 4 + 16, 8), 0u);     // opening stock: bought this month
  EXPECT_EQ(HexAt(stats, 4 + 24, 8), 100u);   // bought
  EXPECT_EQ(HexAt(stats, 4 + 40, 8), 2u);     // positive issued
  EXPECT_EQ(HexAt(stats, 4 + 48, 8), 1u);     // of them voided
  EXPECT_EQ(HexAt(stats, 4 + 80, 8), 98u);    // closing stock
  EXPECT_EQ(HexAt(stats, 4 + 88, 12), 30000u);
  EXPECT_EQ(HexAt(stats, 4 + 100, 12), 3900u);
  EXPECT_EQ(HexAt(stats, 4 + 112, 12), 20000u);
  std::string previous = Query(65, "");
  EXPECT_EQ(previous.substr(0, 20), "0001" "20261101" "20261130");
  ASSERT_EQ(api_.QuerySummary(io_), 0);
  std::string summary = io_;
  ASSERT_EQ(summary.size(), 2u + 184 + 8);
  EXPECT_EQ(summary.substr(2, 184), stats.substr(4));
}

TEST_F(EmuDeviceTest, DateRangeAndListsSelectTheRecords) {
  OpenSelected();
  ASSERT_EQ(Issue(Invoice()), 0);
  EXPECT_FALSE(Query(1, "2026120120261231").empty());
  EXPECT_EQ(Query(1, "2026110120261130"), "");
  int r = 0;
  Query(1, "20261201", &r);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(Status(), "092401");
  EXPECT_EQ(Query(0x31, ""), "00000001" + std::string(kVatCode) + "00000001" + "20261215");
  EXPECT_EQ(Query(0x30, ""), "00000000");
  EXPECT_EQ(Query(52, ""), "00000000");
  Query(0x77, "", &r);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(Status(), "092000");
}

TEST_F(EmuDeviceTest, CommonDataSlotsAndStockUpdate) {
  OpenSelected();
  std::string command = std::string(kDevice) + "FF0100000000";
  std::string write = command + "a1b2";
  ASSERT_EQ(api_.WriteCommonData(&write[0]), 0);
  ASSERT_EQ(api_.ReadCommonData(&command[0], io_), 0);
  EXPECT_EQ(std::string(io_), "a1b2");
  char empty[] = "";
  ASSERT_EQ(api_.ReadCommonData(empty, io_), 0);
  EXPECT_EQ(std::string(io_), "");
  std::string foreign = "999999999999FF0100000000";
  EXPECT_EQ(api_.ReadCommonData(&foreign[0], io_), -1);

  ASSERT_EQ(api_.ReadManageData(3, io_), 0);
  std::string stock = std::string(io_).substr(6);
  std::string same_serial = stock;
  EXPECT_EQ(api_.UpdateStockInfo(2, &same_serial[0]), -1);
  EXPECT_EQ(Status(), "09D13A");
  std::string update = NameHex("0000000000000002", 32) + stock.substr(64, 66);
  ASSERT_EQ(api_.UpdateStockInfo(2, &update[0]), 0) << Status();
  ASSERT_EQ(api_.ReadManageData(3, io_), 0);
  EXPECT_EQ(std::string(io_).substr(6), update);
  std::string twice = NameHex("0000000000000003", 32) + stock.substr(64, 66) + stock.substr(64, 66);
  EXPECT_EQ(api_.UpdateStockInfo(2, &twice[0]), -1);
  EXPECT_EQ(Status(), "09D13B");
}

TEST_F(EmuDeviceTest, ManagementDataWritesReplaceTheRecords) {
  OpenSelected();
  ASSERT_EQ(api_.ReadManageData(18, io_), 0);
  std::string limits = io_;
  limits.replace(10, 12, Hex(5000, 12));  // single-invoice limit 50.00
  ASSERT_EQ(api_.WriteManageData(2, &limits[0]), 0) << Status();
  EXPECT_EQ(Issue(Invoice()), -1);
  EXPECT_EQ(Status(), "09D101");
  std::string foreign = limits;
  foreign.replace(2, 2, "05");
  EXPECT_EQ(api_.WriteManageData(2, &foreign[0]), -1);
  EXPECT_EQ(Status(), "092405");
  ASSERT_EQ(api_.ReadManageData(17, io_), 0);
  std::string period = std::string("04") + io_;
  period.replace(2 + 22, 14, "20261214235959");
  ASSERT_EQ(api_.SendManageData(2, &period[0], const_cast<char*>("")), 0) << Status();
  EXPECT_EQ(Issue(Invoice()), -1);
  EXPECT_EQ(Status(), "09D109");
  ASSERT_EQ(api_.ReadLastDeclareDate(2, io_), 0);
  EXPECT_EQ(std::string(io_), "20261215093000");
}

TEST_F(EmuDeviceTest, RemoteChangeAndCipherCalls) {
  ASSERT_EQ(api_.OpenApp(1, io_), 0);
  // The data cipher serves a request that opens without the PIN.
  unsigned char block[64], sealed[256], opened[256];
  for (int i = 0; i < 64; ++i) block[i] = static_cast<unsigned char>(i * 7);
  unsigned long sealed_length = 0, opened_length = 0;
  ASSERT_EQ(api_.DataEnDecrypt(0, block, 64, sealed, sealed_length), 0);
  EXPECT_EQ(sealed_length, 64u);
  EXPECT_NE(std::string(reinterpret_cast<char*>(sealed), 64), std::string(reinterpret_cast<char*>(block), 64));
  ASSERT_EQ(api_.DataEnDecrypt(1, sealed, 64, opened, opened_length), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(opened), 64), std::string(reinterpret_cast<char*>(block), 64));
  ASSERT_EQ(api_.GetRand(16, io_), 0);
  std::string first = io_;
  ASSERT_EQ(api_.GetRand(16, io_), 0);
  EXPECT_EQ(first.size(), 32u);
  EXPECT_NE(first, std::string(io_));

  ASSERT_EQ(api_.CheckPIN(const_cast<char*>(kPin)), 0);
  char server_rand[] = "00112233445566778899aabbccddeeff", odd[] = "abc", empty[] = "";
  ASSERT_EQ(api_.ClientGenerateInsideAuth(server_rand, io_), 0);
  std::string auth = io_;
  EXPECT_EQ(auth.size(), 32u);
  ASSERT_EQ(api_.ClientGenerateInsideAuth(server_rand, io_), 0);
  EXPECT_EQ(std::string(io_), auth);
  EXPECT_EQ(api_.ClientGenerateInsideAuth(odd, io_), -1);
  EXPECT_EQ(api_.ClientExeSafeCmd(empty), 0);
  EXPECT_EQ(api_.ClientExeSafeCmd(odd), -1);
  EXPECT_EQ(Status(), "092401");
  EXPECT_EQ(api_.ClientUpdateKey(empty), -1);
  EXPECT_EQ(api_.ClientUpdateKey(server_rand), 0);
}

TEST_F(EmuDeviceTest, AChangedProfileStartsAnotherDevice) {
  std::string profile = api_.DefaultProfile();
  profile += "\ntypes = 025\ndevice.clock = 20261231235959\ntype.025.rate = 0.03, 1, 3%\n";
  ASSERT_EQ(api_.LoadProfile(profile.c_str()), 0);
  OpenSelected(25);
  ASSERT_EQ(api_.QueryInvoType(io_), 0);
  EXPECT_EQ(std::string(io_), "0119");
  ASSERT_EQ(api_.GetClock(io_), 0);
  EXPECT_EQ(std::string(io_), "20261231235959");
  ASSERT_EQ(api_.ReadManageData(19, io_), 0);
  EXPECT_EQ(std::string(io_).size(), 6u + 2 * 48);  // the default's rate and the added one
  EXPECT_EQ(api_.LoadProfile("device.sksbbh = 1"), -1);
  ASSERT_EQ(api_.QueryInvoType(io_), 0);
  EXPECT_EQ(std::string(io_), "0119");
}

// The journal keeps the most recent 8192 calls: a long preparation never grows it without end.
TEST_F(EmuDeviceTest, JournalKeepsTheMostRecentCalls) {
  api_.ClearJournal();
  ASSERT_EQ(api_.OpenApp(1, io_), 0);
  for (int i = 0; i < 8200; ++i) api_.GetClock(io_);
  EXPECT_EQ(api_.CloseApp(), 0);
  const std::string journal = api_.Journal();
  EXPECT_EQ(std::count(journal.begin(), journal.end(), '\n'), 8192);
  EXPECT_EQ(journal.substr(0, 12), "ZV_GetClock\n");  // the opening call is gone
  EXPECT_EQ(journal.substr(journal.size() - 24), "ZV_GetClock\nZV_CloseApp\n");
  api_.ClearJournal();
  EXPECT_EQ(std::string(api_.Journal()), "");
}

TEST_F(EmuDeviceTest, FaultsAndAnswersAreTakenOnceAndJournalled) {
  ASSERT_EQ(api_.FailNext("ZV_GetClock", -1, 0xD106), 0);
  ASSERT_EQ(api_.FailNext("ZV_OpenApp", -3, 0), 0);
  EXPECT_EQ(api_.OpenApp(1, io_), -3);
  ASSERT_EQ(api_.OpenApp(1, io_), 0);
  EXPECT_EQ(api_.GetClock(io_), -1);
  EXPECT_EQ(Status(), "09D106");
  EXPECT_EQ(api_.GetClock(io_), 0);
  ASSERT_EQ(api_.CheckPIN(const_cast<char*>(kPin)), 0);
  ASSERT_EQ(api_.SetAnswer("ZV_ReadManageData", "01000000"), 0);
  ASSERT_EQ(api_.ReadManageData(1, io_), 0);
  EXPECT_EQ(std::string(io_), "01000000");
  // An answer longer than the caller's buffer is refused, never written past it.
  ASSERT_EQ(api_.SetAnswer("ZV_GetClock", std::string(9000, '7').c_str()), 0);
  EXPECT_EQ(api_.GetClock(io_), -1);
  EXPECT_EQ(Status(), "092100");
  ASSERT_EQ(api_.SelectInvoType(4, io_), 0);
  ASSERT_EQ(api_.SetAnswer("ZV_QueryInvo", "zz"), 0);
  EXPECT_EQ(Query(51, ""), "zz");
  EXPECT_EQ(Query(51, ""), "00000000");
  api_.ClearJournal();
  char* held = nullptr;
  char condition[] = "";
  ASSERT_EQ(api_.QueryInvo(51, condition, 0, &held), 0);
  EXPECT_EQ(api_.HeldResults(), 1);
  api_.FreeMemory(&held);
  EXPECT_EQ(held, nullptr);
  EXPECT_EQ(api_.CloseApp(), 0);
  EXPECT_EQ(std::string(api_.Journal()), "ZV_QueryInvo\nZV_FreeMemory\nZV_CloseApp\n");
  EXPECT_EQ(api_.HeldResults(), 0);
  // Memory this library did not hand out is not freed.
  char own[4] = "abc";
  char* foreign = own;
  EXPECT_EQ(api_.FreeMemory(&foreign), 0);
  EXPECT_EQ(std::string(own), "abc");
}

TEST_F(EmuDeviceTest, MalformedTextsNeverCrashAndAreRefused) {
  OpenSelected();
  std::string framed = Invoice().Framed();
  for (size_t n = 0; n < framed.size(); n += 7) {
    std::string part = framed.substr(0, n);
    EXPECT_EQ(api_.MakeoutInvo(0, &part[0], io_), -1) << n;
  }
  std::vector<std::string> junk = {"", "x", "zz", std::string(9000, '1'), "0000000g", std::string(80, 'f')};
  for (auto text : junk) {
    SCOPED_TRACE(text.substr(0, 16));
    std::string t = text;
    api_.BlankoutInvo(&t[0]);
    t = text;
    api_.SignInvo(1, &t[0]);
    t = text;
    api_.UpdateUploadInfo(1, &t[0]);
    t = text;
    api_.WriteManageData(2, &t[0]);
    t = text;
    api_.WriteInvoSection(2, 0, &t[0]);
    t = text;
    api_.UpdateStockInfo(2, &t[0]);
    for (int mode : {0, 1, 16, 0x21}) Query(mode, text);
  }
  EXPECT_EQ(api_.QueryInvo(0, nullptr, 0, nullptr), -4);
  EXPECT_EQ(api_.HeldResults(), 0);
  // A long common-data text cannot reach an 8192-byte buffer.
  std::string huge(9000, 'a');
  EXPECT_EQ(api_.WriteCommonData(&huge[0]), -1);
}

bool CopyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
  return static_cast<bool>(in) && static_cast<bool>(out);
}

// A fresh copy of the library file is a fresh device library, as in another process.
std::string CopyOfDevice(const std::string& dir, const std::string& name) {
  const std::string library = zvtest::EmuDevicePath();
  const std::string copy = zvtest::InFolder(dir, name + library.substr(library.rfind('.')));
  return CopyFile(library, copy) ? copy : "";
}

bool IssueFirstInvoice(EmuDeviceApi& api) {
  char io[8192];
  std::string framed = Invoice().Framed();
  char wrong[] = "1111";
  return api.OpenApp(1, io) == 0 && api.CheckPIN(wrong) == -1 &&
         api.CheckPIN(const_cast<char*>(kPin)) == 0 && api.SelectInvoType(4, io) == 0 &&
         api.MakeoutInvo(0, &framed[0], io) == 0;
}

bool FindFirstInvoice(EmuDeviceApi& api) {
  char io[8192];
  char* held = nullptr;
  std::string condition = std::string(kVatCode) + "00000001";
  bool ok = api.OpenApp(1, io) == 0 && api.CheckPIN(const_cast<char*>(kPin)) == 0 &&
            api.SelectInvoType(4, io) == 0 && api.QueryInvo(16, &condition[0], 0, &held) == 0 &&
            held && std::string(held) == "00";
  if (held) api.FreeMemory(&held);
  return ok;
}

const char kStoredSignature[] = "MEQCIB+/ab==";

bool IssueAndSignFirstInvoice(EmuDeviceApi& api) {
  std::string sign = std::string(kVatCode) + "00000001" + "20261215" + kStoredSignature;
  return IssueFirstInvoice(api) && api.SignInvo(1, &sign[0]) == 0;
}

bool FindSignedInvoice(EmuDeviceApi& api) {
  char io[8192];
  char* held = nullptr;
  std::string condition = std::string(kVatCode) + "00000001" + "00000001";
  bool ok = api.OpenApp(1, io) == 0 && api.CheckPIN(const_cast<char*>(kPin)) == 0 &&
            api.SelectInvoType(4, io) == 0 && api.QueryInvo(0, &condition[0], 0, &held) == 0 && held;
  if (ok) {
    const std::string record = held;
    ok = record.size() > sizeof kStoredSignature &&
         record.compare(record.size() - (sizeof kStoredSignature - 1), std::string::npos, kStoredSignature) == 0;
  }
  if (held) api.FreeMemory(&held);
  return ok;
}

TEST_F(EmuDeviceTest, StateSurvivesIntoASecondProcess) {
  const std::string dir = zvtest::MakeTempFolder("zvemu_state");
  ASSERT_FALSE(dir.empty());
  const std::string state = zvtest::InFolder(dir, "device.state");
  const std::string first = CopyOfDevice(dir, "first"), second = CopyOfDevice(dir, "second");
  ASSERT_FALSE(first.empty() || second.empty());
  EXPECT_TRUE(zvtest::RunInFreshDevice(first, state, IssueFirstInvoice));
  EXPECT_TRUE(zvtest::RunInFreshDevice(second, state, FindFirstInvoice));
  std::ifstream saved(state);
  EXPECT_TRUE(static_cast<bool>(saved));
  EXPECT_FALSE(static_cast<bool>(std::ifstream(state + ".tmp")));
  std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  saved.close();
  EXPECT_NE(text.find("device.pin_tries_left = 5"), std::string::npos);
  for (const std::string& file : {state, first, second}) std::remove(file.c_str());
  zvtest::RemoveFolder(dir);
}

// The signature stored behind a record is base64, not hex: the state must still read back.
TEST_F(EmuDeviceTest, SignedInvoiceSurvivesIntoASecondProcess) {
  const std::string dir = zvtest::MakeTempFolder("zvemu_signed");
  ASSERT_FALSE(dir.empty());
  const std::string state = zvtest::InFolder(dir, "device.state");
  const std::string first = CopyOfDevice(dir, "first"), second = CopyOfDevice(dir, "second");
  ASSERT_FALSE(first.empty() || second.empty());
  EXPECT_TRUE(zvtest::RunInFreshDevice(first, state, IssueAndSignFirstInvoice));
  EXPECT_TRUE(zvtest::RunInFreshDevice(second, state, FindSignedInvoice));
  EXPECT_FALSE(static_cast<bool>(std::ifstream(state + ".bad")));
  for (const std::string& file : {state, state + ".bad", first, second}) std::remove(file.c_str());
  zvtest::RemoveFolder(dir);
}

// A state file the device cannot read is put aside, not overwritten.
bool ReadClock(EmuDeviceApi& api) {
  char io[8192];
  return api.OpenApp(1, io) == 0 && api.GetClock(io) == 0 && std::string(io) == "20261215093000";
}

TEST_F(EmuDeviceTest, UnreadableStateIsKeptAside) {
  const std::string dir = zvtest::MakeTempFolder("zvemu_bad");
  ASSERT_FALSE(dir.empty());
  const std::string state = zvtest::InFolder(dir, "device.state");
  std::ofstream(state) << "device.sksbbh = 12\n";
  const std::string copy = CopyOfDevice(dir, "copy");
  ASSERT_FALSE(copy.empty());
  EXPECT_TRUE(zvtest::RunInFreshDevice(copy, state, ReadClock));
  std::ifstream bad(state + ".bad");
  std::string kept((std::istreambuf_iterator<char>(bad)), std::istreambuf_iterator<char>());
  bad.close();
  EXPECT_EQ(kept, "device.sksbbh = 12\n");
  for (const std::string& file : {state, state + ".bad", copy}) std::remove(file.c_str());
  zvtest::RemoveFolder(dir);
}

// A state path that names a folder is never moved; changes then report that they were not stored.
bool ChangeCannotBeStored(EmuDeviceApi& api) {
  char io[8192];
  char clock[] = "20261216080000";
  return api.OpenApp(1, io) == 0 && api.SetClock(2, clock) == -6;
}

TEST_F(EmuDeviceTest, StatePathOfAFolderIsLeftAlone) {
  const std::string dir = zvtest::MakeTempFolder("zvemu_dir");
  ASSERT_FALSE(dir.empty());
  const std::string folder = zvtest::InFolder(dir, "state");
  ASSERT_TRUE(zv::platform::MakeDirectory(folder));
  const std::string copy = CopyOfDevice(dir, "copy");
  ASSERT_FALSE(copy.empty());
  EXPECT_TRUE(zvtest::RunInFreshDevice(copy, folder, ChangeCannotBeStored));
  EXPECT_TRUE(zvtest::IsFolder(folder));
  std::remove((folder + ".tmp").c_str());
  zvtest::RemoveFolder(folder);
  std::remove(copy.c_str());
  zvtest::RemoveFolder(dir);
}

// Hand-edited or cut state files: the device answers from what it can read, never crashes.
TEST_F(EmuDeviceTest, CutStateFilesAreReadOrPutAside) {
  const std::string dir = zvtest::MakeTempFolder("zvemu_cut");
  ASSERT_FALSE(dir.empty());
  const std::string state = zvtest::InFolder(dir, "device.state");
  const std::string writer = CopyOfDevice(dir, "writer");
  ASSERT_FALSE(writer.empty());
  ASSERT_TRUE(zvtest::RunInFreshDevice(writer, state, IssueFirstInvoice));
  std::ifstream in(state);
  std::string full((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  ASSERT_GT(full.size(), 100u);
  for (size_t cut : {size_t(0), size_t(40), full.size() / 3, full.size() / 2, full.size() - 30}) {
    SCOPED_TRACE(cut);
    std::ofstream(state, std::ios::trunc) << full.substr(0, cut);
    const std::string copy = CopyOfDevice(dir, "reader" + std::to_string(cut));
    ASSERT_FALSE(copy.empty());
    EXPECT_TRUE(zvtest::RunInFreshDevice(copy, state, ReadClock));
    std::remove(copy.c_str());
  }
  for (const std::string& file : {state, state + ".bad", writer}) std::remove(file.c_str());
  zvtest::RemoveFolder(dir);
}

}  // namespace
