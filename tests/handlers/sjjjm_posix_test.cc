// SJJJM against the emulated device where the file system is driven by POSIX calls: a file-size
// limit in a child process, a named pipe as the target, a path longer than Windows allows.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/sjjjm_fixture.h"

namespace zvtest {
namespace {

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
  EXPECT_EQ(zv::test::Call(SjjjmRequest(SjjjmFields("hello", tooLongName))),
            Sjjjm(FailureTail("0100002D", "创建或打开文件失败")));
  EXPECT_EQ(Journal(), "ZV_OpenApp\nZV_DataEnDecrypt\nZV_CloseApp\n");
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{}) << "no file left behind";
  rmdir(folder.c_str());
}

// A rename would put a file in the place of a folder or a device: only a plain file is replaced.
TEST_F(SjjjmTest, APathThatNamesNoPlainFileIsAFailure) {
  const std::string folder = dir + "/folder", pipe = dir + "/pipe";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& target : {folder, pipe}) {
    SCOPED_TRACE(target);
    emu().ClearJournal();
    EXPECT_EQ(zv::test::Call(SjjjmRequest(SjjjmFields("hello", target))),
              Sjjjm(FailureTail("0100002D", "创建或打开文件失败")));
    EXPECT_EQ(Journal(), "ZV_OpenApp\nZV_DataEnDecrypt\nZV_CloseApp\n");
  }
  struct stat info;
  ASSERT_EQ(stat(pipe.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(FolderEntries(dir), (std::vector<std::string>{"folder", "pipe"}));
  rmdir(folder.c_str());
}

// A write cut short by a file-size limit, in a child process so that the limit ends with it:
// the answer is the file's failure, the target keeps its bytes and no part of a file is left.
TEST_F(SjjjmTest, AWriteCutShortLeavesTheTargetAsItWas) {
  WriteFile(path, OldContents());
  int answer[2];
  ASSERT_EQ(pipe(answer), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(answer[0]);
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{40, 40};  // the image of 5 bytes of data has 96
    setrlimit(RLIMIT_FSIZE, &limit);
    emu().ClearJournal();
    const std::string response = zv::test::Call(SjjjmRequest(SjjjmFields("hello", path)));
    const std::string text = response + "--\n" + Journal();
    const bool sent = write(answer[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    _exit(sent ? 0 : 1);
  }
  close(answer[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(answer[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(n));
  close(answer[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(text, Sjjjm(FailureTail("0100002D", "创建或打开文件失败")) +
                      "--\nZV_OpenApp\nZV_DataEnDecrypt\nZV_CloseApp\n");
  EXPECT_EQ(ReadFile(path), OldContents());
  EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"data.bin"});
}

}  // namespace
}  // namespace zvtest
