// The text that issuing and verification sign reaches the log, scrambled, between the request
// and the response of its request. The log is written by the shared library only, so the test
// loads a copy of it with the emulated device and key beside it, as a caller's folder holds them.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "codecs/mx_function.h"
#include "codecs/mx_registry.h"
#include "device/device_api.h"
#include "platform/platform.h"
#include "support/codec_invoices.h"
#include "support/emu_device_api.h"
#include "support/invoice_requests.h"
#include "support/log_reading.h"
#include "support/shipped_library.h"
#include "util/log/log.h"

namespace zvtest {
namespace {

// What lies beside the product in a caller's folder: the emulated device and key.
#if defined(_WIN32)
const char* const kBesideFiles[] = {kDeviceFile, "Sm2Clt.dll", "decodecert.dll"};
#else
const char* const kBesideFiles[] = {kDeviceFile, "libSm2Clt.so", "libdecodecert.so", "zvemu_default_key.txt"};
#endif
const char kSignTag[] = "签名数据:";

class InvoiceSignLogTest : public ShippedLibraryTest {
 protected:
  void SetUp() override {
    ShippedLibraryTest::SetUp();
    for (const char* name : kBesideFiles) ASSERT_TRUE(CopyBuilt(name, root_));
    ASSERT_TRUE(Load(root_, kProductFile));
    // The same file as the copy loads: the same emulated device, read here without the library.
    ASSERT_TRUE(zv::BindDeviceLibraryForTest(root_ + "/" + kDeviceFile));
  }

  std::vector<LogEntry> LogEntries() const {
    return ReadLogEntries(root_ + "/_zovoclog/" + zv::logdetail::LogFileName("zovoc", zv::platform::Now()));
  }
};

// What the device's record of the invoice gives to sign, rebuilt here by the type's codec.
std::string SignTextOfStoredInvoice(const std::string& fphm) {
  const std::string record = StoredInvoiceRecord("004", "001100253130", fphm);
  std::unique_ptr<zv::ZV_MxFunction> codec(zv::CreateMxFunction("004"));
  codec->CodeDigits = 12;
  codec->NumberDigits = 8;
  std::string text;
  if (codec->ParseDeviceInvoice(record.c_str()) != 0 || codec->BuildSignData(text) != 0) return "";
  return text;
}

TEST_F(InvoiceSignLogTest, SignTextIsLoggedBetweenRequestAndResponse) {
  FpkjFields unsignedChoice;
  unsignedChoice.qmfs = "1";
  ASSERT_NE(ServeXml(FpkjRequest(unsignedChoice, BlueInvoice("001100253130", "00000001"))).find("<returncode>0<"),
            std::string::npos);
  ASSERT_NE(ServeXml(FpkjRequest(FpkjFields(), BlueInvoice("001100253130", "00000002"))).find("<returncode>0<"),
            std::string::npos);
  FpqmyqFields verify;
  verify.fpdm = "001100253130";
  verify.fphm = "00000002";
  verify.czlx = "1";
  ASSERT_NE(ServeXml(FpqmyqRequest(verify)).find("<returncode>0<"), std::string::npos);

  std::vector<std::string> tags;
  std::vector<std::string> signTexts;
  for (const LogEntry& e : LogEntries()) {
    if (e.tag == "OptD-InputInfo-De" || e.tag == "OptD-OutputInfo" || e.tag == kSignTag) tags.push_back(e.tag);
    if (e.tag == kSignTag) signTexts.push_back(Descramble(e.text));
  }
  const std::vector<std::string> want = {
      "OptD-InputInfo-De", "OptD-OutputInfo",                       // unsigned issuing: nothing signed
      "OptD-InputInfo-De", kSignTag,          "OptD-OutputInfo",    // issuing with signature
      "OptD-InputInfo-De", kSignTag,          "OptD-OutputInfo"};   // verification
  EXPECT_EQ(tags, want);
  const std::string expected = SignTextOfStoredInvoice("00000002");
  ASSERT_FALSE(expected.empty());
  ASSERT_EQ(signTexts.size(), 2u);
  EXPECT_EQ(signTexts[0], expected);
  EXPECT_EQ(signTexts[1], expected);
}

// The sign texts of the invoices of kCodecInvoices, in their order, issued at the frozen clock:
// code, number, date, the device's skm (and jym), the device number, then the type's fields.
const char* const kSignTexts[] = {
    // 004: no check code; the notice number (empty), the void flag and tspz (empty) before the line
    "1100253130" "00000001" "20261215"
    "1231823932581469311284621963159657581608711550271082105714657443315756662004264609884930938627938459689010597727"
    "661234567890"
    "上海购方贸易有限公司" "91310000MA1K000002" "上海市 021-2" "建行 6217"
    "100.00" "13.00" "113.00"
    "北京仿真测试科技有限公司" "91110108MA01ZV0X9K" "北京市海淀区 010-1" "工行 6222"
    "收款人" "复核人" "开票人" "备注"
    "" "N" ""
    "1" "*电子元件*芯片" "型号A" "个" "4.00000000" "25.00000000" "100.00" "0.13" "13.00",
    // 007: the check code after skm; the reversed invoice (empty) in place of the notice number
    "011002500111" "00000001" "20261215"
    "3158077594981087859279148146846127738430027908496195415396935999023697117304638406028365116289941132510593614332"
    "01778771096543110870"
    "661234567890"
    "上海购方贸易有限公司" "91310000MA1K000002" "上海市 021-2" "建行 6217"
    "100.00" "13.00" "113.00"
    "北京仿真测试科技有限公司" "91110108MA01ZV0X9K" "北京市海淀区 010-1" "工行 6222"
    "收款人" "复核人" "开票人" "备注"
    "" "" "N" ""
    "1" "*电子元件*芯片" "型号A" "个" "4.00000000" "25.00000000" "100.00" "0.13" "13.00",
    // 025
    "011002500411" "00000001" "20261215"
    "56168084423514813911"
    "661234567890"
    "个人" "91310000MA1K000002"
    "97.09" "2.91" "100.00"
    "北京仿真测试科技有限公司" "91110108MA01ZV0X9K"
    "收款人" "备注" "" "" "N"
    "1" "餐费" "1.00000000" "100.00000000" "100.00",
    // 005: scqymc and bz are not signed
    "011002500511" "00000001" "20261215"
    "1503457480571526227629319751586737550320821604482556968675261346826964619903329671604050653534703043456765029654"
    "876327607835716386499438908501510501308705811543608549177793416084524963900495"
    "661234567890"
    "上海购方贸易有限公司" "310101199001011234" "91310000MA1K000002"
    "轿车" "大众牌SVW7141" "上海" "WBC123456789" "JK1" "SD20261215" "E123456" "LSVAA4182E2123456"
    "113000.00"
    "北京仿真测试科技有限公司" "91110108MA01ZV0X9K" "010-12345678" "6222000011112222" "北京市海淀区" "工商银行海淀支行"
    "0.13" "13000.00"
    "国家税务总局北京市海淀区税务局" "11101080000"
    "100000.00" "WS2" "辆" "5"
    "张三" "" "" "N",
    // 006: kpflx and the texts from cgswspzhm on are not signed
    "011002500611" "00000001" "20261215"
    "72272023155666753554"
    "661234567890"
    "上海购车人" "310101198001010011" "上海市" "021-2"
    "张三" "110101199001011234" "北京市" "010-1"
    "京A12345" "DJ6" "轿车" "LSVAM4187C2184851" "大众牌SVW7180" "上海车管所"
    "北京仿真测试科技有限公司" "北京市海淀区" "91110108MA01ZV0X9K" "工行 6222" "010-3"
    "二手车市场" "91310000MA1K000003" "上海市嘉定区" "建行 6217" "021-4"
    "56000.00" "李四" "备注" "" "" "N",
};

TEST_F(InvoiceSignLogTest, EachCodecSignsAndVerifiesTheTextWrittenOutForItsInvoice) {
  // The copy's device library, steered here: the same file, so the same emulated device.
  EmuDeviceApi device;
  std::string error;
  ASSERT_TRUE(LoadEmuDevice(root_ + "/" + kDeviceFile, &device, &error)) << error;
  device.Reset();
  ASSERT_EQ(device.SetEmuClock("20261215093000"), 0);
  // Issuing signs the text built from the request; verification rebuilds it from the stored record.
  for (const CodecInvoice& invoice : kCodecInvoices) {
    SCOPED_TRACE(invoice.fplxdm);
    ASSERT_NE(ServeXml(IssuingRequest(invoice, "0")).find("<returncode>0<"), std::string::npos);
    FpqmyqFields verify;
    verify.fplxdm = invoice.fplxdm;
    verify.fpdm = invoice.fpdm;
    verify.fphm = invoice.fphm;
    verify.czlx = "1";
    ASSERT_NE(ServeXml(FpqmyqRequest(verify)).find("<returncode>0<"), std::string::npos);
  }
  std::vector<std::string> signTexts;
  for (const LogEntry& e : LogEntries()) {
    if (e.tag == kSignTag) signTexts.push_back(Descramble(e.text));
  }
  ASSERT_EQ(signTexts.size(), 2 * std::size(kSignTexts));
  for (size_t i = 0; i < std::size(kSignTexts); ++i) {
    SCOPED_TRACE(kCodecInvoices[i].fplxdm);
    EXPECT_EQ(signTexts[2 * i], kSignTexts[i]);
    EXPECT_EQ(signTexts[2 * i + 1], kSignTexts[i]);
  }
}

}  // namespace
}  // namespace zvtest
