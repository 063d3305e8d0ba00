// The operating-system layer, on the system the tests run on (Linux, or Windows under Wine).
#include "platform/platform.h"

#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#endif

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace zv::platform {
namespace {

namespace fs = std::filesystem;

std::string FileNameOf(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool IsAbsolute(const std::string& path) {
#if defined(_WIN32)
  return path.size() > 2 && (path[1] == ':' || (path[0] == '\\' && path[1] == '\\'));
#else
  return !path.empty() && path[0] == '/';
#endif
}

class PlatformFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device seed;
    dir_ = (fs::temp_directory_path() / ("zv_platform_" + std::to_string(seed()))).string();
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string PathOf(const std::string& name) const { return dir_ + PathSeparator() + name; }
  void Touch(const std::string& name) const { std::ofstream(PathOf(name)) << "x"; }

  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string dir_;
};

TEST(PlatformModuleTest, OwnModuleIsTheFileThatHoldsThisCode) {
  // The tests link the core statically, so its module is the test program itself.
  const std::string own = OwnModulePath();
  ASSERT_FALSE(own.empty());
  EXPECT_TRUE(IsAbsolute(own)) << own;
  EXPECT_TRUE(PathExists(own)) << own;
  EXPECT_EQ(FileNameOf(own), FileNameOf(ExecutablePath()));
}

TEST(PlatformModuleTest, ExecutablePathNamesAnExistingFileWithinTheModuleNameBound) {
  const std::string exe = ExecutablePath();
  ASSERT_FALSE(exe.empty());
  EXPECT_TRUE(IsAbsolute(exe)) << exe;
  EXPECT_TRUE(PathExists(exe)) << exe;
  EXPECT_LT(exe.size(), 260u);
}

TEST(PlatformModuleTest, SeparatorMatchesTheSystem) {
#if defined(_WIN32)
  EXPECT_EQ(PathSeparator(), '\\');
#else
  EXPECT_EQ(PathSeparator(), '/');
#endif
}

#if defined(_WIN32)
TEST(PlatformModuleTest, AnsiCodePageIsGbk) {
  // Paths, device texts and messages are GBK bytes handed to the ANSI functions as they are.
  EXPECT_EQ(GetACP(), 936u);
}
#endif

TEST_F(PlatformFolderTest, MakeDirectoryCreatesOneLevelOnly) {
  const std::string sub = PathOf("logs");
  EXPECT_FALSE(PathExists(sub));
  EXPECT_TRUE(MakeDirectory(sub));
  EXPECT_TRUE(PathExists(sub));
  EXPECT_FALSE(MakeDirectory(sub)) << "an existing folder is not made again";
  EXPECT_FALSE(MakeDirectory(PathOf("a") + PathSeparator() + "b")) << "parent missing";
  EXPECT_FALSE(MakeDirectory(""));
}

TEST_F(PlatformFolderTest, ListFilesGivesPrefixedFilesInNameOrderWithoutFolders) {
  // Created out of order: the listing must not depend on the order of creation.
  for (const char* name : {"zovoc_2020-01-03.log", "other.log", "zovoc_2020-01-01.log",
                           "Zovoc_upper.log", "zovoc_2020-01-02.log", "xzovoc.log"})
    Touch(name);
  fs::create_directory(PathOf("zovoc_folder"));

  const std::vector<std::string> want = {"zovoc_2020-01-01.log", "zovoc_2020-01-02.log",
                                         "zovoc_2020-01-03.log"};
#if !defined(_WIN32)
  EXPECT_EQ(ListFiles(dir_, "zovoc"), want);
#else
  // Windows matches names without regard to case.
  std::vector<std::string> got = ListFiles(dir_, "zovoc");
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], "Zovoc_upper.log");
  EXPECT_EQ(std::vector<std::string>(got.begin() + 1, got.end()), want);
#endif
  EXPECT_EQ(ListFiles(dir_ + PathSeparator(), "zovoc"), ListFiles(dir_, "zovoc")) << "closing separator";
  EXPECT_EQ(ListFiles(dir_, "").size(), 6u) << "empty prefix lists every file";
  EXPECT_TRUE(ListFiles(PathOf("missing"), "zovoc").empty());
}

TEST_F(PlatformFolderTest, RemoveFileDeletesFilesButNeverFolders) {
  Touch("old.log");
  EXPECT_TRUE(RemoveFile(PathOf("old.log")));
  EXPECT_FALSE(PathExists(PathOf("old.log")));
  EXPECT_FALSE(RemoveFile(PathOf("old.log"))) << "already gone";
  fs::create_directory(PathOf("folder"));
  EXPECT_FALSE(RemoveFile(PathOf("folder")));
  EXPECT_TRUE(PathExists(PathOf("folder")));
  EXPECT_FALSE(RemoveFile(""));
}

TEST(PlatformPathTest, FolderOfPathKeepsItsClosingSeparator) {
  const struct {
    const char* name;
    std::string path, folder;
  } cases[] = {
      {"bare name", "data.bin", ""},
      {"relative folder", "out/data.bin", "out/"},
      {"root", "/data.bin", "/"},
      {"folder only", "/tmp/out/", "/tmp/out/"},
#if defined(_WIN32)
      {"drive and folders", "C:\\out\\data.bin", "C:\\out\\"},
      {"drive-relative", "C:data.bin", "C:"},
      {"forward slash", "C:\\out/data.bin", "C:\\out/"},
      // 0x95 0x5C is one GBK character: its second byte is no separator.
      {"double-byte name ending in 0x5C", "C:\\out\\\x95\x5C", "C:\\out\\"},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FolderOfPath(c.path), c.folder);
  }
}

TEST_F(PlatformFolderTest, NewFileIsMadeOnlyWhereNothingIsAndMovesOverAnOldOne) {
  const std::string fresh = PathOf("new.tmp"), target = PathOf("target.bin");
  std::FILE* file = CreateNewFile(fresh);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::fwrite("new", 1, 3, file), 3u);
  EXPECT_TRUE(FlushFileToDisk(file));
  EXPECT_EQ(std::fclose(file), 0);
  EXPECT_EQ(CreateNewFile(fresh), nullptr) << "a name taken";
  fs::create_directory(PathOf("folder"));
  EXPECT_EQ(CreateNewFile(PathOf("folder")), nullptr);
  EXPECT_EQ(CreateNewFile(PathOf("missing") + PathSeparator() + "x"), nullptr);

  std::ofstream(target, std::ios::binary) << "old contents";
  EXPECT_TRUE(MoveFileOver(fresh, target));
  EXPECT_FALSE(PathExists(fresh));
  std::ifstream in(target, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "new");
  EXPECT_FALSE(MoveFileOver(PathOf("missing"), target));
}

// A log file stays open between lines: the handle appends to what is there, and tells when its
// path no longer names it.
TEST_F(PlatformFolderTest, AppendHandleAddsToTheFileAndKnowsWhenItsPathLeavesIt) {
  struct Case {
    const char* name;
    void (*change)(const std::string& path, const std::string& elsewhere);
    bool stillThere;
  } const kCases[] = {
      {"left alone", [](const std::string&, const std::string&) {}, true},
      {"renamed", [](const std::string& path, const std::string& elsewhere) { fs::rename(path, elsewhere); },
       false},
#if !defined(_WIN32)  // Windows may keep a removed file's name until its last handle closes
      {"removed", [](const std::string& path, const std::string&) { fs::remove(path); }, false},
      {"replaced",
       [](const std::string& path, const std::string&) {
         fs::remove(path);
         std::ofstream(path) << "new";
       },
       false},
#endif
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = PathOf("day.log"), elsewhere = PathOf("moved.log");
    fs::remove(path);
    fs::remove(elsewhere);
    Touch("day.log");
    const FileHandle file = OpenAppendHandle(path);
    ASSERT_NE(file, kNoFile);
    EXPECT_EQ(AppendToFile(file, "line\r\n", 6), AppendResult::kWritten);
    EXPECT_EQ(ReadAll(path), "xline\r\n") << "with the system once written";
    uint64_t size = 0;
    EXPECT_TRUE(FileSizeOf(file, &size));
    EXPECT_EQ(size, 7u);
    FileId id;
    ASSERT_TRUE(IdOfFile(file, &id));
    EXPECT_TRUE(IsFileAtPath(id, path));
    c.change(path, elsewhere);
    EXPECT_EQ(IsFileAtPath(id, path), c.stillThere);
    CloseFileHandle(file);
  }
  EXPECT_EQ(OpenAppendHandle(PathOf("missing") + PathSeparator() + "x.log"), kNoFile);
  EXPECT_EQ(OpenAppendHandle(""), kNoFile);
  fs::create_directory(PathOf("folder.log"));
  EXPECT_EQ(OpenAppendHandle(PathOf("folder.log")), kNoFile);
}

TEST(PlatformTimeTest, NowIsTheLocalCalendarTimeWithMilliseconds) {
  const std::time_t before = std::time(nullptr);
  const LocalTime now = Now();
  const std::time_t after = std::time(nullptr);

  std::tm fields{};
  fields.tm_year = now.year - 1900;
  fields.tm_mon = now.month - 1;
  fields.tm_mday = now.day;
  fields.tm_hour = now.hour;
  fields.tm_min = now.minute;
  fields.tm_sec = now.second;
  fields.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&fields);  // local time back to seconds
  EXPECT_GE(seconds, before - 1);
  EXPECT_LE(seconds, after + 1);
  EXPECT_GE(now.millisecond, 0);
  EXPECT_LE(now.millisecond, 999);
}

TEST(PlatformThreadTest, ThreadIdIsStablePerThreadAndDiffersBetweenThreads) {
  const unsigned long mine = CurrentThreadId();
  EXPECT_EQ(CurrentThreadId(), mine);
  unsigned long other = mine;
  std::thread([&other] { other = CurrentThreadId(); }).join();
  EXPECT_NE(other, mine);
}

TEST(PlatformLockTest, LockIsRecursiveAndExcludesOtherThreads) {
  std::atomic<bool> entered{false};
  LockProcess();
  {
    ProcessLockGuard again;  // the same thread takes it once more without blocking
  }
  std::thread other([&entered] {
    ProcessLockGuard guard;
    entered = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(entered.load()) << "the other thread got in while the lock was held";
  UnlockProcess();
  other.join();
  EXPECT_TRUE(entered.load());
}

TEST(PlatformLibraryTest, LoadsSystemLibraryAndFindsItsFunctions) {
#if defined(_WIN32)
  const char* library = "kernel32.dll";
  const char* function = "GetTickCount";
#else
  const char* library = "libc.so.6";
  const char* function = "strlen";
#endif
  void* handle = LoadLibraryFile(library);
  ASSERT_NE(handle, nullptr);
  EXPECT_NE(FindFunction(handle, function), nullptr);
  EXPECT_EQ(FindFunction(handle, "NoSuchFunction_zv"), nullptr);
  EXPECT_EQ(FindFunction(handle, nullptr), nullptr);
  EXPECT_EQ(FindFunction(nullptr, function), nullptr);
  EXPECT_EQ(LoadLibraryFile("no_such_library_zv.dll"), nullptr);
  EXPECT_EQ(LoadLibraryFile(""), nullptr);
}

TEST(PlatformRandomTest, RandomBytesFillTheBufferWithFreshValues) {
  unsigned char first[32] = {};
  unsigned char second[32] = {};
  ASSERT_TRUE(RandomBytes(first, sizeof first));
  ASSERT_TRUE(RandomBytes(second, sizeof second));
  EXPECT_NE(std::string(first, first + 32), std::string(second, second + 32));
  EXPECT_NE(std::string(first, first + 32), std::string(32, '\0'));
  EXPECT_TRUE(RandomBytes(nullptr, 0));
  EXPECT_FALSE(RandomBytes(nullptr, 1));
}

}  // namespace
}  // namespace zv::platform
