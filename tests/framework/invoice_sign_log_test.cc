// The text that issuing and verification sign reaches the log, scrambled, between the request
// and the response of its request. The log is written by the shared library only, so the test
// loads a copy of it with the emulated device and key beside it, as a caller's folder holds them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "client/client.h"
#include "codecs/mx_function.h"
#include "codecs/mx_registry.h"
#include "device/device_api.h"
#include "platform/platform.h"
#include "support/invoice_requests.h"
#include "util/log.h"
#include "zv_api.h"

namespace zvtest {
namespace {

namespace fs = std::filesystem;
using OperateDiskFn = void(ZV_CALL*)(const char*, char**);
using FreeMemoryFn = void(ZV_CALL*)(char**);

const char* const kLibraryFiles[] = {"libQEVOR_ZOVOC.so", "libTaxZovoBase.so", "libSm2Clt.so",
                                     "libdecodecert.so", "zvemu_default_key.txt"};
const char kSignTag[] = "签名数据:";

struct Entry {
  std::string tag, text;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The scrambled form: the marker, then hex pairs of a row byte pair and the XORed text.
std::string Descramble(const std::string& entry) {
  const size_t marker = std::strlen(zv::logdetail::kScrambledMarker);
  if (entry.compare(0, marker, zv::logdetail::kScrambledMarker) != 0 || entry.size() < marker + 4) return "";
  std::string bytes;
  for (size_t i = marker; i + 1 < entry.size(); i += 2)
    bytes += static_cast<char>(std::stoi(entry.substr(i, 2), nullptr, 16));
  const int row = static_cast<unsigned char>(bytes[1]) - 0x30;
  if (row < 0 || row > 14) return "";
  std::string text;
  for (size_t i = 2; i < bytes.size(); ++i)
    text += static_cast<char>(bytes[i] ^ zv::logdetail::kScrambleRows[row][(i - 2) % 15] ^
                              zv::logdetail::kScrambleMix[(i - 2) % 15]);
  return text;
}

std::vector<Entry> ReadEntries(const std::string& path) {
  const std::string text = ReadFile(path);
  std::vector<Entry> entries;
  const size_t head = std::strlen("2019-10-11 12:34:56.789 0000abcd ");
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string line = text.substr(start, end - start);
    const size_t colon = line.find(" : ", head);
    if (line.size() >= head && colon != std::string::npos)
      entries.push_back({line.substr(head, colon - head), line.substr(colon + 3)});
  }
  return entries;
}

class InvoiceSignLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device seed;
    root_ = (fs::temp_directory_path() / ("zv_signlog_" + std::to_string(seed()))).string();
    fs::create_directories(root_);
    for (const char* name : kLibraryFiles)
      fs::copy_file(std::string(ZV_BUILD_LIB_DIR) + "/" + name, root_ + "/" + name);
    void* library = zv::platform::LoadLibraryFile(root_ + "/libQEVOR_ZOVOC.so");
    ASSERT_NE(library, nullptr);
    operate_ = reinterpret_cast<OperateDiskFn>(zv::platform::FindFunction(library, "ZV_OperateDisk"));
    free_ = reinterpret_cast<FreeMemoryFn>(zv::platform::FindFunction(library, "ZV_FreeMemory"));
    ASSERT_TRUE(operate_ && free_);
    // The same file as the copy loads: the same emulated device, read here without the library.
    ASSERT_TRUE(zv::BindDeviceLibraryForTest(root_ + "/libTaxZovoBase.so"));
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  std::string Serve(const std::string& xml) {
    const std::string request = zv::client::EncryptRequest(xml);
    char* out = nullptr;
    operate_(request.c_str(), &out);
    const std::string response = out ? out : "";
    free_(&out);
    return response;
  }

  std::vector<Entry> LogEntries() const {
    return ReadEntries(root_ + "/_zovoclog/" + zv::logdetail::LogFileName("zovoc", zv::platform::Now()));
  }

  std::string root_;
  OperateDiskFn operate_ = nullptr;
  FreeMemoryFn free_ = nullptr;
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
  ASSERT_NE(Serve(FpkjRequest(unsignedChoice, BlueInvoice("001100253130", "00000001"))).find("<returncode>0<"),
            std::string::npos);
  ASSERT_NE(Serve(FpkjRequest(FpkjFields(), BlueInvoice("001100253130", "00000002"))).find("<returncode>0<"),
            std::string::npos);
  FpqmyqFields verify;
  verify.fpdm = "001100253130";
  verify.fphm = "00000002";
  verify.czlx = "1";
  ASSERT_NE(Serve(FpqmyqRequest(verify)).find("<returncode>0<"), std::string::npos);

  std::vector<std::string> tags;
  std::vector<std::string> signTexts;
  for (const Entry& e : LogEntries()) {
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

}  // namespace
}  // namespace zvtest
