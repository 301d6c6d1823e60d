// ScreenBuffer: the 80x25 PC text screen as cells.
//
// Rows 0 to 24, columns 0 to 79; each cell holds a code page 437 character
// and a PC attribute byte (high nibble background, low nibble foreground).
// The buffer also holds the cursor's place and shape. It is the model the
// program draws on; a `Terminal` shows it.
#pragma once

#include <array>
#include <string>

#include "screen/colours.h"

namespace tolvex {

struct Cell {
  unsigned char character = ' ';
  unsigned char attribute = colourOf(ColourRole::plain);
  friend bool operator==(const Cell&, const Cell&) = default;
};

/// The cursor's shape: the shape the terminal had at start, the program's
/// underline, the block that shows the line input's Insert state, or none.
enum class CursorShape { startup, underline, block, hidden };

struct ScreenBuffer {
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  std::array<Cell, kRows * kColumns> cells{};
  int cursorRow = 0;
  int cursorColumn = 0;
  CursorShape cursorShape = CursorShape::startup;

  Cell& at(int row, int column) { return cells[row * kColumns + column]; }
  const Cell& at(int row, int column) const { return cells[row * kColumns + column]; }

  /// The characters of a row, code page 437, all 80 of them.
  std::string rowText(int row) const;
  /// The attributes of a row, one byte per cell.
  std::string rowAttributes(int row) const;
};

}  // namespace tolvex
