#include "support/log_site_fixture.h"

#include <cstdio>
#include <filesystem>

#include "support/temp_folder.h"

namespace zvtest {

namespace fs = std::filesystem;

std::string ThreadHex() {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(zv::platform::CurrentThreadId()));
  return hex;
}

void LogSiteTest::SetUp() {
  root_ = MakeTempFolder("zv_log");
  ASSERT_FALSE(root_.empty());
}

void LogSiteTest::TearDown() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

std::string LogSiteTest::LogDir() const { return root_ + zv::platform::PathSeparator() + "_zovoclog"; }

std::string LogSiteTest::ModuleIn(const std::string& folder, const std::string& name) const {
  return folder + zv::platform::PathSeparator() + name;
}

std::function<std::string()> LogSiteTest::Module() const {
  const std::string module = ModuleIn(root_);
  return [module] { return module; };
}

std::string LogSiteTest::DayLog(const std::string& date) const {
  return LogDir() + zv::platform::PathSeparator() + "zovoc_" + date + ".log";
}

}  // namespace zvtest
