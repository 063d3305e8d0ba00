// The library as callers load it: a copy of the built library in a folder of its own, both
// exports called through the pointers that the loader hands out, and the log left beside it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "client/client.h"
#include "platform/platform.h"
#include "support/file_modes.h"
#include "support/shipped_library.h"
#include "util/log.h"
#include "zv_api.h"
#include "zv_request_key.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

const char* const kLibraryFile = zvtest::kProductFile;
#if defined(_WIN32)
const char kRenamedFile[] = "OTHER.dll";
#else
const char kRenamedFile[] = "libOTHER.so";
#endif
const char kSep = platform::PathSeparator();

// A request whose business code no handler serves: it is decrypted and logged, then answered
// with the envelope, so no device is needed.
const char kSecretRequest[] =
    "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<business id=\"NOSUCHCODE\"><body><input>"
    "<sksbbh>499000000001</sksbbh><sksbkl>135792</sksbkl><certpwd>24680135</certpwd>"
    "<ysj>PLAINSECRETDATA</ysj></input></body></business>";

struct Entry {
  std::string tag;
  std::string text;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Descramble(const std::string& entry) {
  const size_t marker = std::strlen(logdetail::kScrambledMarker);
  if (entry.compare(0, marker, logdetail::kScrambledMarker) != 0 || entry.size() < marker + 4) return "";
  std::string bytes;
  for (size_t i = marker; i + 1 < entry.size(); i += 2)
    bytes += static_cast<char>(std::stoi(entry.substr(i, 2), nullptr, 16));
  const int row = static_cast<unsigned char>(bytes[1]) - 0x30;
  if (row < 0 || row > 14) return "";
  std::string text;
  for (size_t i = 2; i < bytes.size(); ++i)
    text += static_cast<char>(bytes[i] ^ logdetail::kScrambleRows[row][(i - 2) % 15] ^
                              logdetail::kScrambleMix[(i - 2) % 15]);
  return text;
}

class ExportsLogTest : public zvtest::ShippedLibraryTest {
 protected:
  std::string LogFolderOf(const std::string& folder) const { return folder + kSep + "_zovoclog"; }
  std::string TodaysLog(const std::string& folder) const {
    return LogFolderOf(folder) + kSep + logdetail::LogFileName("zovoc", platform::Now());
  }

  // The entries of a log file; every line must end in CR LF.
  static std::vector<Entry> ReadEntries(const std::string& path) {
    const std::string text = ReadFile(path);
    std::vector<Entry> entries;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      const std::string line = text.substr(start, end - start);
      EXPECT_EQ(line.find('\n'), std::string::npos) << "a bare LF inside: " << line;
      const size_t head = std::strlen("2019-10-11 12:34:56.789 0000abcd ");
      const size_t colon = line.find(" : ", head);
      if (line.size() < head || colon == std::string::npos) {
        ADD_FAILURE() << "not a log line: " << line;
        continue;
      }
      entries.push_back({line.substr(head, colon - head), line.substr(colon + 3)});
    }
    EXPECT_EQ(start, text.size()) << "the last line has no CR LF";
    return entries;
  }
};

TEST_F(ExportsLogTest, LogBesideTheLibraryHoldsTheEntriesInOrderAndNoSecret) {
  ASSERT_TRUE(Load(root_, kLibraryFile));
  const std::string request = client::EncryptRequest(kSecretRequest);
  const std::string response = Serve(request.c_str());
  EXPECT_NE(response.find("<business id=\"ERROR\">"), std::string::npos) << response;
  EXPECT_NE(response.find("<returncode>-3</returncode>"), std::string::npos) << response;

  const std::string path = TodaysLog(root_);
  ASSERT_TRUE(fs::exists(path)) << path;
  const std::vector<Entry> entries = ReadEntries(path);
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

  std::string everything = ReadFile(path);
  for (const Entry& e : entries) everything += Descramble(e.text);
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
  ASSERT_TRUE(Load(root_, kLibraryFile));
  const std::string response = Serve("");
  EXPECT_NE(response.find("<returncode>-2</returncode>"), std::string::npos) << response;
  operate_("no out pointer", nullptr);  // only the two plain entries
  free_(nullptr);

  std::vector<std::string> tags;
  for (const Entry& e : ReadEntries(TodaysLog(root_))) tags.push_back(e.tag);
  const std::vector<std::string> want = {
      "Zovo-exe", "Zovo-Version", "OptD-InputInfo", "OptD-OutputInfo", "Free-In", "Free-Out",
      "Zovo-exe", "Zovo-Version", "Free-In",        "Free-Out"};
  EXPECT_EQ(tags, want);
}

TEST_F(ExportsLogTest, RenamedLibraryServesAndWritesNoLog) {
  ASSERT_TRUE(Load(root_, kRenamedFile));
  const std::string response = Serve(client::EncryptRequest(kSecretRequest).c_str());
  EXPECT_NE(response.find("<returncode>-3</returncode>"), std::string::npos) << response;
  EXPECT_FALSE(fs::exists(LogFolderOf(root_)));
}

TEST_F(ExportsLogTest, LogFailuresChangeNoResponse) {
  const std::string request = client::EncryptRequest(kSecretRequest);
  ASSERT_TRUE(Load(root_ + kSep + "logging", kLibraryFile));
  const std::string logged = Serve(request.c_str());
  ASSERT_TRUE(fs::exists(TodaysLog(root_ + kSep + "logging")));

  // The log folder's name taken by a file: nothing can be written there.
  const std::string blocked = root_ + kSep + "blocked";
  fs::create_directories(blocked);
  std::ofstream(LogFolderOf(blocked)) << "a file";
  ASSERT_TRUE(Load(blocked, kLibraryFile));
  EXPECT_EQ(Serve(request.c_str()), logged);
  EXPECT_EQ(ReadFile(LogFolderOf(blocked)), "a file");

#if !defined(_WIN32)
  // A library folder beyond 260 bytes (Windows does not load from there at all).
  const std::string deep = root_ + kSep + std::string(120, 'd') + kSep + std::string(150, 'e');
  ASSERT_TRUE(Load(deep, kLibraryFile));
  EXPECT_EQ(Serve(request.c_str()), logged);
  EXPECT_FALSE(fs::exists(LogFolderOf(deep)));
#endif
}

#if !defined(_WIN32)
// With no umask to narrow them, the modes shown are the ones the library asks for.
TEST_F(ExportsLogTest, LogFolderAndFileAreReadableByTheirOwnerOnly) {
  ASSERT_TRUE(Load(root_, kLibraryFile));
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
}  // namespace zv
