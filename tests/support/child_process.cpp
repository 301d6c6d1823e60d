/*
 * Forks, runs the step in the child and returns the raw waitpid status, not decoded.
 */
#include "support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

namespace tolvex::test {

int statusOfChild(const std::function<void()>& step) {
  const pid_t child = ::fork();
  if (child == 0) {
    step();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

}  // namespace tolvex::test
