// Running a step in a child process, for tests of what the files show after
// a process ended abruptly, and a shell command, for tests of the programs as
// a sysop runs them.
#pragma once

#include <functional>
#include <string>

namespace tolvex::test {

/// Runs a step in a child process that ends abruptly (_exit) wherever the
/// step makes it; the child's wait status.
int statusOfChild(const std::function<void()>& step);

/// What a shell command wrote to its standard output, and how it ended.
struct CommandResult {
  /// Its exit code; -1 when it did not end by exit().
  int exitCode = -1;
  std::string output;
};

/// Runs a command with /bin/sh and reads its standard output to the end.
CommandResult runCommand(const std::string& command);

}  // namespace tolvex::test
