// The console: the screen model, text output by the PC's rules, the screen
// operations, the type-ahead queue and the one-line input.
//
// Coordinates are rows 0 to 24 and columns 0 to 79; rectangles are given as
// top, left, bottom, right with both corners included. The callers pass
// rectangles inside the screen, so they are not checked here.
#include "screen/console.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>

#include "screen/terminal.h"
#include "screen/text_output.h"
#include "text/failure.h"

namespace tolvex {
namespace {

constexpr int kLastRow = ScreenBuffer::kRows - 1;
constexpr int kLastColumn = ScreenBuffer::kColumns - 1;
constexpr unsigned kMaxWidth = 255;
constexpr int kTabStop = 8;

constexpr unsigned char kBell = 0x07;
constexpr unsigned char kTab = 0x09;
constexpr unsigned char kLineFeed = 0x0A;
constexpr unsigned char kCarriageReturn = 0x0D;

// A queued key code takes this marker byte and then its two bytes, low first.
constexpr unsigned char kQueuedKeyMarker = 0x00;
constexpr std::size_t kQueuedKeySize = 3;

struct FramePieces {
  unsigned char topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

constexpr FramePieces kSingleFrame = {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr FramePieces kDoubleFrame = {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};

// The text a width writes: the whole text for -1, else exactly width
// characters (cut, or filled with blanks); other negative widths and widths
// above 255 count as 255.
std::string fittedText(int width, const ShortString& text) {
  if (width == -1) return text.str();
  const unsigned exact = (width < 0 || width > static_cast<int>(kMaxWidth)) ? kMaxWidth : width;
  std::string fitted(text.view().substr(0, exact));
  fitted.resize(exact, ' ');
  return fitted;
}

}  // namespace

Console::Console(Failures& failures, Terminal& terminal, TextOutput& standardOutput)
    : failures_(failures), terminal_(terminal), standardOutput_(standardOutput) {
  typeAhead_.reserve(kTypeAheadSize);
}

void Console::useDirectScreen() {
  // The run shows its screen from here on; a terminal that cannot show it
  // ends the run now, before anything is read.
  terminal_.checkUsable();
  directScreen_ = true;
}

void Console::useStandardOutput() {
  directScreen_ = false;
}

// --- Text output -----------------------------------------------------------

void Console::writeText(int width, const ShortString& text) {
  writeOut(fittedText(width, text));
}

void Console::writeNumber(int width, int value) {
  const std::string digits = std::to_string(value);
  const int fill = std::min(width, static_cast<int>(kMaxWidth)) - static_cast<int>(digits.size());
  writeOut(std::string(std::max(fill, 0), ' ') + digits);
}

void Console::newLine() {
  writeOut("\r\n");
}

void Console::writeBlank() {
  writeOut(" ");
}

void Console::writeGlyphs(int width, const ShortString& text) {
  const std::string glyphs = fittedText(width, text);
  const int room = ScreenBuffer::kColumns - screen_.cursorColumn;
  const int count = std::min(static_cast<int>(glyphs.size()), room);
  for (int i = 0; i < count; ++i) {
    screen_.at(screen_.cursorRow, screen_.cursorColumn + i) =
        Cell{static_cast<unsigned char>(glyphs[i]), currentColour};
  }
  screen_.cursorColumn += count;
  if (screen_.cursorColumn > kLastColumn) {
    screen_.cursorColumn = 0;
    screen_.cursorRow = std::min(screen_.cursorRow + 1, kLastRow);
  }
}

bool Console::standardOutputIsTerminal() const {
  return standardOutput_.isTerminal();
}

void Console::writeOut(std::string_view text) {
  if (directScreen_) {
    for (const char c : text) putDirect(static_cast<unsigned char>(c));
    return;
  }
  standardOutput_.write(text);
  // Only a terminal shows the text where the screen's cursor is, so only then
  // does the cursor follow it.
  if (standardOutput_.isTerminal()) {
    for (const char c : text) followStandardOutput(static_cast<unsigned char>(c));
  }
}

void Console::putDirect(unsigned char c) {
  switch (c) {
    case kBell:
      terminal_.bell();
      break;
    case kCarriageReturn:
      screen_.cursorColumn = 0;
      break;
    case kLineFeed:
      if (screen_.cursorRow == kLastRow) {
        scrollScreenUp();
      } else {
        ++screen_.cursorRow;
      }
      break;
    case kTab:
      do {
        putCell(' ');
      } while (screen_.cursorColumn % kTabStop != 0);
      break;
    default:
      putCell(c);
  }
}

void Console::putCell(unsigned char c) {
  screen_.at(screen_.cursorRow, screen_.cursorColumn) = Cell{c, currentColour};
  if (++screen_.cursorColumn <= kLastColumn) return;
  screen_.cursorColumn = 0;
  if (screen_.cursorRow == kLastRow) {
    scrollScreenUp();
  } else {
    ++screen_.cursorRow;
  }
}

void Console::followStandardOutput(unsigned char c) {
  switch (c) {
    case kBell:
      break;
    case kCarriageReturn:
      screen_.cursorColumn = 0;
      break;
    case kLineFeed:
      screen_.cursorRow = std::min(screen_.cursorRow + 1, kLastRow);
      break;
    case kTab:
      do {
        advanceFollowingCursor();
      } while (screen_.cursorColumn % kTabStop != 0);
      break;
    default:
      advanceFollowingCursor();
  }
}

void Console::advanceFollowingCursor() {
  if (++screen_.cursorColumn <= kLastColumn) return;
  screen_.cursorColumn = 0;
  screen_.cursorRow = std::min(screen_.cursorRow + 1, kLastRow);
}

void Console::scrollScreenUp() {
  scrollRegion(0, 0, kLastRow, kLastColumn, ScrollDirection::up);
}

// --- The screen --------------------------------------------------------------

void Console::clearScreen() {
  clearRegion(0, 0, kLastRow, kLastColumn);
  moveCursor(0, 0);
}

void Console::moveCursor(int row, int column) {
  screen_.cursorRow = row;
  screen_.cursorColumn = column;
}

void Console::showCursor() {
  screen_.cursorShape = CursorShape::underline;
}

void Console::hideCursor() {
  screen_.cursorShape = CursorShape::hidden;
}

void Console::restoreCursorShape() {
  screen_.cursorShape = CursorShape::startup;
}

void Console::drawFrame(int top, int left, int bottom, int right, FrameStyle style) {
  const FramePieces& pieces = style == FrameStyle::single ? kSingleFrame : kDoubleFrame;
  const auto put = [&](int row, int column, unsigned char c) {
    screen_.at(row, column) = Cell{c, currentColour};
  };
  if (top == bottom) {
    for (int column = left; column <= right; ++column) put(top, column, pieces.horizontal);
    return;
  }
  if (left == right) {
    for (int row = top; row <= bottom; ++row) put(row, left, pieces.vertical);
    return;
  }
  for (int column = left + 1; column < right; ++column) {
    put(top, column, pieces.horizontal);
    put(bottom, column, pieces.horizontal);
  }
  for (int row = top + 1; row < bottom; ++row) {
    put(row, left, pieces.vertical);
    put(row, right, pieces.vertical);
  }
  put(top, left, pieces.topLeft);
  put(top, right, pieces.topRight);
  put(bottom, left, pieces.bottomLeft);
  put(bottom, right, pieces.bottomRight);
}

void Console::clearRegion(int top, int left, int bottom, int right) {
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      screen_.at(row, column) = Cell{' ', currentColour};
    }
  }
}

void Console::scrollRegion(int top, int left, int bottom, int right, ScrollDirection direction) {
  const auto copyRow = [&](int from, int to) {
    for (int column = left; column <= right; ++column) {
      screen_.at(to, column) = screen_.at(from, column);
    }
  };
  if (direction == ScrollDirection::up) {
    for (int row = top; row < bottom; ++row) copyRow(row + 1, row);
    clearRegion(bottom, left, bottom, right);
  } else {
    for (int row = bottom; row > top; --row) copyRow(row - 1, row);
    clearRegion(top, left, top, right);
  }
}

void Console::swapColours() {
  std::swap(currentColour, enhancedColour);
}

SavedRegion Console::saveRegion(int top, int left, int bottom, int right) {
  SavedRegion region{top, left, bottom, right, {}};
  try {
    region.cells.reserve(static_cast<std::size_t>(bottom - top + 1) * (right - left + 1));
  } catch (const std::bad_alloc&) {
    failures_.raise(failure::kNotEnoughMemory);
  }
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column)
      region.cells.push_back(screen_.at(row, column));
  }
  return region;
}

void Console::restoreRegion(SavedRegion& region) {
  const std::size_t size =
      static_cast<std::size_t>(region.bottom - region.top + 1) * (region.right - region.left + 1);
  // A copy restored once already holds nothing and restores nothing.
  if (region.cells.size() == size) {
    auto cell = region.cells.begin();
    for (int row = region.top; row <= region.bottom; ++row) {
      for (int column = region.left; column <= region.right; ++column)
        screen_.at(row, column) = *cell++;
    }
  }
  region.cells.clear();
  region.cells.shrink_to_fit();
}

void Console::pushRegion(int top, int left, int bottom, int right) {
  SavedRegion region = saveRegion(top, left, bottom, right);
  try {
    saveStack_.push_back(std::move(region));
  } catch (const std::bad_alloc&) {
    failures_.raise(failure::kNotEnoughMemory);
  }
}

void Console::popRegion() {
  if (saveStack_.empty()) failures_.raise(failure::kUnableToRestoreScreen);
  restoreRegion(saveStack_.back());
  saveStack_.pop_back();
}

// --- The keyboard ------------------------------------------------------------

KeyCode Console::waitKey() {
  // A key from the type-ahead queue does not go through the terminal, which
  // would have shown the screen first.
  if (!typeAhead_.empty()) flush();
  // Pasted text is no key here: a pasted blank or line end must not tag or
  // convert anything.
  for (;;) {
    const KeyPress press = readKeyPress();
    if (!press.pasted) return takeKey(press.code);
  }
}

void Console::stuffText(const ShortString& text) {
  const std::size_t room = kTypeAheadSize - typeAhead_.size();
  const std::string_view queued = text.view().substr(0, room);
  typeAhead_.insert(typeAhead_.end(), queued.begin(), queued.end());
}

void Console::stuffKey(KeyCode code) {
  if (kTypeAheadSize - typeAhead_.size() < kQueuedKeySize) return;
  typeAhead_.push_back(kQueuedKeyMarker);
  typeAhead_.push_back(static_cast<unsigned char>(code & 0xFF));
  typeAhead_.push_back(static_cast<unsigned char>(code >> 8));
}

KeyPress Console::readKeyPress() {
  if (!typeAhead_.empty()) return KeyPress{takeQueuedKey(), false};
  // Dropped just before the screen is sent: a key typed once it shows,
  // however quickly, is used.
  if (std::exchange(dropTypedKeys_, false)) terminal_.dropTypedKeys();
  terminal_.present(screen_);
  return terminal_.readKey(screen_);
}

KeyCode Console::takeKey(KeyCode code) {
  lastKey = code;
  if (code == key::kIns) insertState_ = !insertState_;
  return code;
}

KeyCode Console::takeQueuedKey() {
  const unsigned char first = typeAhead_.front();
  if (first != kQueuedKeyMarker) {
    typeAhead_.erase(typeAhead_.begin());
    return first;
  }
  const KeyCode code = static_cast<KeyCode>(typeAhead_[1] | (typeAhead_[2] << 8));
  typeAhead_.erase(typeAhead_.begin(), typeAhead_.begin() + kQueuedKeySize);
  return code;
}

void Console::flush() {
  terminal_.present(screen_);
}

void Console::giveTerminalBack() {
  terminal_.stop();
}

void Console::holdSignals() {
  terminal_.holdSignals();
}

void Console::releaseSignals() {
  terminal_.releaseSignals();
}

int Console::releaseSignalsTakingEnding() {
  return terminal_.releaseSignalsTakingEnding();
}

}  // namespace tolvex
