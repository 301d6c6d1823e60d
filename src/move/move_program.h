// tolvex-move: carries out the converter lines of RIDARUZU.BAT natively.
//
// The run reads its command line, every line of the batch file (or the one
// line given by hand), the Hudson base and the record of what is done
// before it writes anything, then moves line after line, printing one line
// of output for each and a summary. Everything a run needs from the host
// comes in through `MoveRun`, so a test runs the whole program in its own
// process.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "dos/environment.h"
#include "formats/jam/jam_base_files.h"
#include "move/terminal_lines.h"
#include "text/code_page.h"

namespace tolvex {

class HostFileSystem;

/// The exit codes of tolvex-move.
namespace move_exit {
/// Every line is done and no message was left out for damage.
inline constexpr int kDone = 0;
/// Every line is done, but damaged messages were left out.
inline constexpr int kDamageLeftOut = 1;
/// The command line cannot be used.
inline constexpr int kUsage = 2;
/// The batch file cannot be read, or one of its lines: nothing was written.
inline constexpr int kBatchUnreadable = 3;
/// The Hudson base cannot be read (or SETUP.GE cannot name it, or an
/// AREAFILE.GE beside it cannot be opened, or the BBS's user file or
/// LASTREAD.BBS is there but cannot be read): nothing was moved.
inline constexpr int kHudsonUnusable = 4;
/// A JAM base was refused, locked or could not be written: that line is as
/// it was, the lines before it are done.
inline constexpr int kJamBaseFailed = 5;
/// The record of what is done cannot be read or written, is no regular file
/// of the user's own with one name, or another run holds it.
inline constexpr int kRecordFailed = 6;
/// With --verify: a line the record shows done does not verify (its base
/// does not hold what was moved, or cannot be read as it must).
inline constexpr int kNotVerified = 7;
/// With --verify: every line the record shows done verifies, but some lines
/// are not done.
inline constexpr int kNotAllDone = 8;
/// Every line is done and no message was left out, but users' last-read
/// pointers were: the user file's layout could not be told, a named user
/// file had no LASTREAD.BBS beside the Hudson base, or a base held messages
/// before its line (or its .JLR ends in a record cut short).
inline constexpr int kLastReadsLeftOut = 9;
}  // namespace move_exit

/// What one run of the program is given by its host.
struct MoveRun {
  HostFileSystem& host;
  Environment environment;
  HostEncoding encoding;
  std::ostream& out;
  std::ostream& err;
  /// The width of the terminal standard output goes to, 0 for none; the
  /// same for standard error, where a progress bar is shown on a terminal.
  TerminalColumns outColumns;
  TerminalColumns errColumns;
  /// The time of the move, as a JAM date.
  std::uint32_t now = 0;
  LockWait lockWait;
  /// The signal that asks the run to end (SIGINT, SIGTERM, SIGHUP ...), when
  /// one has arrived, else 0; asked before each line and each message is
  /// moved. The run then puts the line back as it was and ends with
  /// 128 + the signal.
  std::function<int()> endingSignal;
  /// The local time now, as a JAM date: when each entry of the record of
  /// what is done is written.
  std::function<std::uint32_t()> clock;
};

/// Runs tolvex-move on its arguments (host text); the exit code.
int runMove(const std::vector<std::string>& arguments, MoveRun& run);

/// Runs tolvex-move on the host: the locale, the process's environment, the
/// real file system, standard output and error, the clock.
int runMoveFromHost(int argc, char** argv);

}  // namespace tolvex
