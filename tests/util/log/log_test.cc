// The log's pieces: masking, scrambling, the line and the file name, the folder and its pruning,
// through log sites over scratch folders with clocks of their own.
#include "util/log/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/file_modes.h"
#include "support/log_reading.h"
#include "support/log_site_fixture.h"

namespace zv::logdetail {
namespace {

namespace fs = std::filesystem;

// Exercises the log from its pure text functions up to whole files. Masking, scrambling, line
// heads and file names are checked on fixed inputs, with Descramble reading scrambled entries
// back. The folder tests then give a LogSite a callable that tells the library's path, often a
// second one that tells the time, and read the files it leaves in a scratch folder. A site looks
// for its folder once, prunes once and keeps the day's file open between calls, so tests that need
// a fresh state build a new site.
const char kSep = platform::PathSeparator();
const char* const kLibraryName = zvtest::kProductFile;

using zvtest::Descramble;
using zvtest::EntryText;
using zvtest::TestClock;
using zvtest::ThreadHex;

// What an entry of text holds once read back: the text as masked.
std::string Masked(const char* text) { return Descramble(EntryText(text)); }

struct MaskCase {
  const char* name;
  const char* text;
  const char* want;
};

TEST(LogMaskTest, MasksTheContentOfEveryPinElement) {
  // The content becomes three asterisks whatever its length, so the log does not show how long a
  // PIN was. In doubt more is hidden: without a matching end tag all the rest goes, even a
  // harmless nsrsbh element, and a start tag that never closes is cut right after its name.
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
    EXPECT_EQ(Masked(c.text), c.want);
  }
}

TEST(LogMaskTest, LeavesTextsWithoutPinContentAsTheyAre) {
  // Nothing here has content to hide: the names match only whole, so sksbklx stays, and an
  // empty-element tag has no content even with text behind it.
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
    EXPECT_EQ(Masked(c.text), c.want);
  }
}

// Taken for a start tag, the empty element would have its content reach to the later sksbkl end
// tag, and the kpr element would be lost from the log.
TEST(LogMaskTest, EmptyElementTagIsNotTakenForAStartTagWithoutEnd) {
  // A later real element must still be found and masked; nothing after <sksbkl/> is cut.
  EXPECT_EQ(Masked("<sksbkl/><kpr>A</kpr><sksbkl>99</sksbkl><je>1</je>"),
            "<sksbkl/><kpr>A</kpr><sksbkl>***</sksbkl><je>1</je>");
}

TEST(LogScrambleTest, EveryRowDescramblesBackToTheText) {
  const std::string text = "<business id=\"FPKJ\"><je>100.00</je>测试</business>";
  std::string plainHex;
  // The type has to be unsigned: a GBK byte of 0x80 or more in a signed char would be widened with
  // its sign and print as eight digits.
  for (unsigned char b : text) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", b);
    plainHex += pair;
  }
  for (int row = 0; row < 15; ++row) {
    SCOPED_TRACE(row);
    std::string entry;
    AppendScrambledText(row, reinterpret_cast<const unsigned char*>(text.data()), text.size(), &entry);
    // 0x30 plus the row, in hex: row 0 gives 0130, row 14 gives 013E. With the twelve digits of
    // the marker this makes the 16 characters skipped below.
    char lead[8];
    std::snprintf(lead, sizeof lead, "01%02X", 0x30 + row);
    EXPECT_EQ(entry.substr(0, 16), std::string(kScrambledMarker) + lead);
    EXPECT_EQ(entry.size(), 16 + plainHex.size());
    // Two digits per byte are kept, but no row may leave the text as it was.
    EXPECT_NE(entry.substr(16), plainHex);
    EXPECT_EQ(Descramble(entry), text);
  }
}

TEST(LogScrambleTest, RowIsOneOfTheFifteen) {
  for (int draw = 0; draw < 20; ++draw) {
    const int row = ScrambleRow();
    EXPECT_GE(row, 0);
    EXPECT_LE(row, 14);
  }
}

TEST(LogScrambleTest, EntryTextIsMarkerAndUpperHexOfTheMaskedText) {
  const char* request = "<input><sksbkl>123456</sksbkl><ysj>secret</ysj></input>";
  const std::string entry = EntryText(request);
  EXPECT_EQ(entry.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_EQ(Descramble(entry), "<input><sksbkl>***</sksbkl><ysj>***</ysj></input>");
}

TEST(LogScrambleTest, EmptyAndNullTextsGiveTheMarkerAndTheRowAlone) {
  // The cast gives both items the type const char*; a bare nullptr would leave the list without
  // one common type.
  for (const char* text : {"", static_cast<const char*>(nullptr)}) {
    const std::string entry = EntryText(text);
    ASSERT_EQ(entry.size(), 16u);
    // Twelve marker digits and 01, then 3 and the row as one hex digit from 0 to E; only the last
    // digit depends on the drawn row.
    EXPECT_EQ(entry.substr(0, 14), "FF99011099FF01");
    EXPECT_EQ(entry[14], '3');
    EXPECT_NE(std::string("0123456789ABCDE").find(entry[15]), std::string::npos);
  }
}

TEST(LogScrambleTest, ScrambledTextBytesOfFixedRows) {
  struct Case {
    const char* name;
    int row;
    const char* text;
    const char* want;
  } const kCases[] = {
      {"empty", 0, "", "FF99011099FF0130"},
      {"past one turn of the columns, GBK", 3, "<fpdm>1100253130</fpdm>测试",
       "FF99011099FF01330775C799C13C577098C99D5B5739DB0B2F989BDC660B7F1A1B65BA"},
      {"last row", 14, "<returncode>0</returncode>",
       "FF99011099FF013E069C548522F632413670AA27C963ED488B458425EA3F4D3D71F1"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The text already in out must stay in front: the function appends. With the row given instead
    // of drawn the digits are fixed and can be compared whole.
    std::string out = "kept:";
    AppendScrambledText(c.row, reinterpret_cast<const unsigned char*>(c.text), std::strlen(c.text), &out);
    EXPECT_EQ(out, std::string("kept:") + c.want);
  }
}

// Texts that NeedsMasking passes are logged without a masking copy: it must not pass one that
// masking would change.
TEST(LogMaskTest, NeedsMaskingSeesEveryStartTagThatMaskingActsOn) {
  // The check may say yes without need, as for an element without content, which costs only a
  // copy. A no must be right, so those texts are masked here too and must come out unchanged.
  struct Case {
    const char* name;
    const char* text;
    bool want;
  } const kCases[] = {
      {"element with content", "<sksbkl>1</sksbkl>", true},
      {"element without content", "<sksbkl></sksbkl>", true},
      {"white space after the name", "<xkl\t>1", true},
      {"no end tag", "<zskl>9", true},
      {"last of the names", "<a><ysj >x</ysj>", true},
      {"empty text", "", false},
      {"empty-element tag", "<sksbkl/>", false},
      {"longer name", "<sksbklx>1</sksbklx>", false},
      {"name at the very end", "<a><sksbkl", false},
      {"end tag alone", "</ykl>", false},
      {"other tags", "<<a><b>text</b>", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NeedsMasking(c.text, std::strlen(c.text)), c.want);
    if (!c.want) {
      EXPECT_EQ(Masked(c.text), c.text);
    }
  }
}

TEST(LogLineTest, ReceivedRequestKeepsOnlyLengthAndDigest) {
  EXPECT_EQ(ReceivedRequestText("abc"),
            "length 3 sm3 66C7F0F462EEEDD9D1F2D46BDC10E4E24167C4875CF2F7A2297DA02B8F4BA8E0");
  // A null request is logged as an empty one, with length 0 and the digest of no bytes.
  EXPECT_EQ(ReceivedRequestText(nullptr), ReceivedRequestText(""));
  EXPECT_EQ(ReceivedRequestText("").substr(0, 13), "length 0 sm3 ");
}

TEST(LogLineTest, HeadAtTheEdgesOfItsFieldWidths) {
  // The widths are minimums: 0x1a2b is filled up to 00001a2b, while the year 10000 takes five
  // places and moves the rest. A day of -1 already has two characters, hence the double dash.
  struct Case {
    const char* name;
    platform::LocalTime time;
    unsigned long thread;
    const char* want;
  } const kCases[] = {
      {"all zero", {0, 0, 0, 0, 0, 0, 0}, 0, "0000-00-00 00:00:00.000 00000000 t : "},
      {"padded fields", {2019, 10, 1, 9, 5, 7, 42}, 0x1a2b, "2019-10-01 09:05:07.042 00001a2b t : "},
      {"widest values", {9999, 12, 31, 23, 59, 59, 999}, 0xffffffff, "9999-12-31 23:59:59.999 ffffffff t : "},
      {"five-digit year", {10000, 1, 2, 3, 4, 5, 6}, 0xa, "10000-01-02 03:04:05.006 0000000a t : "},
      {"negative field", {2019, 10, -1, 1, 2, 3, 4}, 0x10, "2019-10--1 01:02:03.004 00000010 t : "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LineHead(c.time, c.thread, "t"), c.want);
  }
}

TEST(LogLineTest, DailyFileNameIsPrefixAndZeroPaddedDate) {
  EXPECT_EQ(LogFileName("zovoc", {2019, 10, 11, 23, 59, 59, 999}), "zovoc_2019-10-11.log");
  EXPECT_EQ(LogFileName("zovoc", {2020, 1, 5, 0, 0, 0, 0}), "zovoc_2020-01-05.log");
}

TEST(LogLineTest, LibraryFolderOnlyForTheLibraryFileName) {
  const std::string folder = std::string(kSep == '/' ? "/opt/app" : "C:\\app") + kSep;
  // The folder comes back with its separator at the end. An empty result stands for no library
  // folder, and a LogSite then writes nothing.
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

class LogFolderTest : public zvtest::LogSiteTest {
 protected:
  // Day 1 makes 2020-01-09 and day 9 makes 2020-01-01, so the order of the names is the reverse of
  // the order of creation. count may be at most 9, the last day that still gives a valid date.
  void AddLogFiles(int count) const {
    fs::create_directories(LogDir());
    for (int day = 1; day <= count; ++day) {
      char name[32];
      std::snprintf(name, sizeof name, "zovoc_2020-01-%02d.log", 10 - day);  // newest made first
      std::ofstream(LogDir() + kSep + name) << "x";
    }
  }
  std::vector<std::string> LogFiles() const { return platform::ListFiles(LogDir(), ""); }
  static std::string ReadFile(const std::string& path) { return zvtest::ReadLogFile(path); }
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
    // The victim is the first in name order: with 8 files the names run from 02 to 09 and 02 goes,
    // although it was written last. One call deletes one file, so 9 become 8, not 7.
    const std::string oldest = "zovoc_2020-01-0" + std::to_string(10 - c.files) + ".log";
    EXPECT_EQ(std::find(left.begin(), left.end(), oldest) == left.end(), c.deleted);
  }
}

TEST_F(LogFolderTest, PruningCountsOnlyPrefixedFilesAndSkipsFolders) {
  // Seven prefixed files are below the limit; counted with the other file and the folder they
  // would be nine and something would be deleted.
  AddLogFiles(7);
  std::ofstream(LogDir() + kSep + "aaa_other.log") << "x";  // before the prefix in name order
  fs::create_directory(LogDir() + kSep + "zovoc_0000-folder");
  EXPECT_FALSE(PruneFolder(LogDir(), "zovoc"));
  EXPECT_EQ(LogFiles().size(), 8u);
  EXPECT_TRUE(fs::is_directory(LogDir() + kSep + "zovoc_0000-folder"));
}

TEST_F(LogFolderTest, SiteWritesCrLfLinesIntoTodaysFileBesideTheLibrary) {
  LogSite site([this] { return ModuleIn(root_); });
  site.WritePlain("Free-In", "In");
  site.WritePlain("Free-Out", "over");
  const std::string text = ReadFile(LogDir() + kSep + LogFileName("zovoc", platform::Now()));
  EXPECT_NE(text.find(" Free-In : In\r\n"), std::string::npos) << text;
  EXPECT_LT(text.find("Free-In"), text.find("Free-Out"));
  EXPECT_EQ(text.size() - text.rfind("over\r\n"), 6u) << "appended, last line last";
  EXPECT_EQ(text.find("\n\n"), std::string::npos);
}

TEST_F(LogFolderTest, SitePrunesAtMostOneFilePerProcess) {
  AddLogFiles(9);
  LogSite site([this] { return ModuleIn(root_); });
  // The first CanLog does the pruning: 9 files become 8.
  ASSERT_TRUE(site.CanLog());
  EXPECT_EQ(LogFiles().size(), 8u);
  AddLogFiles(9);  // the deleted one comes back: the site does not prune again
  ASSERT_TRUE(site.CanLog());
  EXPECT_EQ(LogFiles().size(), 9u);
}

TEST_F(LogFolderTest, RenamedLibraryWritesNoLog) {
  LogSite site([this] { return ModuleIn(root_, "renamed.dll"); });
  EXPECT_FALSE(site.CanLog());
  site.WritePlain("Free-In", "In");
  // Not even the log folder is made when the file name is not the library's.
  EXPECT_FALSE(fs::exists(LogDir()));
}

TEST_F(LogFolderTest, LogFolderTakenByAFileLosesTheEntriesSilently) {
  std::ofstream(LogDir()) << "not a folder";
  LogSite site([this] { return ModuleIn(root_); });
  site.WritePlain("Free-In", "In");  // cannot be opened: skipped
  EXPECT_EQ(ReadFile(LogDir()), "not a folder");
}

TEST_F(LogFolderTest, PathsBeyondTheBoundWriteNothing) {
  // The library and log folders fit in 260 bytes, today's file path does not.
  const std::string folder = root_ + kSep + std::string(235 - root_.size() - 1, 'p');
  // This path has 235 characters. The log folder adds 10 and gives 245, within the bound; a name
  // such as zovoc_2026-12-31.log adds 21 more and gives 266.
  fs::create_directories(folder);
  LogSite site([&folder] { return folder + kSep + kLibraryName; });
  ASSERT_TRUE(site.CanLog());
  site.WritePlain("Free-In", "In");
  EXPECT_TRUE(fs::is_directory(folder + kSep + "_zovoclog"));
  EXPECT_TRUE(platform::ListFiles(folder + kSep + "_zovoclog", "").empty());
}

TEST_F(LogFolderTest, FolderMissingEntirelyIsNotCreatedAboveOneLevel) {
  const std::string missing = root_ + kSep + "gone";
  LogSite site([&missing] { return missing + kSep + kLibraryName; });
  site.WritePlain("Free-In", "In");
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(LogFolderTest, ModuleIsLookedForOnceWhetherFoundOrNot) {
  for (const char* name : {kLibraryName, "renamed.dll"}) {
    SCOPED_TRACE(name);
    int lookups = 0;
    LogSite site([&] {
      ++lookups;
      return ModuleIn(root_, name);
    });
    // Of InitDllFolder and the six calls after it only one may ask for the path; a failed answer
    // is remembered as well.
    site.InitDllFolder();
    for (int call = 0; call < 3; ++call) {
      site.CanLog();
      site.WritePlain("Free-In", "In");
    }
    EXPECT_EQ(lookups, 1);
  }
}

TEST_F(LogFolderTest, LinesOfOneCallGoToTheFileOfTheirOwnDate) {
  TestClock clock;
  LogSite site([this] { return ModuleIn(root_); }, clock.Reader());
  site.BeginCall();
  site.WritePlain("Zovo-Version", "1.0.0.2");
  // The site asks the clock for each line, so the new year begins in mid-call and the open file
  // has to be changed for the next day's.
  clock.now = {2027, 1, 1, 0, 0, 0, 1};
  site.WritePlain("Free-In", "In");
  site.EndCall();
  clock.now = {2027, 1, 1, 0, 0, 0, 2};
  site.WritePlain("Free-Out", "over");  // outside a call: opened for this line alone

  const std::string t = ThreadHex();
  EXPECT_EQ(ReadFile(LogDir() + kSep + "zovoc_2026-12-31.log"),
            "2026-12-31 23:59:59.998 " + t + " Zovo-Version : 1.0.0.2\r\n");
  EXPECT_EQ(ReadFile(LogDir() + kSep + "zovoc_2027-01-01.log"),
            "2027-01-01 00:00:00.001 " + t + " Free-In : In\r\n" +
            "2027-01-01 00:00:00.002 " + t + " Free-Out : over\r\n");
}

TEST_F(LogFolderTest, LineWithItsHeadWrittenAtTheMomentOfWriting) {
  TestClock clock;
  clock.now = {2019, 10, 11, 8, 7, 6, 5};
  LogSite site([this] { return ModuleIn(root_); }, clock.Reader());
  // The caller leaves room for the head at the front, and WriteLine puts date, time, thread and
  // tag there at the last moment. A question mark left in the file would show a slot filled only
  // in part.
  std::string line(LogSite::HeadSlot("签名数据:"), '?');
  // 23 ASCII characters and two GBK characters of two bytes each make 27 bytes.
  AppendScrambledText(3, reinterpret_cast<const unsigned char*>("<fpdm>1100253130</fpdm>测试"), 27, &line);
  line += "\r\n";
  site.WriteLine("签名数据:", &line);
  EXPECT_EQ(ReadFile(LogDir() + kSep + "zovoc_2019-10-11.log"),
            "2019-10-11 08:07:06.005 " + ThreadHex() +
                " 签名数据: : FF99011099FF01330775C799C13C577098C99D5B5739DB0B2F989BDC660B7F1A1B65BA\r\n");
}

TEST_F(LogFolderTest, LineHoldsDateTimeThreadTagAndTextEndingInCrLf) {
  TestClock clock;
  clock.now = {2019, 10, 1, 9, 5, 7, 42};
  LogSite site([this] { return ModuleIn(root_); }, clock.Reader());
  struct Case {
    const char* name;
    const char* tag;
    const char* text;
    const char* want;  // after the date, time and thread
  } const kCases[] = {
      {"plain", "Zovo-Version", "1.0.0.2", " Zovo-Version : 1.0.0.2\r\n"},
      {"null tag", nullptr, "x", "  : x\r\n"},
      {"null text", "Free-In", nullptr, " Free-In : \r\n"},
      {"GBK tag", "签名数据:", "FF", " 签名数据: : FF\r\n"},
  };
  std::string want;
  // All cases go through one site, so the file must hold their lines in this order. A null tag or
  // text counts as empty and leaves the separators in place.
  for (const auto& c : kCases) {
    site.WritePlain(c.tag, c.text);
    want += "2019-10-01 09:05:07.042 " + ThreadHex() + c.want;
  }
  EXPECT_EQ(ReadFile(DayLog("2019-10-01")), want);
}

// A year of five digits makes the head longer than the room kept for it: the line moves along.
TEST_F(LogFolderTest, HeadWiderThanItsRoomIsWrittenWhole) {
  TestClock clock;
  // The head's room fits a year of four digits; here one character more must neither be lost nor
  // overwrite the text. The file name widens as well.
  clock.now = {10000, 1, 2, 3, 4, 5, 6};
  LogSite site([this] { return ModuleIn(root_); }, clock.Reader());
  site.WritePlain("Free-In", "In");
  EXPECT_EQ(ReadFile(LogDir() + kSep + "zovoc_10000-01-02.log"),
            "10000-01-02 03:04:05.006 " + ThreadHex() + " Free-In : In\r\n");
}

TEST_F(LogFolderTest, EachLineOfACallIsInTheFileOnceWritten) {
  TestClock clock;
  LogSite site([this] { return ModuleIn(root_); }, clock.Reader());
  const std::string path = DayLog("2026-12-31");
  site.BeginCall();
  site.WritePlain("Zovo-Version", "1.0.0.2");
  // Read before EndCall: a line held back in a buffer would be lost if the process died within the
  // call.
  EXPECT_NE(ReadFile(path).find(" Zovo-Version : 1.0.0.2\r\n"), std::string::npos);
  site.WritePlain("Free-In", "In");
  EXPECT_NE(ReadFile(path).find(" Free-In : In\r\n"), std::string::npos);
  site.EndCall();
  const std::string text = ReadFile(path);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

// The day's file stays open between calls; an operator who removes or renames it gets a new one
// at the next call, however soon it comes.
TEST_F(LogFolderTest, LogRemovedOrRenamedBetweenCallsIsMadeAnew) {
  const std::string day = LogDir() + kSep + "zovoc_2026-12-31.log";
  const std::string t = ThreadHex();
  const std::string first = "2026-12-31 23:59:58.001 " + t + " Free-In : In\r\n";
  const std::string second = "2026-12-31 23:59:58.002 " + t + " Free-Out : over\r\n";
  struct Case {
    const char* name;
    bool renamed;
  } const kCases[] = {{"removed", false}, {"renamed", true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Without this the second case would find the file of the first and append to it.
    fs::remove_all(LogDir());
    TestClock clock;
    clock.now = {2026, 12, 31, 23, 59, 58, 1};
    LogSite site([this] { return ModuleIn(root_); }, clock.Reader());
    site.BeginCall();
    site.WritePlain("Free-In", "In");
    site.EndCall();
    const std::string moved = LogDir() + kSep + "kept.log";
    // The site still has this file open. Windows allows a rename or removal then only if the file
    // was opened with sharing for deletion.
    if (c.renamed) {
      fs::rename(day, moved);
    } else {
      fs::remove(day);
    }
    // One millisecond later and the same date: neither the day nor elapsed time can tell the site
    // that the file is gone.
    clock.now = {2026, 12, 31, 23, 59, 58, 2};
    site.BeginCall();
    site.WritePlain("Free-Out", "over");
    site.EndCall();
    EXPECT_EQ(ReadFile(day), second);
    if (c.renamed) {
      // An open file follows its new name, so a site that did not look again would have added the
      // second line here.
      EXPECT_EQ(ReadFile(moved), first);
    }
  }
}

// Calls on several threads share the one open file: none closes it under another, and no line
// is cut or mixed into another.
TEST_F(LogFolderTest, OverlappingCallsOnThreadsKeepEveryLineWhole) {
  TestClock clock;
  LogSite site([this] { return ModuleIn(root_); }, clock.Reader());
  const std::string path = DayLog("2026-12-31");
  constexpr int kThreads = 4, kCalls = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is copied because the loop goes on changing it; site may be a reference since all threads
    // are joined before it is destroyed.
    threads.emplace_back([&site, t] {
      const std::string text = "thread " + std::to_string(t) + " " + std::string(300, static_cast<char>('a' + t));
      for (int call = 0; call < kCalls; ++call) {
        site.BeginCall();
        site.WritePlain("Zovo-Version", text.c_str());
        site.WritePlain("Free-In", text.c_str());
        site.EndCall();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::istringstream lines(ReadFile(path));
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    SCOPED_TRACE(line);
    ASSERT_GE(line.size(), 300u);
    // getline removes the line feed and keeps the carriage return, so the thread's letter is the
    // one before last. The last 301 characters must be that letter 300 times and the return.
    const char mark = line[line.size() - 2];
    EXPECT_EQ(line.substr(line.size() - 301), std::string(300, mark) + "\r");
    // The letter at the end and the number at the start must be of one thread: c needs thread 2. A
    // mixed line would fail.
    EXPECT_NE(line.find(" : thread " + std::to_string(mark - 'a') + " "), std::string::npos);
  }
  EXPECT_EQ(count, kThreads * kCalls * 2);
}

#if !defined(_WIN32)
// The log holds taxpayer and invoice data: with no umask to narrow them, the modes shown are
// the ones the library asks for.
TEST_F(LogFolderTest, FolderAndFilesAreTheOwnersAlone) {
  TestClock clock;
  LogSite site([this] { return ModuleIn(root_); }, clock.Reader());
  {
    // The umask belongs to the whole process, so the block keeps this change to the two writes.
    const zvtest::ScopedUmask noMask(0);
    site.WritePlain("Free-In", "In");
    // A new date makes a second file, created when the folder already exists.
    clock.now = {2027, 1, 1, 0, 0, 0, 0};
    site.WritePlain("Free-Out", "over");
  }
  struct Case {
    const char* name;
    std::string path;
    fs::file_type type;
    unsigned want;
  } const kCases[] = {
      {"log folder", LogDir(), fs::file_type::directory, 0700},
      {"day's file", DayLog("2026-12-31"), fs::file_type::regular, 0600},
      {"next day's file", DayLog("2027-01-01"), fs::file_type::regular, 0600},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::file_status status = fs::status(c.path);
    EXPECT_EQ(status.type(), c.type) << c.path;
    EXPECT_EQ(static_cast<unsigned>(status.permissions()), c.want) << std::oct << static_cast<unsigned>(status.permissions());
  }
}
#endif

}  // namespace
}  // namespace zv::logdetail
