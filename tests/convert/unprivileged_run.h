// Runs a conversion as an unprivileged user, so file permissions count.
//
// Root ignores permissions, so a test running as root hands the test's files
// to the user 65534 and runs the program as that user: in a child process
// that reports its exit code and standard error through a pipe, or as
// build/tolvex on a pseudo-terminal through setpriv. A test that does not run
// as root runs the program as itself.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "convert/conversion_fixture.h"
#include "support/built_programs.h"
#include "support/pty_harness.h"

namespace tolvex::test {

inline constexpr uid_t kUnprivilegedUser = 65534;

/// Hands every entry of the world (links themselves, not what they point to)
/// to user 65534 when the test runs as root; false when that cannot be done.
inline bool giveToUnprivilegedUser(const ConversionWorld& conversion) {
  if (::geteuid() != 0) return true;
  namespace fs = std::filesystem;
  const std::string root = conversion.world.root.path();
  if (::chown(root.c_str(), kUnprivilegedUser, kUnprivilegedUser) != 0) return false;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
    if (::lchown(entry.path().c_str(), kUnprivilegedUser, kUnprivilegedUser) != 0) return false;
  }
  return !error;
}

/// build/tolvex on a pseudo-terminal in a conversion world, started in its
/// current directory: as user 65534 through setpriv when `unprivileged` and
/// the test runs as root (give the world's files to that user first), else
/// as the test's own user.
inline PtyOptions realRunOptions(const ConversionWorld& conversion, bool unprivileged = true) {
  PtyOptions options;
  const std::string program = builtProgram("tolvex");
  if (unprivileged && ::geteuid() == 0) {
    options.program = "/usr/bin/setpriv";
    options.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", program};
  } else {
    options.program = program;
  }
  options.arguments.push_back(conversion.jamDirectory);
  options.workingDirectory = conversion.world.currentDirectoryPath;
  options.environment = {"TOLVEX_DRIVE_C=" + conversion.world.root.path()};
  return options;
}

/// The tag marks (code page 437's check mark) on a run's terminal.
inline int tagMarks(const PtyHarness& terminal) {
  const std::string screen = terminal.screenText();
  const std::string mark = "\u221A";
  int count = 0;
  for (std::size_t at = screen.find(mark); at != std::string::npos;
       at = screen.find(mark, at + 1)) {
    ++count;
  }
  return count;
}

/// Whether build/tolvex can be run as user 65534 here (always, when the test
/// does not run as root).
inline bool unprivilegedRunsPossible() {
  return ::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) == 0;
}

struct UnprivilegedResult {
  int exitCode = 0;
  std::string standardError;
};

/// The conversion's run with keys as user 65534 (or as the current user when
/// that is not root); nothing when no unprivileged user can be had.
/// `afterHandover` runs once the files are the user's, before the run.
inline std::optional<UnprivilegedResult> runUnprivileged(
    ConversionWorld& conversion, std::initializer_list<KeyCode> keys,
    const std::function<void()>& afterHandover = {}) {
  if (geteuid() != 0) {
    if (afterHandover) afterHandover();
    const int code = conversion.run(keys);
    return UnprivilegedResult{code, conversion.world.standardError.text()};
  }
  const std::string root = conversion.world.root.path();
  if (!giveToUnprivilegedUser(conversion)) return std::nullopt;
  if (afterHandover) afterHandover();
  int report[2];
  if (::pipe(report) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    ::close(report[0]);
    // Exit code 255 from the child tells that it could not become the user.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedUser) != 0 ||
        ::setuid(kUnprivilegedUser) != 0 || ::access(root.c_str(), R_OK | W_OK | X_OK) != 0) {
      ::_exit(255);
    }
    const int code = conversion.run(keys);
    const std::string& text = conversion.world.standardError.text();
    if (::write(report[1], text.data(), text.size()) < 0) ::_exit(255);
    ::_exit(code);
  }
  ::close(report[1]);
  UnprivilegedResult result;
  char buffer[512];
  for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;) {
    result.standardError.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(report[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255) {
    return std::nullopt;
  }
  result.exitCode = WEXITSTATUS(status);
  return result;
}

}  // namespace tolvex::test
