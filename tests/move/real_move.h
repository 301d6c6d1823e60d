// build/tolvex-move itself, started on a pseudo-terminal in a MoveWorld's
// current directory, for the tests of what the real process does.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "move/move_world.h"
#include "support/built_programs.h"
#include "support/pty_harness.h"

namespace tolvex::test {

inline constexpr std::chrono::seconds kProgramTimeout{20};

/// build/tolvex-move on a pseudo-terminal, started in the world's current
/// directory (standard output and error on pipes unless told otherwise).
inline PtyOptions realMove(const MoveWorld& world, std::vector<std::string> arguments = {}) {
  PtyOptions options;
  options.program = builtProgram("tolvex-move");
  options.arguments = std::move(arguments);
  options.workingDirectory = world.at("WORK");
  options.environment = {"TOLVEX_DRIVE_C=" + world.rootPath()};
  return options;
}

struct RealEnd {
  ProgramEnd end;
  std::string out;
  std::string err;
};

inline RealEnd waitForEnd(PtyHarness& terminal) {
  const std::optional<ProgramEnd> end = terminal.waitExit(kProgramTimeout);
  EXPECT_TRUE(end) << "still running (blocked?): " << terminal.standardError();
  return {end.value_or(ProgramEnd{}), terminal.standardOutput(), terminal.standardError()};
}

inline RealEnd runToEnd(const PtyOptions& options) {
  PtyHarness terminal(options);
  return waitForEnd(terminal);
}

/// Waits until a condition that no output of the program announces holds
/// (a file's content, the program stopped): looked at every 20 ms, up to
/// the time-out.
inline bool waitUntil(PtyHarness& terminal, const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(8)) {
  const auto deadline = PtyHarness::Clock::now() + timeout;
  while (!terminal.waitFor(condition, std::chrono::milliseconds(20))) {
    if (PtyHarness::Clock::now() >= deadline) return false;
  }
  return true;
}

}  // namespace tolvex::test
