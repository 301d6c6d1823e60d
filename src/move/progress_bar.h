// The progress bar tolvex-move shows on standard error while a board is
// moved, when standard error is a terminal: one row, redrawn in place
// whenever what it shows changes, and erased when the board is done, so
// that the lines of output stay as they are.
//
// The row is sized from the terminal's width, asked at every draw, so that
// it follows a resize and never reaches the last column (where it would
// wrap and leave a stale row behind at the next redraw): the bar takes what
// the label leaves, up to its full width; when the label would leave too
// little, the label's path is shortened keeping its end, the base name.
// While the board waits for its base's lock the row says so instead.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "move/terminal_lines.h"

namespace tolvex {

/// What the bar is about: a head ("Board 10 -> ") and the path after it,
/// the part that may be shortened.
struct BarLabel {
  std::string head;
  std::string path;
};

/// The row of a bar with `done` of `total` messages written, for a terminal
/// `columns` wide.
std::string progressRow(const BarLabel& label, std::uint32_t done, std::uint32_t total,
                        unsigned columns, bool utf8);
/// The row that tells a board waits for its base's lock, up to a limit
/// ("10 s").
std::string waitingRow(const BarLabel& label, const std::string& limit, unsigned columns,
                       bool utf8);

class ProgressBar {
 public:
  static constexpr unsigned kFullWidth = 40;
  static constexpr unsigned kLeastWidth = 10;

  /// A bar on a stream going to a terminal of `columns`; shown only when
  /// `shown` and the stream goes to a terminal.
  ProgressBar(std::ostream& stream, TerminalColumns columns, bool utf8, bool shown)
      : stream_(stream), columns_(std::move(columns)), utf8_(utf8), shown_(shown) {}

  /// Shows that `done` of `total` messages are written.
  void show(const BarLabel& label, std::uint32_t done, std::uint32_t total);
  /// Shows that the board waits for its base's lock, up to a limit.
  void showWaiting(const BarLabel& label, const std::string& limit);
  /// Erases the bar when it is shown.
  void clear();

 private:
  unsigned columns() const { return columns_ ? columns_() : 0; }
  void draw(const std::string& row);

  std::ostream& stream_;
  TerminalColumns columns_;
  bool utf8_;
  bool shown_;
  /// The row on the terminal, empty when none is.
  std::string drawn_;
};

}  // namespace tolvex
