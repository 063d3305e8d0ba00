// Where the product finds the device base library: in its own folder first, as it is shipped,
// and without one it answers "no device" instead of failing.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "client/client.h"
#include "platform/platform.h"
#include "zv_api.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

using OperateDiskFn = void(ZV_CALL*)(const char*, char**);
using FreeMemoryFn = void(ZV_CALL*)(char**);

#if defined(_WIN32)
const char kProductFile[] = "QEVOR_ZOVOC.dll";
const char kDeviceFile[] = "TaxZovoBase.dll";
#else
const char kProductFile[] = "libQEVOR_ZOVOC.so";
const char kDeviceFile[] = "libTaxZovoBase.so";
#endif

const char kQuery[] =
    "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<business id=\"SKSBXXCX\"><body><input>"
    "<sksbkl>88888888</sksbkl></input></body></business>";

class DeviceLibraryLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device seed;
    root_ = fs::temp_directory_path() / ("zv_lookup_" + std::to_string(seed()));
    fs::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Copies the built files into a folder of their own; the product copy is loaded afresh.
  void CopyBuilt(const char* name) {
    fs::copy_file(fs::path(ZV_BUILD_LIB_DIR) / name, root_ / name);
  }

  std::string Serve(const std::string& xml) {
    void* product = platform::LoadLibraryFile((root_ / kProductFile).string());
    EXPECT_NE(product, nullptr);
    if (product == nullptr) return "";
    auto operate = reinterpret_cast<OperateDiskFn>(platform::FindFunction(product, "ZV_OperateDisk"));
    auto release = reinterpret_cast<FreeMemoryFn>(platform::FindFunction(product, "ZV_FreeMemory"));
    const std::string request = client::EncryptRequest(xml);
    char* out = nullptr;
    operate(request.c_str(), &out);
    std::string response = out != nullptr ? out : "";
    release(&out);
    return response;
  }

  fs::path root_;
};

// First: once a device library is loaded, the loader hands it out by name to anyone asking.
TEST_F(DeviceLibraryLookup, WithoutADeviceLibraryTheAnswerIsNoDevice) {
#if defined(_WIN32)
  GTEST_SKIP() << "the loader's search takes in the test program's folder, which holds one";
#endif
  CopyBuilt(kProductFile);
  const std::string response = Serve(kQuery);
  EXPECT_NE(response.find("<returncode>00001000</returncode>"), std::string::npos) << response;
  EXPECT_NE(response.find("<returnmsg>没有USB设备</returnmsg>"), std::string::npos) << response;
}

TEST_F(DeviceLibraryLookup, TheDeviceLibraryBesideTheProductIsUsed) {
  CopyBuilt(kProductFile);
  CopyBuilt(kDeviceFile);
  const std::string response = Serve(kQuery);
  EXPECT_NE(response.find("<returncode>0</returncode>"), std::string::npos) << response;
  EXPECT_NE(response.find("661234567890"), std::string::npos) << response;
}

}  // namespace
}  // namespace zv
