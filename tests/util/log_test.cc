// The log's pieces: masking, scrambling, the line and the file name, the folder and its pruning.
#include "util/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace zv::logdetail {
namespace {

namespace fs = std::filesystem;

const char kSep = platform::PathSeparator();
#if defined(_WIN32)
const char kLibraryName[] = "QEVOR_ZOVOC.dll";
#else
const char kLibraryName[] = "libQEVOR_ZOVOC.so";
#endif

// Undoes the scrambling of an entry text ("FF99011099FF" + hex); empty when it is not one.
std::string Descramble(const std::string& entry) {
  const size_t marker = std::strlen(kScrambledMarker);
  if (entry.compare(0, marker, kScrambledMarker) != 0 || (entry.size() - marker) % 2 != 0) return "";
  std::string bytes;
  for (size_t i = marker; i < entry.size(); i += 2)
    bytes += static_cast<char>(std::stoi(entry.substr(i, 2), nullptr, 16));
  if (bytes.size() < 2 || bytes[0] != 0x01) return "";
  const int row = static_cast<unsigned char>(bytes[1]) - 0x30;
  if (row < 0 || row > 14) return "";
  std::string text;
  for (size_t i = 2; i < bytes.size(); ++i)
    text += static_cast<char>(bytes[i] ^ kScrambleRows[row][(i - 2) % 15] ^ kScrambleMix[(i - 2) % 15]);
  return text;
}

struct MaskCase {
  const char* name;
  const char* text;
  const char* want;
};

TEST(LogMaskTest, MasksTheContentOfEveryPinElement) {
  const MaskCase kCases[] = {
      {"sksbkl", "<input><sksbkl>123456</sksbkl></input>", "<input><sksbkl>***</sksbkl></input>"},
      {"certpwd", "<certpwd>88888888</certpwd>", "<certpwd>***</certpwd>"},
      {"ykl", "<ykl>old</ykl><xkl>new</xkl>", "<ykl>***</ykl><xkl>***</xkl>"},
      {"zskl", "<zskl>12345678</zskl>", "<zskl>***</zskl>"},
      {"yzskl xzskl", "<yzskl>a</yzskl><xzskl>b</xzskl>", "<yzskl>***</yzskl><xzskl>***</xzskl>"},
      {"ysj", "<ysj>plain data</ysj>", "<ysj>***</ysj>"},
      {"every occurrence", "<ykl>1</ykl>x<ykl>2</ykl>", "<ykl>***</ykl>x<ykl>***</ykl>"},
      {"attributes", "<sksbkl a=\"1\">123456</sksbkl>", "<sksbkl a=\"1\">***</sksbkl>"},
      {"white space in the tags", "<sksbkl >123</sksbkl >", "<sksbkl >***</sksbkl >"},
      {"line break in the tag", "<sksbkl\r\n>123</sksbkl>", "<sksbkl\r\n>***</sksbkl>"},
      {"no end tag: the rest goes", "<sksbkl>123456<nsrsbh>X</nsrsbh>", "<sksbkl>***"},
      {"unfinished start tag", "<sksbkl a=\"123456", "<sksbkl***"},
      {"end tag of another element", "<ykl>1</xkl>", "<ykl>***"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MaskLogText(c.text), c.want);
  }
}

TEST(LogMaskTest, LeavesTextsWithoutPinContentAsTheyAre) {
  const MaskCase kCases[] = {
      {"empty text", "", ""},
      {"a response", "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<business id=\"ERROR\">\n</business>\n",
       "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<business id=\"ERROR\">\n</business>\n"},
      {"empty content", "<sksbkl></sksbkl>", "<sksbkl></sksbkl>"},
      {"start tag at the end", "<a><sksbkl>", "<a><sksbkl>"},
      {"name alone at the end", "<a><sksbkl", "<a><sksbkl"},
      {"empty-element tag", "<sksbkl/><nsrsbh>1</nsrsbh>", "<sksbkl/><nsrsbh>1</nsrsbh>"},
      {"empty-element tag with attribute", "<ykl a=\"1\"/>2", "<ykl a=\"1\"/>2"},
      {"longer names", "<sksbklx>1</sksbklx><yklx>2</yklx>", "<sksbklx>1</sksbklx><yklx>2</yklx>"},
      {"end tag alone", "</sksbkl>1", "</sksbkl>1"},
      {"GBK text", "<nsrmc>测试单位</nsrmc>", "<nsrmc>测试单位</nsrmc>"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MaskLogText(c.text), c.want);
  }
}

TEST(LogMaskTest, EmptyElementTagIsNotTakenForAStartTagWithoutEnd) {
  // A later real element must still be found and masked; nothing after <sksbkl/> is cut.
  EXPECT_EQ(MaskLogText("<sksbkl/><kpr>A</kpr><sksbkl>99</sksbkl><je>1</je>"),
            "<sksbkl/><kpr>A</kpr><sksbkl>***</sksbkl><je>1</je>");
}

TEST(LogScrambleTest, EveryRowDescramblesBackToTheText) {
  const std::string text = "<business id=\"FPKJ\"><je>100.00</je>测试</business>";
  for (int row = 0; row < 15; ++row) {
    SCOPED_TRACE(row);
    std::string out(text.size() + 2, '\0');
    ScrambleWithRow(row, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                    reinterpret_cast<unsigned char*>(&out[0]));
    EXPECT_EQ(out[0], 0x01);
    EXPECT_EQ(out[1], static_cast<char>('0' + row));
    EXPECT_NE(out.substr(2), text);
    std::string hex;
    for (unsigned char b : out) {
      char pair[3];
      std::snprintf(pair, sizeof pair, "%02X", b);
      hex += pair;
    }
    EXPECT_EQ(Descramble(kScrambledMarker + hex), text);
  }
}

TEST(LogScrambleTest, ScrambleLogTextChoosesOneOfTheFifteenRows) {
  const unsigned char text[] = "abc";
  unsigned char out[5] = {};
  size_t length = 0;
  ScrambleLogText(text, 3, out, &length);
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(out[0], 0x01);
  EXPECT_GE(out[1], '0');
  EXPECT_LE(out[1], '>');
}

TEST(LogScrambleTest, EntryTextIsMarkerAndUpperHexOfTheMaskedText) {
  const char* request = "<input><sksbkl>123456</sksbkl><ysj>secret</ysj></input>";
  const std::string entry = ScrambledEntryText(request);
  EXPECT_EQ(entry.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_EQ(Descramble(entry), "<input><sksbkl>***</sksbkl><ysj>***</ysj></input>");
}

TEST(LogScrambleTest, EmptyAndNullTextsGiveTheMarkerAndTheRowAlone) {
  for (const char* text : {"", static_cast<const char*>(nullptr)}) {
    const std::string entry = ScrambledEntryText(text);
    ASSERT_EQ(entry.size(), 16u);
    EXPECT_EQ(entry.substr(0, 14), "FF99011099FF01");
    EXPECT_EQ(entry[14], '3');
    EXPECT_NE(std::string("0123456789ABCDE").find(entry[15]), std::string::npos);
  }
}

TEST(LogLineTest, ReceivedRequestKeepsOnlyLengthAndDigest) {
  EXPECT_EQ(ReceivedRequestText("abc"),
            "length 3 sm3 66C7F0F462EEEDD9D1F2D46BDC10E4E24167C4875CF2F7A2297DA02B8F4BA8E0");
  EXPECT_EQ(ReceivedRequestText(nullptr), ReceivedRequestText(""));
  EXPECT_EQ(ReceivedRequestText("").substr(0, 13), "length 0 sm3 ");
}

TEST(LogLineTest, LineHoldsDateTimeThreadTagAndTextEndingInCrLf) {
  const platform::LocalTime t{2019, 10, 1, 9, 5, 7, 42};
  struct Case {
    const char* name;
    unsigned long thread;
    const char* tag;
    const char* text;
    const char* want;
  } const kCases[] = {
      {"plain", 0x1a2b, "Zovo-Version", "1.0.0.2",
       "2019-10-01 09:05:07.042 00001a2b Zovo-Version : 1.0.0.2\r\n"},
      {"null tag", 7, nullptr, "x", "2019-10-01 09:05:07.042 00000007  : x\r\n"},
      {"null text", 7, "Free-In", nullptr, "2019-10-01 09:05:07.042 00000007 Free-In : \r\n"},
      {"wide thread id", 0xdeadbeef, "t", "", "2019-10-01 09:05:07.042 deadbeef t : \r\n"},
      {"GBK tag", 1, "签名数据:", "FF", "2019-10-01 09:05:07.042 00000001 签名数据: : FF\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatLogLine(t, c.thread, c.tag, c.text), c.want);
  }
}

TEST(LogLineTest, DailyFileNameIsPrefixAndZeroPaddedDate) {
  EXPECT_EQ(LogFileName("zovoc", {2019, 10, 11, 23, 59, 59, 999}), "zovoc_2019-10-11.log");
  EXPECT_EQ(LogFileName("zovoc", {2020, 1, 5, 0, 0, 0, 0}), "zovoc_2020-01-05.log");
}

TEST(LogLineTest, LibraryFolderOnlyForTheLibraryFileName) {
  const std::string folder = std::string(kSep == '/' ? "/opt/app" : "C:\\app") + kSep;
  EXPECT_EQ(LibraryFolderOf(folder + kLibraryName), folder);
  EXPECT_EQ(LibraryFolderOf(folder + "other.dll"), "");
  EXPECT_EQ(LibraryFolderOf(kLibraryName), "") << "no separator";
  EXPECT_EQ(LibraryFolderOf(""), "");
  const std::string deep = folder + std::string(260, 'd') + kSep + kLibraryName;
  EXPECT_EQ(LibraryFolderOf(deep), "") << "over the path bound";
#if defined(_WIN32)
  EXPECT_EQ(LibraryFolderOf(folder + "qevor_zovoc.DLL"), folder);
#else
  EXPECT_EQ(LibraryFolderOf(folder + "libqevor_zovoc.so"), "");
#endif
}

class LogFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device seed;
    root_ = (fs::temp_directory_path() / ("zv_log_" + std::to_string(seed()))).string();
    fs::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  std::string LogDir() const { return root_ + kSep + "_zovoclog"; }
  std::string ModuleIn(const std::string& folder, const std::string& name = kLibraryName) const {
    return folder + kSep + name;
  }
  void AddLogFiles(int count) const {
    fs::create_directories(LogDir());
    for (int day = 1; day <= count; ++day) {
      char name[32];
      std::snprintf(name, sizeof name, "zovoc_2020-01-%02d.log", 10 - day);  // newest made first
      std::ofstream(LogDir() + kSep + name) << "x";
    }
  }
  std::vector<std::string> LogFiles() const { return platform::ListFiles(LogDir(), ""); }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string root_;
};

TEST_F(LogFolderTest, PruningDeletesTheOldestFileFromEightOn) {
  struct Case {
    int files;
    bool deleted;
  } const kCases[] = {{7, false}, {8, true}, {9, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.files);
    fs::remove_all(LogDir());
    AddLogFiles(c.files);
    EXPECT_EQ(PruneFolder(LogDir(), "zovoc"), c.deleted);
    const std::vector<std::string> left = LogFiles();
    EXPECT_EQ(left.size(), static_cast<size_t>(c.deleted ? c.files - 1 : c.files));
    const std::string oldest = "zovoc_2020-01-0" + std::to_string(10 - c.files) + ".log";
    EXPECT_EQ(std::find(left.begin(), left.end(), oldest) == left.end(), c.deleted);
  }
}

TEST_F(LogFolderTest, PruningCountsOnlyPrefixedFilesAndSkipsFolders) {
  AddLogFiles(7);
  std::ofstream(LogDir() + kSep + "aaa_other.log") << "x";  // before the prefix in name order
  fs::create_directory(LogDir() + kSep + "zovoc_0000-folder");
  EXPECT_FALSE(PruneFolder(LogDir(), "zovoc"));
  EXPECT_EQ(LogFiles().size(), 8u);
  EXPECT_TRUE(fs::is_directory(LogDir() + kSep + "zovoc_0000-folder"));
}

TEST_F(LogFolderTest, SiteWritesCrLfLinesIntoTodaysFileBesideTheLibrary) {
  LogSite site([this] { return ModuleIn(root_); });
  const std::string path = site.LogFilePath();
  ASSERT_EQ(path, LogDir() + kSep + LogFileName("zovoc", platform::Now()));
  WriteLine(path, "Free-In", "In");
  WriteLine(path, "Free-Out", "over");
  const std::string text = ReadFile(path);
  EXPECT_NE(text.find(" Free-In : In\r\n"), std::string::npos) << text;
  EXPECT_LT(text.find("Free-In"), text.find("Free-Out"));
  EXPECT_EQ(text.size() - text.rfind("over\r\n"), 6u) << "appended, last line last";
  EXPECT_EQ(text.find("\n\n"), std::string::npos);
}

TEST_F(LogFolderTest, SitePrunesAtMostOneFilePerProcess) {
  AddLogFiles(9);
  LogSite site([this] { return ModuleIn(root_); });
  ASSERT_FALSE(site.LogFilePath().empty());
  EXPECT_EQ(LogFiles().size(), 8u);
  AddLogFiles(9);  // the deleted one comes back: the site does not prune again
  ASSERT_FALSE(site.LogFilePath().empty());
  EXPECT_EQ(LogFiles().size(), 9u);
}

TEST_F(LogFolderTest, RenamedLibraryWritesNoLog) {
  LogSite site([this] { return ModuleIn(root_, "renamed.dll"); });
  EXPECT_EQ(site.LogFilePath(), "");
  EXPECT_FALSE(fs::exists(LogDir()));
}

TEST_F(LogFolderTest, LogFolderTakenByAFileLosesTheEntriesSilently) {
  std::ofstream(LogDir()) << "not a folder";
  LogSite site([this] { return ModuleIn(root_); });
  const std::string path = site.LogFilePath();
  WriteLine(path, "Free-In", "In");  // cannot be opened: skipped
  EXPECT_EQ(ReadFile(LogDir()), "not a folder");
}

TEST_F(LogFolderTest, PathsBeyondTheBoundWriteNothing) {
  // The library and log folders fit in 260 bytes, today's file path does not.
  const std::string folder = root_ + kSep + std::string(235 - root_.size() - 1, 'p');
  fs::create_directories(folder);
  LogSite site([&folder] { return folder + kSep + kLibraryName; });
  EXPECT_EQ(site.LogFilePath(), "");
  EXPECT_TRUE(platform::ListFiles(folder + kSep + "_zovoclog", "").empty());
  WriteLine("", "tag", "text");  // an empty path writes nothing and does not fail
}

TEST_F(LogFolderTest, FolderMissingEntirelyIsNotCreatedAboveOneLevel) {
  const std::string missing = root_ + kSep + "gone";
  LogSite site([&missing] { return missing + kSep + kLibraryName; });
  const std::string path = site.LogFilePath();
  WriteLine(path, "Free-In", "In");
  EXPECT_FALSE(fs::exists(missing));
}

}  // namespace
}  // namespace zv::logdetail
