#include "support/child_process.h"

#if !defined(_WIN32)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace zvtest {

ChildResult RunInChild(const std::function<std::string()>& body, unsigned seconds) {
  ChildResult result;
  int channel[2];
  if (pipe(channel) != 0) {
    result.status = -1;
    return result;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    alarm(seconds);
    const std::string told = body();
    size_t sent = 0;
    while (sent < told.size()) {
      const ssize_t n = write(channel[1], told.data() + sent, told.size() - sent);
      if (n <= 0) _exit(1);
      sent += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(channel[1]);
  if (child < 0) {
    close(channel[0]);
    result.status = -1;
    return result;
  }
  char buffer[4096];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) result.told.append(buffer, static_cast<size_t>(n));
  close(channel[0]);
  if (waitpid(child, &result.status, 0) != child) result.status = -1;
  return result;
}

bool ExitedCleanly(int status) { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

std::string DescribeStatus(int status) {
  if (status == -1) return "no child";
  if (WIFEXITED(status)) return "exited " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
  return "status " + std::to_string(status);
}

}  // namespace zvtest
#endif
