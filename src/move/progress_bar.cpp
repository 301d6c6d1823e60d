/*
 * Draws a one-line bar over itself with carriage returns, remembering the last drawing to skip
 * identical redraws and to know how many cells to blank.
 */
#include "move/progress_bar.h"

namespace tolvex {

void ProgressBar::show(const std::string& label, std::uint32_t done, std::uint32_t total) {
  if (!shown_ || total == 0) return;
  // The 64-bit product cannot overflow; 1 of 3 gives 13 cells and 33%. A `done` above `total`
  // would wrap `kWidth - filled`.
  const auto filled = static_cast<unsigned>(std::uint64_t{done} * kWidth / total);
  const auto percent = static_cast<unsigned>(std::uint64_t{done} * 100 / total);
  if (drawn_ && filled == lastFilled_ && percent == lastPercent_) return;
  const std::string line = label + " [" + std::string(filled, '#') +
                           std::string(kWidth - filled, '.') + "] " + std::to_string(percent) + "%";
  stream_ << '\r' << line << std::flush;
  drawn_ = true;
  lastFilled_ = filled;
  lastPercent_ = percent;
  lastLength_ = line.size();
}

void ProgressBar::clear() {
  if (!drawn_) return;
  stream_ << '\r' << std::string(lastLength_, ' ') << '\r' << std::flush;
  drawn_ = false;
}

}  // namespace tolvex
