// The log's lines against a file-size limit and a write cut short, in a forked child so that the
// limit and the signal action end with it. POSIX only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/child_process.h"
#include "support/log_reading.h"
#include "support/log_site_fixture.h"
#include "util/log/log.h"

namespace zvtest {
namespace {

namespace fs = std::filesystem;
using zv::logdetail::LogSite;

constexpr char kDay[] = "2026-12-31";

std::string Line(const std::string& thread, const char* tag, const std::string& text) {
  return std::string(kDay) + " 23:59:59.998 " + thread + " " + tag + " : " + text + "\r\n";
}

// A child's lines name its own thread: it tells that thread's id and a line end before the file.
std::string ThreadAndFile(const std::string& path) { return ThreadHex() + "\n" + ReadLogFile(path); }
struct ChildFile {
  std::string thread, file;
};
ChildFile SplitThreadAndFile(const std::string& told) {
  const size_t end = told.find('\n');
  if (end == std::string::npos) return {"", told};
  return {told.substr(0, end), told.substr(end + 1)};
}

bool SetSoftSizeLimit(rlim_t soft) {
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
  limit.rlim_cur = soft;
  return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// The append-only attribute: such a file can grow but never be cut. Needs root and a file
// system that keeps the attribute.
bool SetAppendOnly(const std::string& path, bool on) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool set = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_APPEND_FL) : (flags & ~FS_APPEND_FL);
  set = set && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return set;
}

class LogPosixTest : public LogSiteTest {
 protected:
  void TearDown() override {
    SetAppendOnly(DayLog(kDay), false);
    LogSiteTest::TearDown();
  }

  // A call whose second line is cut short by a limit lowered after the call read it (a limit
  // read at the start of the call lets the line through), so the system takes only its first
  // ten bytes; the third line comes after the limit is gone. The day's file, or "skip: ..."
  // when the file cannot be made append-only.
  ChildFile CallWithALineCutShort(bool appendOnly) {
    const ChildResult child = RunInChild([&] {
      signal(SIGXFSZ, SIG_IGN);
      TestClock clock;
      LogSite site(Module(), clock.Reader());
      site.BeginCall();
      site.WritePlain("Zovo-Version", "1.0.0.2");
      if (appendOnly && !SetAppendOnly(DayLog(kDay), true)) return std::string("skip: ") + std::strerror(errno);
      if (!SetSoftSizeLimit(static_cast<rlim_t>(fs::file_size(DayLog(kDay))) + 10)) return std::string("no limit");
      site.WritePlain("Free-In", std::string(100, 'i').c_str());
      SetSoftSizeLimit(RLIM_INFINITY);
      site.WritePlain("Free-Out", "over");
      site.EndCall();
      return ThreadAndFile(DayLog(kDay));
    });
    EXPECT_TRUE(ExitedCleanly(child.status)) << DescribeStatus(child.status);
    return SplitThreadAndFile(child.told);
  }
};

TEST_F(LogPosixTest, LineCutShortIsCutBackOffTheFile) {
  const ChildFile child = CallWithALineCutShort(false);
  EXPECT_EQ(child.file, Line(child.thread, "Zovo-Version", "1.0.0.2") + Line(child.thread, "Free-Out", "over"));
}

// An append-only file cannot be cut: the cut line stays, and the next line starts on its own.
TEST_F(LogPosixTest, LineCutShortWhereTheFileCannotBeCutIsEndedByTheNextLine) {
  if (geteuid() != 0) GTEST_SKIP() << "setting the append-only attribute needs root";
  const ChildFile child = CallWithALineCutShort(true);
  if (child.file.compare(0, 6, "skip: ") == 0) GTEST_SKIP() << "no append-only attribute: " << child.file.substr(6);
  EXPECT_EQ(child.file, Line(child.thread, "Zovo-Version", "1.0.0.2") + kDay + "\r\n" +
                            Line(child.thread, "Free-Out", "over"));
}

// The limit is read at the start of each call. A line that would pass it is not written, and
// SIGXFSZ, left at its default action, is never raised; a line that ends at the limit is
// written.
TEST_F(LogPosixTest, LineThatWouldPassTheFileSizeLimitIsNotWritten) {
  // Lines of the same length under any thread.
  const size_t first = Line("00000000", "Zovo-Version", "1.0.0.2").size();
  const size_t second = Line("00000000", "Free-In", "In").size();
  struct Case {
    const char* name;
    size_t room;  // bytes the limit leaves after the first line
    bool secondWritten;
  } const kCases[] = {
      {"ends at the limit", second, true},
      {"one byte past it", second - 1, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    fs::remove(DayLog(kDay), ignored);
    const ChildResult child = RunInChild([&] {
      signal(SIGXFSZ, SIG_DFL);
      TestClock clock;
      LogSite site(Module(), clock.Reader());
      if (!SetSoftSizeLimit(static_cast<rlim_t>(first + c.room))) return std::string("no limit");
      site.BeginCall();
      site.WritePlain("Zovo-Version", "1.0.0.2");
      site.WritePlain("Free-In", "In");
      site.EndCall();
      SetSoftSizeLimit(RLIM_INFINITY);
      site.BeginCall();
      site.WritePlain("Free-Out", "over");
      site.EndCall();
      return ThreadAndFile(DayLog(kDay));
    });
    ASSERT_TRUE(ExitedCleanly(child.status)) << DescribeStatus(child.status);
    const ChildFile told = SplitThreadAndFile(child.told);
    EXPECT_EQ(told.file, Line(told.thread, "Zovo-Version", "1.0.0.2") +
                             (c.secondWritten ? Line(told.thread, "Free-In", "In") : "") +
                             Line(told.thread, "Free-Out", "over"));
  }
}

}  // namespace
}  // namespace zvtest
