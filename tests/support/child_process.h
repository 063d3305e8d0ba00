// Running part of a test in a forked child, so that what it does to its process (resource
// limits, signal actions, mounts) ends with it, and a child that hangs is ended by an alarm
// instead of holding up the run. POSIX only.
#pragma once
#if !defined(_WIN32)
#include <functional>
#include <string>

namespace zvtest {

struct ChildResult {
  int status = 0;    // as waitpid gives it
  std::string told;  // what the child's body returned
};

// Runs body in a child that is killed by SIGALRM after `seconds`; the child's exit status is 0
// once its text is sent back.
ChildResult RunInChild(const std::function<std::string()>& body, unsigned seconds = 10);
// "exited 0", "killed by signal 25" and the like, for failure messages.
std::string DescribeStatus(int status);
bool ExitedCleanly(int status);

}  // namespace zvtest
#endif
