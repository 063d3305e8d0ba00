// The operating-system layer where only POSIX systems go: fork(), named pipes, devices, links.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/platform.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace zv::platform {
namespace {

#if defined(__linux__)
// The id is kept per thread; a forked child runs on a thread of its own, whose id is its pid.
TEST(PlatformForkTest, ForkedChildHasItsOwnThreadId) {
  const unsigned long parent = CurrentThreadId();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(CurrentThreadId() == static_cast<unsigned long>(getpid()) ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(CurrentThreadId(), parent);
}
#endif

// The log opens its day's file with OpenAppendHandle: nothing but a regular file is opened, no
// open waits, and no link at the path is followed (nor its target made).
TEST(PlatformAppendHandleTest, OnlyARegularFileIsOpenedAndNothingWaits) {
  namespace fs = std::filesystem;
  const std::string dir = zvtest::MakeTempFolder("zv_append");
  ASSERT_FALSE(dir.empty());
  const std::string file = dir + "/file.log", pipe = dir + "/pipe.log", target = dir + "/target.txt";
  std::ofstream(file) << "x";
  std::ofstream(target) << "target";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  fs::create_symlink(target, dir + "/link.log");
  fs::create_symlink(dir + "/missing.txt", dir + "/dangling.log");
  fs::create_directory(dir + "/real");
  fs::create_directory_symlink(dir + "/real", dir + "/linked");
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  struct Case {
    const char* name;
    std::string path;
    bool opened;
  } const kCases[] = {
      {"regular file", file, true},
      {"file in a linked folder", dir + "/linked/new.log", true},
      {"named pipe with a reader", pipe, false},
      {"character device", "/dev/null", false},
      {"link to a file", dir + "/link.log", false},
      {"dangling link", dir + "/dangling.log", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const FileHandle handle = OpenAppendHandle(c.path);
    EXPECT_EQ(handle != kNoFile, c.opened);
    CloseFileHandle(handle);
  }
  close(reader);
  // Without a reader the open would wait for one: in a child, which an alarm ends.
  const zvtest::ChildResult child = zvtest::RunInChild([&pipe] {
    return std::string(OpenAppendHandle(pipe) == kNoFile ? "refused" : "opened");
  });
  EXPECT_TRUE(zvtest::ExitedCleanly(child.status)) << zvtest::DescribeStatus(child.status);
  EXPECT_EQ(child.told, "refused");
  EXPECT_FALSE(fs::exists(dir + "/missing.txt"));
  EXPECT_TRUE(fs::exists(dir + "/real/new.log"));
  EXPECT_EQ(fs::file_size(target), 6u);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

// A link put at the path of an open file names the link: the file is not at its path.
TEST(PlatformAppendHandleTest, LinkToTheOpenFileAtItsPathIsNotTheFile) {
  namespace fs = std::filesystem;
  const std::string dir = zvtest::MakeTempFolder("zv_append");
  ASSERT_FALSE(dir.empty());
  const std::string path = dir + "/day.log", moved = dir + "/moved.log";
  const FileHandle file = OpenAppendHandle(path);
  ASSERT_NE(file, kNoFile);
  FileId id;
  ASSERT_TRUE(IdOfFile(file, &id));
  fs::rename(path, moved);
  fs::create_symlink(moved, path);
  EXPECT_FALSE(IsFileAtPath(id, path));
  EXPECT_TRUE(IsFileAtPath(id, moved));
  CloseFileHandle(file);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

}  // namespace
}  // namespace zv::platform
