#include "support/exports_log_fixture.h"

#include "platform/platform.h"
#include "util/log/log.h"

namespace zvtest {

const char kUnservedSecretRequest[] =
    "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<business id=\"NOSUCHCODE\"><body><input>"
    "<sksbbh>499000000001</sksbbh><sksbkl>135792</sksbkl><certpwd>24680135</certpwd>"
    "<ysj>PLAINSECRETDATA</ysj></input></body></business>";

const std::vector<std::string>& UndecodableCallTags() {
  static const std::vector<std::string> kTags = {"Zovo-exe",        "Zovo-Version", "OptD-InputInfo",
                                                 "OptD-OutputInfo", "Free-In",      "Free-Out"};
  return kTags;
}

std::string ExportsLogTest::LogFolderOf(const std::string& folder) const {
  return folder + zv::platform::PathSeparator() + "_zovoclog";
}

std::string ExportsLogTest::TodaysLog(const std::string& folder) const {
  return LogFolderOf(folder) + zv::platform::PathSeparator() +
         zv::logdetail::LogFileName("zovoc", zv::platform::Now());
}

}  // namespace zvtest
