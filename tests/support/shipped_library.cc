#include "support/shipped_library.h"

#include <filesystem>
#include <system_error>

#include "client/client.h"
#include "device/device_api.h"
#include "platform/platform.h"
#include "support/temp_folder.h"

namespace zvtest {

namespace fs = std::filesystem;

#if defined(_WIN32)
const char kProductFile[] = "QEVOR_ZOVOC.dll";
#else
const char kProductFile[] = "libQEVOR_ZOVOC.so";
#endif
const char* const kDeviceFile = zv::kDeviceLibraryFileName;

ProductExports LoadProduct(const std::string& path) {
  ProductExports product;
  product.library = zv::platform::LoadLibraryFile(path);
  if (product.library == nullptr) return product;
  product.operate = reinterpret_cast<OperateDiskFn>(zv::platform::FindFunction(product.library, "ZV_OperateDisk"));
  product.release = reinterpret_cast<FreeMemoryFn>(zv::platform::FindFunction(product.library, "ZV_FreeMemory"));
  return product;
}

std::string ServeThrough(const ProductExports& product, const char* request) {
  char* out = nullptr;
  product.operate(request, &out);
  const std::string response = out != nullptr ? out : "";
  product.release(&out);
  EXPECT_EQ(out, nullptr);
  return response;
}

void ShippedLibraryTest::SetUp() {
  root_ = MakeTempFolder("zv_shipped_lib");
  ASSERT_FALSE(root_.empty());
}

void ShippedLibraryTest::TearDown() {
  // The loaded copies stay mapped until the process ends; Windows keeps such files.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

bool ShippedLibraryTest::CopyBuilt(const std::string& file, const std::string& folder, const std::string& name) {
  std::error_code failed;
  fs::create_directories(folder, failed);
  fs::copy_file(fs::path(ZV_BUILD_LIB_DIR) / file, fs::path(folder) / (name.empty() ? file : name), failed);
  EXPECT_FALSE(failed) << file << ": " << failed.message();
  return !failed;
}

bool ShippedLibraryTest::Load(const std::string& folder, const std::string& name) {
  if (!CopyBuilt(kProductFile, folder, name)) return false;
  const ProductExports product = LoadProduct(InFolder(folder, name));
  library_ = product.library;
  operate_ = product.operate;
  free_ = product.release;
  return operate_ != nullptr && free_ != nullptr;
}

std::string ShippedLibraryTest::Serve(const char* request) const {
  return ServeThrough(ProductExports{library_, operate_, free_}, request);
}

std::string ShippedLibraryTest::ServeXml(const std::string& xml) const {
  return Serve(zv::client::EncryptRequest(xml).c_str());
}

}  // namespace zvtest
