// The library as callers load it: a copy of the built library in a folder of its own, both
// exports called through the pointers that the loader hands out, and the log left beside it.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/shipped_library.h"
#include "zv_api.h"

namespace zvtest {

// A request whose business code no handler serves: it is decrypted and logged, then answered
// with the envelope, so no device is needed.
extern const char kUnservedSecretRequest[];
// The tags that one call with a request that cannot be decoded writes, in their order.
const std::vector<std::string>& UndecodableCallTags();

class ExportsLogTest : public ::testing::Test {
 protected:
  using OperateDiskFn = void(ZV_CALL*)(const char*, char**);
  using FreeMemoryFn = void(ZV_CALL*)(char**);

  void SetUp() override;
  void TearDown() override;

  // Copies the built library into folder under name and loads the copy.
  bool Load(const std::string& folder, const std::string& name);
  // One call of each export as a caller makes them; the response text.
  std::string Serve(const char* request);

  std::string LogFolderOf(const std::string& folder) const;
  // The day's log of the library in folder, dated now.
  std::string TodaysLog(const std::string& folder) const;

  std::string root_;
  void* library_ = nullptr;
  OperateDiskFn operate_ = nullptr;
  FreeMemoryFn free_ = nullptr;
};

}  // namespace zvtest
