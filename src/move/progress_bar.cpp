#include "move/progress_bar.h"

#include <algorithm>

namespace tolvex {

namespace {

// The columns a row may take: all but the last.
std::size_t roomOf(unsigned columns) {
  return columns > 1 ? columns - 1 : 0;
}

// The label and what follows it in a row of `room` columns: the label's path
// shortened keeping its end when the whole is wider, and the whole cut
// keeping its end when even a path of a few characters leaves it wider.
std::string fitted(const BarLabel& label, const std::string& tail, std::size_t room, bool utf8) {
  constexpr std::size_t kLeastPath = 8;
  const std::string whole = label.head + label.path + tail;
  if (columnsOf(whole, utf8) <= room) return whole;
  const std::size_t around = columnsOf(label.head, utf8) + columnsOf(tail, utf8);
  if (around + kLeastPath <= room) {
    return label.head + keepingEnd(label.path, room - around, utf8) + tail;
  }
  return keepingEnd(whole, room, utf8);
}

}  // namespace

std::string progressRow(const BarLabel& label, std::uint32_t done, std::uint32_t total,
                        unsigned columns, bool utf8) {
  const std::size_t room = roomOf(columns);
  const auto percent = static_cast<unsigned>(total == 0 ? 100 : std::uint64_t{done} * 100 / total);
  // " [", "] " and room for "100%".
  constexpr std::size_t kAroundBar = 8;
  const std::size_t labelColumns = columnsOf(label.head + label.path, utf8);
  const std::size_t width = std::clamp<std::size_t>(
      room > labelColumns + kAroundBar ? room - labelColumns - kAroundBar : 0,
      ProgressBar::kLeastWidth, ProgressBar::kFullWidth);
  const auto filled =
      static_cast<std::size_t>(total == 0 ? width : std::uint64_t{done} * width / total);
  const std::string tail = " [" + std::string(filled, '#') + std::string(width - filled, '.') +
                           "] " + std::to_string(percent) + "%";
  return fitted(label, tail, room, utf8);
}

std::string waitingRow(const BarLabel& label, const std::string& limit, unsigned columns,
                       bool utf8) {
  return fitted(label, ": locked by another program, waiting up to " + limit, roomOf(columns),
                utf8);
}

void ProgressBar::show(const BarLabel& label, std::uint32_t done, std::uint32_t total) {
  if (!shown_ || total == 0) return;
  const unsigned width = columns();
  if (width == 0) return;
  draw(progressRow(label, done, total, width, utf8_));
}

void ProgressBar::showWaiting(const BarLabel& label, const std::string& limit) {
  if (!shown_) return;
  const unsigned width = columns();
  if (width == 0) return;
  draw(waitingRow(label, limit, width, utf8_));
}

// A row shorter than the one before it is followed by blanks over the rest
// of that one, as far as the terminal is wide now: after the terminal
// narrowed, that is up to its last column, which the row drawn before may
// still fill.
void ProgressBar::draw(const std::string& row) {
  if (row == drawn_) return;
  const std::size_t before = std::min<std::size_t>(columnsOf(drawn_, utf8_), columns());
  const std::size_t now = columnsOf(row, utf8_);
  stream_ << '\r' << row << std::string(before > now ? before - now : 0, ' ') << std::flush;
  drawn_ = row;
}

void ProgressBar::clear() {
  if (drawn_.empty()) return;
  const std::size_t blanks = std::min<std::size_t>(columnsOf(drawn_, utf8_), columns());
  stream_ << '\r' << std::string(blanks, ' ') << '\r' << std::flush;
  drawn_.clear();
}

}  // namespace tolvex
