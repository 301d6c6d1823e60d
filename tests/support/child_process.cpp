/*
 * Runs test work in other processes and waits for them to end, so that no child is left behind as
 * a zombie.
 */
#include "support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace tolvex::test {

int statusOfChild(const std::function<void()>& step) {
  const pid_t child = ::fork();
  if (child == 0) {
    // The step works on a copy of the parent's memory: the parent sees its effects on files, but
    // not on variables.
    step();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

CommandResult runCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    result.output.append(buffer, got);
  }
  const int status = ::pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace tolvex::test
