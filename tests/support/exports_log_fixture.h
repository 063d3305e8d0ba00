// The library as callers load it, with the log it leaves beside itself: a copy of the built
// library in a folder of its own, both exports called through the pointers the loader hands out.
#pragma once
#include <string>
#include <vector>

#include "support/shipped_library.h"

namespace zvtest {

// A request whose business code no handler serves: it is decrypted and logged, then answered
// with the envelope, so no device is needed.
extern const char kUnservedSecretRequest[];
// The tags that one call with a request that cannot be decoded writes, in their order.
const std::vector<std::string>& UndecodableCallTags();

class ExportsLogTest : public ShippedLibraryTest {
 protected:
  std::string LogFolderOf(const std::string& folder) const;
  // The day's log of the library in folder, dated now.
  std::string TodaysLog(const std::string& folder) const;
};

}  // namespace zvtest
