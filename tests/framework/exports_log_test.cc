// The library as callers load it: a copy of the built library in a folder of its own, both
// exports called through the pointers that the loader hands out, and the log left beside it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/client.h"
#include "platform/platform.h"
#include "support/exports_log_fixture.h"
#include "support/file_modes.h"
#include "support/log_reading.h"
#include "zv_request_key.h"

namespace zvtest {
namespace {

namespace fs = std::filesystem;
namespace platform = zv::platform;
namespace client = zv::client;
using zv::kRequestKey;
#if defined(_WIN32)
const char kRenamedFile[] = "OTHER.dll";
#else
const char kRenamedFile[] = "libOTHER.so";
#endif
const char kSep = platform::PathSeparator();

bool SameSecond(const platform::LocalTime& a, const platform::LocalTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second;
}

TEST_F(ExportsLogTest, LogBesideTheLibraryHoldsTheEntriesInOrderAndNoSecret) {
  ASSERT_TRUE(Load(root_, kProductFile));
  const std::string request = client::EncryptRequest(kUnservedSecretRequest);
  const std::string response = Serve(request.c_str());
  EXPECT_NE(response.find("<business id=\"ERROR\">"), std::string::npos) << response;
  EXPECT_NE(response.find("<returncode>-3</returncode>"), std::string::npos) << response;

  const std::string path = TodaysLog(root_);
  ASSERT_TRUE(fs::exists(path)) << path;
  const std::vector<LogEntry> entries = ReadLogEntries(path);
  const std::vector<std::string> wantTags = {"Zovo-exe",          "Zovo-Version",    "OptD-InputInfo",
                                             "OptD-InputInfo-De", "OptD-OutputInfo", "Free-In",
                                             "Free-Out"};
  ASSERT_EQ(entries.size(), wantTags.size());
  for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].tag, wantTags[i]) << i;
  EXPECT_EQ(entries[0].text, platform::ExecutablePath());
  EXPECT_EQ(entries[1].text, "1.0.0.2");
  EXPECT_EQ(entries[5].text, "In");
  EXPECT_EQ(entries[6].text, "over");

  const std::string received = Descramble(entries[2].text);
  EXPECT_NE(received.find(std::to_string(request.size())), std::string::npos) << received;
  const std::string decrypted = Descramble(entries[3].text);
  EXPECT_NE(decrypted.find("<sksbkl>***</sksbkl><certpwd>***</certpwd><ysj>***</ysj>"),
            std::string::npos)
      << decrypted;
  EXPECT_NE(decrypted.find("<sksbbh>499000000001</sksbbh>"), std::string::npos) << "kept";
  EXPECT_EQ(Descramble(entries[4].text), response);

  std::string everything = ReadLogFile(path);
  for (const LogEntry& e : entries) everything += Descramble(e.text);
  const std::string keyBytes(reinterpret_cast<const char*>(kRequestKey), sizeof kRequestKey);
  std::string keyUpper, keyLower;
  for (unsigned char b : kRequestKey) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", b);
    keyUpper += pair;
    std::snprintf(pair, sizeof pair, "%02x", b);
    keyLower += pair;
  }
  for (const std::string& secret : {std::string("135792"), std::string("24680135"),
                                    std::string("PLAINSECRETDATA"), request.substr(0, 24), keyBytes,
                                    keyUpper, keyLower}) {
    EXPECT_EQ(everything.find(secret), std::string::npos) << "found in the log: " << secret;
  }
}

TEST_F(ExportsLogTest, UndecodableAndNullCallsStillWriteTheirEntries) {
  ASSERT_TRUE(Load(root_, kProductFile));
  const std::string response = Serve("");
  EXPECT_NE(response.find("<returncode>-2</returncode>"), std::string::npos) << response;
  operate_("no out pointer", nullptr);  // only the two plain entries
  free_(nullptr);

  const std::vector<std::string> want = {
      "Zovo-exe", "Zovo-Version", "OptD-InputInfo", "OptD-OutputInfo", "Free-In", "Free-Out",
      "Zovo-exe", "Zovo-Version", "Free-In",        "Free-Out"};
  EXPECT_EQ(TagsOf(ReadLogEntries(TodaysLog(root_))), want);
}

// An operator who rotates or removes the day's log between two calls finds the second call's
// lines in a new file at the day's path, however soon that call comes.
TEST_F(ExportsLogTest, LogRenamedOrRemovedBetweenTwoCallsOfOneSecondIsMadeAnew) {
  ASSERT_TRUE(Load(root_, kProductFile));
  const std::string moved = LogFolderOf(root_) + kSep + "rotated.log";
  for (const bool renamed : {true, false}) {
    SCOPED_TRACE(renamed ? "renamed" : "removed");
    // Both calls must fall within one second: the pair is made again when a second ends between.
    bool sameSecond = false;
    for (int attempt = 0; attempt < 20 && !sameSecond; ++attempt) {
      std::error_code ignored;
      fs::remove(moved, ignored);
      fs::remove(TodaysLog(root_), ignored);
      const platform::LocalTime before = platform::Now();
      Serve("");
      const std::string day = TodaysLog(root_);
      if (renamed) {
        fs::rename(day, moved);
      } else {
        fs::remove(day);
      }
      Serve("");
      sameSecond = SameSecond(before, platform::Now());
    }
    ASSERT_TRUE(sameSecond) << "no two calls within one second";
    EXPECT_EQ(TagsOf(ReadLogEntries(TodaysLog(root_))), UndecodableCallTags());
    if (renamed) {
      EXPECT_EQ(TagsOf(ReadLogEntries(moved)), UndecodableCallTags());
    }
  }
}

TEST_F(ExportsLogTest, RenamedLibraryServesAndWritesNoLog) {
  ASSERT_TRUE(Load(root_, kRenamedFile));
  const std::string response = Serve(client::EncryptRequest(kUnservedSecretRequest).c_str());
  EXPECT_NE(response.find("<returncode>-3</returncode>"), std::string::npos) << response;
  EXPECT_FALSE(fs::exists(LogFolderOf(root_)));
}

TEST_F(ExportsLogTest, LogFailuresChangeNoResponse) {
  const std::string request = client::EncryptRequest(kUnservedSecretRequest);
  ASSERT_TRUE(Load(root_ + kSep + "logging", kProductFile));
  const std::string logged = Serve(request.c_str());
  ASSERT_TRUE(fs::exists(TodaysLog(root_ + kSep + "logging")));

  // The log folder's name taken by a file: nothing can be written there.
  const std::string blocked = root_ + kSep + "blocked";
  fs::create_directories(blocked);
  std::ofstream(LogFolderOf(blocked)) << "a file";
  ASSERT_TRUE(Load(blocked, kProductFile));
  EXPECT_EQ(Serve(request.c_str()), logged);
  EXPECT_EQ(ReadLogFile(LogFolderOf(blocked)), "a file");

#if !defined(_WIN32)
  // A library folder beyond 260 bytes (Windows does not load from there at all).
  const std::string deep = root_ + kSep + std::string(120, 'd') + kSep + std::string(150, 'e');
  ASSERT_TRUE(Load(deep, kProductFile));
  EXPECT_EQ(Serve(request.c_str()), logged);
  EXPECT_FALSE(fs::exists(LogFolderOf(deep)));
#endif
}

#if !defined(_WIN32)
// With no umask to narrow them, the modes shown are the ones the library asks for.
TEST_F(ExportsLogTest, LogFolderAndFileAreReadableByTheirOwnerOnly) {
  ASSERT_TRUE(Load(root_, kProductFile));
  {
    const zvtest::ScopedUmask noMask(0);
    Serve("");
  }
  EXPECT_EQ(static_cast<unsigned>(fs::status(LogFolderOf(root_)).permissions()), 0700u);
  EXPECT_EQ(static_cast<unsigned>(fs::status(TodaysLog(root_)).permissions()), 0600u);
}
#endif

#if defined(_WIN32)
TEST_F(ExportsLogTest, DecoratedNamesAndOrdinalsReachTheSameTwoFunctions) {
  ASSERT_TRUE(Load(root_, kRenamedFile));
  const auto byOrdinal = [this](uintptr_t ordinal) {
    return platform::FindFunction(library_, reinterpret_cast<const char*>(ordinal));
  };
  void* freeMemory = reinterpret_cast<void*>(free_);
  void* operateDisk = reinterpret_cast<void*>(operate_);
  EXPECT_EQ(byOrdinal(1), freeMemory);
  EXPECT_EQ(byOrdinal(2), operateDisk);
  EXPECT_EQ(byOrdinal(3), freeMemory);
  EXPECT_EQ(byOrdinal(4), operateDisk);
  EXPECT_EQ(byOrdinal(5), nullptr);
  EXPECT_EQ(platform::FindFunction(library_, "_ZV_FreeMemory@4"), freeMemory);
  EXPECT_EQ(platform::FindFunction(library_, "_ZV_OperateDisk@8"), operateDisk);

  // Called through the decorated name: the stdcall frame is cleaned up by the callee.
  auto decorated = reinterpret_cast<OperateDiskFn>(platform::FindFunction(library_, "_ZV_OperateDisk@8"));
  char* out = nullptr;
  decorated("", &out);
  ASSERT_NE(out, nullptr);
  EXPECT_NE(std::string(out).find("<returncode>-2</returncode>"), std::string::npos);
  free_(&out);
  EXPECT_EQ(out, nullptr);
}
#else
TEST_F(ExportsLogTest, SharedLibraryHasOnlyTheTwoPlainNames) {
  ASSERT_TRUE(Load(root_, kRenamedFile));
  EXPECT_EQ(platform::FindFunction(library_, "_ZV_OperateDisk@8"), nullptr);
  EXPECT_EQ(platform::FindFunction(library_, "LogPlain"), nullptr);
}
#endif

}  // namespace
}  // namespace zvtest
