// The log of the shipped library where its folder holds what a regular file would not: a named
// pipe, a link, a file-size limit, a full disk. Every call answers as it would without a log, at
// once, and the host lives. POSIX only: named pipes, links, resource limits and mounts.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/exports_log_fixture.h"
#include "support/log_reading.h"

namespace zvtest {
namespace {

namespace fs = std::filesystem;

constexpr char kSilentFile[] = "libOTHER.so";  // a copy under another name writes no log
constexpr char kAnswersApart[] = "\n--\n";

class ExportsLogPosixTest : public ExportsLogTest {
 protected:
  // The answer to an undecodable request from a copy that writes no log, then the logging copy
  // loaded in root_.
  void SetUp() override {
    ExportsLogTest::SetUp();
    ASSERT_TRUE(Load(root_ + "/silent", kSilentFile));
    unlogged_ = Serve("");
    ASSERT_NE(unlogged_.find("<returncode>-2</returncode>"), std::string::npos) << unlogged_;
    ASSERT_TRUE(Load(root_, kProductFile));
  }

  // The answers to `calls` undecodable requests, each followed by kAnswersApart.
  std::string Calls(int calls) {
    std::string answers;
    for (int i = 0; i < calls; ++i) answers += Serve("") + kAnswersApart;
    return answers;
  }
  std::string UnloggedAnswers(int calls) const {
    std::string answers;
    for (int i = 0; i < calls; ++i) answers += unlogged_ + kAnswersApart;
    return answers;
  }

  std::string unlogged_;
};

// Without a reader the open of a pipe would wait for one; with a reader the lines would go to it.
TEST_F(ExportsLogPosixTest, NamedPipeAtTheDaysPathGetsNoLineAndHoldsNoCall) {
  fs::create_directories(LogFolderOf(root_));
  const std::string day = TodaysLog(root_);
  ASSERT_EQ(mkfifo(day.c_str(), 0600), 0);
  for (const bool withReader : {false, true}) {
    SCOPED_TRACE(withReader ? "a reader on the pipe" : "no reader");
    const int reader = withReader ? open(day.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    ASSERT_EQ(reader >= 0, withReader);
    const ChildResult child = RunInChild([this] { return Calls(2); });
    ASSERT_TRUE(ExitedCleanly(child.status)) << DescribeStatus(child.status);
    EXPECT_EQ(child.told, UnloggedAnswers(2));
    if (withReader) {
      char byte;
      EXPECT_LE(read(reader, &byte, 1), 0) << "a line reached the pipe";
      close(reader);
    }
  }
  struct stat info;
  ASSERT_EQ(lstat(day.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// Whoever may write the library's folder could make the host append to any file it may write.
TEST_F(ExportsLogPosixTest, LinkAtTheDaysPathIsNotFollowed) {
  const std::string folder = LogFolderOf(root_), victim = root_ + "/victim.txt";
  fs::create_directories(folder);
  const std::string day = TodaysLog(root_);
  for (const bool dangling : {false, true}) {
    SCOPED_TRACE(dangling ? "dangling link" : "link to a file");
    fs::remove(victim);
    if (!dangling) std::ofstream(victim, std::ios::binary) << "the owner's bytes";
    fs::remove(day);
    fs::create_symlink(victim, day);
    EXPECT_EQ(Calls(2), UnloggedAnswers(2));
    EXPECT_TRUE(fs::is_symlink(day));
    EXPECT_EQ(fs::exists(victim), !dangling) << "a dangling link's target is not made";
    if (!dangling) {
      EXPECT_EQ(ReadLogFile(victim), "the owner's bytes");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "no other file";
  }
}

// A log moved to another disk and linked back: only a link at the file itself is refused.
TEST_F(ExportsLogPosixTest, LogFolderThatIsALinkKeepsWorking) {
  const std::string elsewhere = root_ + "/other_disk/zovoclog";
  fs::create_directories(elsewhere);
  fs::create_directory_symlink(elsewhere, LogFolderOf(root_));
  EXPECT_EQ(Calls(1), UnloggedAnswers(1));
  const std::string day = fs::path(TodaysLog(root_)).filename().string();
  EXPECT_EQ(TagsOf(ReadLogEntries(elsewhere + "/" + day)), UndecodableCallTags());
}

// The log reaches the file-size limit mid-call. A write past it would raise SIGXFSZ, whose
// default action ends the host; where the host ignores it, a write cut short would leave half a
// line for the next to be glued onto. Then the limit goes and the log goes on.
TEST_F(ExportsLogPosixTest, FileSizeLimitReachedByTheLogChangesNoAnswerAndKeepsLinesWhole) {
  constexpr int kLimitedCalls = 3;
  constexpr rlim_t kRoom = 150;  // a line or two of the next call
  for (const bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "SIGXFSZ ignored" : "SIGXFSZ at its default action");
    std::error_code gone;
    fs::remove(TodaysLog(root_), gone);
    const ChildResult child = RunInChild([&] {
      signal(SIGXFSZ, ignored ? SIG_IGN : SIG_DFL);
      std::string told = Calls(1);
      rlimit saved{};
      getrlimit(RLIMIT_FSIZE, &saved);
      const rlim_t limit = static_cast<rlim_t>(fs::file_size(TodaysLog(root_))) + kRoom;
      const rlimit lowered{limit, saved.rlim_max};
      if (setrlimit(RLIMIT_FSIZE, &lowered) != 0) return std::string("no limit set");
      told += Calls(kLimitedCalls);
      const bool withinLimit = fs::file_size(TodaysLog(root_)) <= limit;
      setrlimit(RLIMIT_FSIZE, &saved);
      return told + Calls(1) + (withinLimit ? "within the limit" : "past the limit");
    });
    ASSERT_TRUE(ExitedCleanly(child.status)) << DescribeStatus(child.status);
    EXPECT_EQ(child.told, UnloggedAnswers(kLimitedCalls + 2) + "within the limit");
    const std::vector<std::string> tags = TagsOf(ReadLogEntries(TodaysLog(root_)));
    ASSERT_GE(tags.size(), 2 * UndecodableCallTags().size());
    EXPECT_LT(tags.size(), (kLimitedCalls + 2) * UndecodableCallTags().size()) << "the limit held lines back";
    EXPECT_EQ(std::vector<std::string>(tags.end() - UndecodableCallTags().size(), tags.end()),
              UndecodableCallTags());
  }
}

// A small tmpfs over the log folder, in a mount namespace of the child's own: the disk fills up
// mid-line, then room is made again. Needs root.
TEST_F(ExportsLogPosixTest, FullDiskChangesNoAnswerAndKeepsLinesWhole) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  const std::string folder = LogFolderOf(root_);
  fs::create_directories(folder);
  constexpr int kFullCalls = 12;  // a page of log holds about four
  const ChildResult child = RunInChild([&] {
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("zvlog", folder.c_str(), "tmpfs", 0, "size=8k,mode=0700") != 0)
      return std::string("skip: ") + std::strerror(errno);
    const std::string filler = folder + "/filler";
    std::ofstream(filler, std::ios::binary) << std::string(4096, 'f');  // one of the two pages
    std::string told = Calls(kFullCalls);
    fs::remove(filler);
    told += Calls(1);
    return told + kAnswersApart + ReadLogFile(TodaysLog(root_));
  });
  ASSERT_TRUE(ExitedCleanly(child.status)) << DescribeStatus(child.status);
  if (child.told.compare(0, 6, "skip: ") == 0) GTEST_SKIP() << "no tmpfs to mount: " << child.told.substr(6);
  const std::string answers = UnloggedAnswers(kFullCalls + 1) + kAnswersApart;
  ASSERT_EQ(child.told.substr(0, answers.size()), answers);
  const std::vector<std::string> tags = TagsOf(ParseLogEntries(child.told.substr(answers.size())));
  ASSERT_GE(tags.size(), 2 * UndecodableCallTags().size());
  EXPECT_LT(tags.size(), kFullCalls * UndecodableCallTags().size()) << "the disk was not full";
  EXPECT_EQ(std::vector<std::string>(tags.end() - UndecodableCallTags().size(), tags.end()),
            UndecodableCallTags());
}

}  // namespace
}  // namespace zvtest
