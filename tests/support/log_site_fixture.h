// A log site of its own for a test: a library file name in a scratch folder, the log folder
// beside it, and a clock the test sets.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/platform.h"
#include "support/shipped_library.h"

namespace zvtest {

// A clock the test sets; every line of a site reads it.
struct TestClock {
  zv::platform::LocalTime now{2026, 12, 31, 23, 59, 59, 998};
  std::function<zv::platform::LocalTime()> Reader() {
    return [this] { return now; };
  }
};

// The calling thread's id as a line's head writes it.
std::string ThreadHex();

class LogSiteTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string LogDir() const;
  // The path of the library file called name in folder.
  std::string ModuleIn(const std::string& folder, const std::string& name = kProductFile) const;
  // The library file in root_.
  std::function<std::string()> Module() const;
  // The day's file of the log in root_: "zovoc_" and the date.
  std::string DayLog(const std::string& date) const;

  std::string root_;
};

}  // namespace zvtest
