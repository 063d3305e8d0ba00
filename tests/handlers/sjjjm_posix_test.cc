// SJJJM against the emulated device where the file system is driven by POSIX calls: symbolic
// links, modes and owners, devices and named pipes, a second user and a file-size limit in a
// child process, a path longer than Windows allows.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "support/file_modes.h"
#include "support/sjjjm_fixture.h"

namespace zvtest {
namespace {

const std::string& FileFailure() {
  static const std::string text = Sjjjm(FailureTail("0100002D", "创建或打开文件失败"));
  return text;
}

struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info;
}

std::string LinkText(const std::string& path) {
  char text[PATH_MAX];
  const ssize_t n = readlink(path.c_str(), text, sizeof text);
  return n < 0 ? std::string() : std::string(text, static_cast<size_t>(n));
}

// What `run` returns, run in a child process so that what it changes of the process (a limit,
// its user) ends with it.
std::string InChild(const std::function<std::string()>& run) {
  const ChildResult child = RunInChild(run);
  EXPECT_TRUE(ExitedCleanly(child.status)) << DescribeStatus(child.status);
  return child.told;
}

// The path has no length limit of its own: the system takes a long path or refuses a name it
// cannot make, which is a failure of the file after the device step.
TEST_F(SjjjmTest, APathIsLimitedOnlyByTheSystem) {
  const std::string folder = dir + "/" + std::string(200, 'd');
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  path = folder + "/" + std::string(100, 'f');
  ASSERT_GT(path.size(), 300u);
  EXPECT_EQ(zv::test::Call(SjjjmRequest(SjjjmFields("hello", path))), Sjjjm(SuccessTail()));
  CheckFile("hello", 16);
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{std::string(100, 'f')});
  std::remove(path.c_str());

  const std::string tooLongName = folder + "/" + std::string(300, 'n');
  emu().ClearJournal();
  EXPECT_EQ(zv::test::Call(SjjjmRequest(SjjjmFields("hello", tooLongName))), FileFailure());
  EXPECT_EQ(Journal(), "ZV_OpenApp\nZV_DataEnDecrypt\nZV_CloseApp\n");
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{}) << "no file left behind";
  rmdir(folder.c_str());
}

// The request's path is a link: it stays one, and the file at the end of its chain gets the
// bytes, keeping its mode, or is made as "wb" makes it. No temporary file is left in any folder.
TEST_F(SjjjmTest, ALinkStaysALinkAndTheFileAtTheEndOfItsChainGetsTheBytes) {
  const ScopedUmask mask(022);
  ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir + "/other").c_str(), 0700), 0);
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // in dir: name, text
    std::string final;                                       // in dir
    bool existed;
  } cases[] = {
      {"to a file beside it", {{"data.bin", "real.bin"}}, "real.bin", true},
      {"to a file in another folder, by its full path", {{"data.bin", dir + "/other/real.bin"}}, "other/real.bin", true},
      {"a chain, each link read from its own folder",
       {{"data.bin", "sub/hop"}, {"sub/hop", "../other/real.bin"}},
       "other/real.bin",
       true},
      {"to nothing yet: the file is made", {{"data.bin", "other/made.bin"}}, "other/made.bin", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string final = dir + "/" + c.final;
    if (c.existed) {
      WriteFile(final, OldContents());
      ASSERT_EQ(chmod(final.c_str(), 0640), 0);
    }
    for (const auto& link : c.links) ASSERT_EQ(symlink(link.second.c_str(), (dir + "/" + link.first).c_str()), 0);

    EXPECT_EQ(zv::test::Call(SjjjmRequest(SjjjmFields("hello", path))), Sjjjm(SuccessTail()));
    for (const auto& link : c.links) {
      EXPECT_TRUE(S_ISLNK(StatOf(dir + "/" + link.first).st_mode)) << link.first;
      EXPECT_EQ(LinkText(dir + "/" + link.first), link.second);
    }
    EXPECT_TRUE(S_ISREG(StatOf(final).st_mode));
    EXPECT_EQ(StatOf(final).st_mode & 07777, c.existed ? 0640u : 0644u);
    CheckImage(ReadFile(final), "hello", 16);
    for (const char* folder : {"", "/sub", "/other"})
      for (const std::string& name : FolderEntries(dir + folder)) EXPECT_NE(name.substr(0, 3), "~zv") << folder;

    std::remove(final.c_str());
    for (const auto& link : c.links) std::remove((dir + "/" + link.first).c_str());
  }
  rmdir((dir + "/sub").c_str());
  rmdir((dir + "/other").c_str());
}

// A chain of links that never ends names no file: "wb" fails on it, and so does the request.
TEST_F(SjjjmTest, ALinkThatLeadsBackToItselfIsAFailure) {
  ASSERT_EQ(symlink("loop.bin", path.c_str()), 0);
  ASSERT_EQ(symlink("data.bin", (dir + "/loop.bin").c_str()), 0);
  EXPECT_EQ(zv::test::Call(SjjjmRequest(SjjjmFields("hello", path))), FileFailure());
  EXPECT_EQ(LinkText(path), "loop.bin");
  EXPECT_EQ(FolderEntries(dir), (std::vector<std::string>{"data.bin", "loop.bin"}));
}

// A file replaced by a new one (another inode) has the old one's mode, owner and group: a 0600
// file is not left readable by everyone.
class SjjjmReplacedFileTest : public SjjjmTest {
 protected:
  // owner: null for the test's own user.
  void ExpectReplacedKeeping(mode_t mode, const passwd* owner) {
    const ScopedUmask mask(022);
    WriteFile(path, OldContents());
    if (owner != nullptr) { ASSERT_EQ(chown(path.c_str(), owner->pw_uid, owner->pw_gid), 0); }
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    const struct stat before = StatOf(path);

    EXPECT_EQ(zv::test::Call(SjjjmRequest(SjjjmFields("hello", path))), Sjjjm(SuccessTail()));
    const struct stat after = StatOf(path);
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced whole";
    EXPECT_EQ(after.st_mode & 07777, mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    CheckFile("hello", 16);
    EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"data.bin"});
    std::remove(path.c_str());
  }
};

TEST_F(SjjjmReplacedFileTest, KeepsItsMode) {
  const struct {
    const char* name;
    mode_t mode;
  } cases[] = {
      {"its owner's alone", 0600},
      {"read by its group", 0640},
      {"run by all", 0755},
      {"set-user-id, which a write without privilege clears", 04750},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectReplacedKeeping(c.mode, nullptr);
  }
}

TEST_F(SjjjmReplacedFileTest, KeepsAnotherUsersOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "needs the user nobody";
  for (const mode_t mode : {0600, 02640}) {
    SCOPED_TRACE(mode);
    ExpectReplacedKeeping(mode, nobody);
  }
}

TEST_F(SjjjmTest, ANewFileGetsTheModeThatWbGivesIt) {
  for (const auto& c : {std::pair<unsigned, mode_t>{022, 0644}, {077, 0600}, {0, 0666}}) {
    SCOPED_TRACE(c.first);
    const ScopedUmask mask(c.first);
    EXPECT_EQ(zv::test::Call(SjjjmRequest(SjjjmFields("hello", path))), Sjjjm(SuccessTail()));
    EXPECT_EQ(StatOf(path).st_mode & 07777, c.second);
    CheckFile("hello", 16);
    std::remove(path.c_str());
  }
}

// A device or a named pipe is written as "wb" writes it, except that nothing waits: a pipe
// without a reader, or one that cannot take the whole file at once, is a failure at once where
// "wb" would hold the host. A folder is no file. Neither pipe nor folder is replaced.
TEST_F(SjjjmTest, DevicesAndPipesAreWrittenInPlaceWithoutWaiting) {
  EXPECT_EQ(zv::test::Call(SjjjmRequest(SjjjmFields("hello", "/dev/null"))), Sjjjm(SuccessTail()));
  EXPECT_TRUE(S_ISCHR(StatOf("/dev/null").st_mode));

  const std::string folder = dir + "/folder", fifo = dir + "/pipe";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(zv::test::Call(SjjjmRequest(SjjjmFields("hello", folder))), FileFailure());
  EXPECT_EQ(zv::test::Call(SjjjmRequest(SjjjmFields("hello", fifo))), FileFailure()) << "no reader";

  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(zv::test::Call(SjjjmRequest(SjjjmFields("hello", fifo))), Sjjjm(SuccessTail()));
  std::string image;
  char buffer[8192];
  for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) image.append(buffer, static_cast<size_t>(n));
  CheckImage(image, "hello", 16);
#if defined(F_SETPIPE_SZ)
  const int capacity = fcntl(reader, F_SETPIPE_SZ, 4096);
  ASSERT_GE(capacity, 4096);
  const std::string tooMuch(static_cast<size_t>(capacity) + 100, 'x');
  EXPECT_EQ(zv::test::Call(SjjjmRequest(SjjjmFields(tooMuch, fifo))), FileFailure()) << "a full pipe";
#endif
  close(reader);

  EXPECT_TRUE(S_ISFIFO(StatOf(fifo).st_mode));
  EXPECT_EQ(FolderEntries(dir), (std::vector<std::string>{"folder", "pipe"}));
  rmdir(folder.c_str());
}

// As a host's user is on a desktop: without privilege. A file is written as "wb" would write
// it: refused where the user may not write it, whatever the folder allows; written in place
// where a new file could not take its place (the folder takes none, or the file has another
// owner); replaced whole only where that changes nothing but its bytes.
TEST_F(SjjjmTest, WithoutPrivilegeAFileIsWrittenAsWbWouldWriteIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "needs the user nobody";
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  ASSERT_EQ(chmod(dir.c_str(), 0711), 0);
  const struct {
    const char* name;
    bool folderIsTheirs, fileIsTheirs;
    mode_t mode;
    bool written, inPlace;
  } cases[] = {
      {"a file it may not write, in a folder it may write", true, false, 0644, false, true},
      {"a file it may write, in a folder it may not write", false, true, 0600, true, true},
      {"another owner's file it may write, in its own folder", true, false, 0666, true, true},
      {"its own file in its own folder", true, true, 0640, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string box = dir + "/box";
    ASSERT_EQ(mkdir(box.c_str(), 0755), 0);
    if (c.folderIsTheirs) { ASSERT_EQ(chown(box.c_str(), uid, gid), 0); }
    path = box + "/data.bin";
    WriteFile(path, OldContents());
    if (c.fileIsTheirs) { ASSERT_EQ(chown(path.c_str(), uid, gid), 0); }
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    const struct stat before = StatOf(path);

    const std::string response = InChild([&] {
      if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) return std::string("not nobody");
      return zv::test::Call(SjjjmRequest(SjjjmFields("hello", path)));
    });
    EXPECT_EQ(response, c.written ? Sjjjm(SuccessTail()) : FileFailure());
    const struct stat after = StatOf(path);
    EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace);
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    if (c.written)
      CheckFile("hello", 16);
    else
      EXPECT_EQ(ReadFile(path), OldContents());
    EXPECT_EQ(FolderEntries(box), std::vector<std::string>{"data.bin"});
    std::remove(path.c_str());
    rmdir(box.c_str());
  }
}

// A file-size limit the image would pass, in a child process so that the limit ends with it:
// the answer is the file's failure, the target keeps its bytes and no part of a file is left,
// and the host lives whether it keeps the default action of SIGXFSZ (ending the process) or
// ignores it. Both ways of writing are refused before they cut anything: a file with one name
// is replaced through a new file, one with two is written in place.
TEST_F(SjjjmTest, AFileSizeLimitLeavesTheTargetAsItWasAndTheHostAlive) {
  struct Case {
    const char* name;
    bool ignoreSignal;
    bool secondName;
  };
  const Case cases[] = {
      {"replaced, signal at its default", false, false},
      {"replaced, signal ignored", true, false},
      {"in place, signal at its default", false, true},
      {"in place, signal ignored", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(path, OldContents());
    const std::string other = dir + "/other.bin";
    if (c.secondName) { ASSERT_EQ(link(path.c_str(), other.c_str()), 0); }
    const std::string text = InChild([&] {
      signal(SIGXFSZ, c.ignoreSignal ? SIG_IGN : SIG_DFL);
      const rlimit limit{40, 40};  // the image of 5 bytes of data has 96
      setrlimit(RLIMIT_FSIZE, &limit);
      emu().ClearJournal();
      const std::string response = zv::test::Call(SjjjmRequest(SjjjmFields("hello", path)));
      return response + "--\n" + Journal();
    });
    EXPECT_EQ(text, FileFailure() + "--\nZV_OpenApp\nZV_DataEnDecrypt\nZV_CloseApp\n");
    EXPECT_EQ(ReadFile(path), OldContents());
    std::vector<std::string> names{"data.bin"};
    if (c.secondName) names.push_back("other.bin");
    EXPECT_EQ(FolderEntries(dir), names);
    std::remove(other.c_str());
  }
}

}  // namespace
}  // namespace zvtest
