// The progress bar tolvex-move shows on standard error while a board is
// moved, when standard error is a terminal: one line, redrawn in place
// whenever the bar or its percentage changes, and erased when the board is
// done, so that the lines of output stay as they are.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace tolvex {

class ProgressBar {
 public:
  static constexpr unsigned kWidth = 40;

  ProgressBar(std::ostream& stream, bool shown) : stream_(stream), shown_(shown) {}

  /// Shows that `done` of `total` messages are written, under a label.
  void show(const std::string& label, std::uint32_t done, std::uint32_t total);
  /// Erases the bar when it is shown.
  void clear();

 private:
  std::ostream& stream_;
  bool shown_;
  bool drawn_ = false;
  unsigned lastFilled_ = 0;
  unsigned lastPercent_ = 0;
  std::size_t lastLength_ = 0;
};

}  // namespace tolvex
