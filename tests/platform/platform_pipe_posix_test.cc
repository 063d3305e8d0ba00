// A write in place to a named pipe whose reader goes away between the open and the write: the
// kernel raises SIGPIPE at the writer, and its default action would end the host. The reader is
// closed at that moment by standing in for fstat, which the write calls between the two.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/platform.h"
#include "support/temp_folder.h"

namespace {
int readerToClose = -1;
bool readerClosed = false;
}  // namespace

extern "C" int fstat(int fd, struct stat* info) {
  using Fstat = int (*)(int, struct stat*);
  static const Fstat real = reinterpret_cast<Fstat>(dlsym(RTLD_NEXT, "fstat"));
  if (readerToClose >= 0) {
    close(readerToClose);
    readerToClose = -1;
    readerClosed = true;
  }
  return real(fd, info);
}

namespace zv::platform {
namespace {

enum ChildResult { kRefusedAndAlive = 0, kWritten = 1, kReaderNotClosed = 2, kSignalLost = 3, kSetUpFailed = 4 };

bool SigpipePending() {
  sigset_t pending;
  return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

// In a child with SIGPIPE at its default action: the write to the pipe, whose reader leaves.
// With waitingBefore, a SIGPIPE of the host's own waits blocked beforehand and must still wait.
int WriteToALeavingReader(const std::string& fifo, bool waitingBefore) {
  signal(SIGPIPE, SIG_DFL);
  if (waitingBefore) {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    raise(SIGPIPE);
  }
  readerToClose = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  if (readerToClose < 0) return kSetUpFailed;
  if (WriteFileInPlace(fifo, std::string(100, 'x'))) return kWritten;
  if (!readerClosed) return kReaderNotClosed;
  if (waitingBefore && !SigpipePending()) return kSignalLost;
  return kRefusedAndAlive;
}

TEST(PlatformPipeTest, AReaderThatLeavesIsAFailureAndRaisesNothingAtTheHost) {
  const std::string dir = zvtest::MakeTempFolder("zv_pipe");
  ASSERT_FALSE(dir.empty());
  const std::string fifo = dir + "/pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const bool waitingBefore : {false, true}) {
    SCOPED_TRACE(waitingBefore ? "a SIGPIPE of its own waiting" : "none waiting");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(WriteToALeavingReader(fifo, waitingBefore));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), kRefusedAndAlive);
  }
  unlink(fifo.c_str());
  zvtest::RemoveFolder(dir);
}

}  // namespace
}  // namespace zv::platform
