// What tolvex-move says: its opening lines, one result line per converter
// line, the summary on standard output; warnings and failures, and the
// progress bar, on standard error.
//
// Each stream keeps one whole line per line when it is redirected, for logs
// and grep; on a terminal the lines are broken to its width (see
// terminal_lines.h). A quiet run says only its warnings, its failures and
// its summary. DOS text goes out as the program writes its own texts:
// outside a UTF-8 locale as ASCII stand-ins.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "formats/batch/converter_line.h"
#include "move/line_move.h"
#include "move/line_verify.h"
#include "move/progress_bar.h"
#include "move/terminal_lines.h"
#include "text/code_page.h"

namespace tolvex {

/// The name the program gives itself in what it says.
inline constexpr char kMoveProgramName[] = "tolvex-move";

/// What the lines of a run came to.
struct MoveTotals {
  std::uint32_t lines = 0;
  std::uint32_t moved = 0;
  std::uint32_t deleted = 0;
  std::uint32_t damaged = 0;
  /// Lines the record showed done before the run.
  std::uint32_t linesBefore = 0;
  /// The run carries the users' last-read pointers.
  bool lastReads = false;
  std::uint32_t lastReadsCarried = 0;
  std::uint32_t lastReadsLeftOut = 0;
};

/// What the checks of a run's lines came to.
struct VerifyTotals {
  std::uint32_t lines = 0;
  std::uint32_t verified = 0;
  /// Lines whose base does not hold what was moved, or cannot be checked.
  std::uint32_t failed = 0;
  std::uint32_t notDone = 0;
  std::uint32_t messages = 0;
};

/// Standard output and standard error, each with the width of the terminal
/// it goes to.
struct MoveStreams {
  std::ostream& out;
  TerminalColumns outColumns;
  std::ostream& err;
  TerminalColumns errColumns;
};

class MoveOutput {
 public:
  MoveOutput(const MoveStreams& streams, const HostEncoding& encoding, bool quiet);

  /// DOS text as the program writes its own.
  std::string shown(const ShortString& dosText) const;

  /// A line of the run's opening, not said by a quiet run.
  void say(const std::string& text);
  /// What a line did: its result line, and a warning for each note and each
  /// message left out.
  void lineReport(const MoveLine& line, const LineReport& report);
  /// The run's last line, said by a quiet run too.
  void summary(const MoveTotals& totals, bool dryRun);
  /// What the check of a line found: its result line, with the first few
  /// differences, and a warning for each difference.
  void lineCheck(const MoveLine& line, const LineCheck& check);
  /// The last line of a run that checks, said by a quiet run too.
  void verifySummary(const VerifyTotals& totals);
  /// A warning or failure on standard error, the program's name before it;
  /// the bar is erased first.
  void tell(const std::string& text);

  /// The bar of a line, `done` of `total` messages written.
  void progress(const MoveLine& line, std::uint32_t done, std::uint32_t total);
  /// Says that a line waits for its base's lock, up to a limit ("10 s"):
  /// one warning, and the bar tells it.
  void lockWaited(const MoveLine& line, const std::string& limit);
  void clearBar() { bar_.clear(); }

 private:
  BarLabel labelOf(const MoveLine& line) const;
  /// A line's result line: its label, then the pieces of its result.
  void writeResult(const MoveLine& line, std::vector<std::string> result);

  const HostEncoding& encoding_;
  bool quiet_;
  LineWriter out_;
  LineWriter err_;
  ProgressBar bar_;
};

}  // namespace tolvex
