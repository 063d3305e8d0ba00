#include "support/exports_log_fixture.h"

#include <filesystem>

#include "platform/platform.h"
#include "support/temp_folder.h"
#include "util/log.h"

namespace zvtest {

namespace fs = std::filesystem;

const char kUnservedSecretRequest[] =
    "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<business id=\"NOSUCHCODE\"><body><input>"
    "<sksbbh>499000000001</sksbbh><sksbkl>135792</sksbkl><certpwd>24680135</certpwd>"
    "<ysj>PLAINSECRETDATA</ysj></input></body></business>";

const std::vector<std::string>& UndecodableCallTags() {
  static const std::vector<std::string> kTags = {"Zovo-exe",        "Zovo-Version", "OptD-InputInfo",
                                                 "OptD-OutputInfo", "Free-In",      "Free-Out"};
  return kTags;
}

void ExportsLogTest::SetUp() {
  root_ = MakeTempFolder("zv_exports");
  ASSERT_FALSE(root_.empty());
}

void ExportsLogTest::TearDown() {
  // The loaded copies stay mapped until the process ends; Windows keeps such files.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

bool ExportsLogTest::Load(const std::string& folder, const std::string& name) {
  fs::create_directories(folder);
  const std::string copy = folder + zv::platform::PathSeparator() + name;
  fs::copy_file(std::string(ZV_BUILD_LIB_DIR) + "/" + kShippedLibraryFile, copy);
  library_ = zv::platform::LoadLibraryFile(copy);
  if (library_ == nullptr) return false;
  operate_ = reinterpret_cast<OperateDiskFn>(zv::platform::FindFunction(library_, "ZV_OperateDisk"));
  free_ = reinterpret_cast<FreeMemoryFn>(zv::platform::FindFunction(library_, "ZV_FreeMemory"));
  return operate_ != nullptr && free_ != nullptr;
}

std::string ExportsLogTest::Serve(const char* request) {
  char* out = nullptr;
  operate_(request, &out);
  const std::string response = out ? out : "";
  free_(&out);
  EXPECT_EQ(out, nullptr);
  return response;
}

std::string ExportsLogTest::LogFolderOf(const std::string& folder) const {
  return folder + zv::platform::PathSeparator() + "_zovoclog";
}

std::string ExportsLogTest::TodaysLog(const std::string& folder) const {
  return LogFolderOf(folder) + zv::platform::PathSeparator() +
         zv::logdetail::LogFileName("zovoc", zv::platform::Now());
}

}  // namespace zvtest
