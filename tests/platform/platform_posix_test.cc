// The operating-system layer across fork(), which only POSIX systems have.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/platform.h"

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

}  // namespace
}  // namespace zv::platform
