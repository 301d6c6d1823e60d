// The pick list's positions and keys, apart from drawing.
//
// A pick list shows items 1 to `itemCount` of a list in a window; item k
// stands on window row k - pickListTop. `lastRowIndex` is the number of the
// window's last row (rows counted from 0), lowered on entry to the item count
// when the list is shorter than the window. These functions move the current
// item and the first row by the list's arithmetic and say what the drawing
// has to do about it; they never touch the screen.
#pragma once

#include "screen/key_code.h"

namespace tolvex {

/// The current item and the item shown on the window's first row, both
/// 1-based.
struct PickListPosition {
  int currentIndex = 1;
  int pickListTop = 1;
  friend bool operator==(const PickListPosition&, const PickListPosition&) = default;
};

/// What the drawing does after a key.
enum class PickListRedraw {
  /// The key is not one of the list's: the caller's to act on.
  notHandled,
  /// Only the highlight moves (or stays) within the window.
  highlightOnly,
  /// The window's contents move up one row (a new item at the bottom).
  scrollUp,
  /// The window's contents move down one row (a new item at the top).
  scrollDown,
  /// The whole window is drawn again.
  full,
};

/// Positions the list on entry: a fresh start at item 1 without `resume`;
/// with it the caller's item is kept (an item beyond the list starts again at
/// 1) and the window only moves when the item lies below it, to show it on
/// the first row. Returns lastRowIndex as the keys use it.
int positionPickListOnEntry(PickListPosition& position, int itemCount, int lastRowIndex,
                            bool resume);

/// Moves the position for Up, Down, PgUp, PgDn, Home and End; every other
/// key (Enter and Esc included), and every key on an empty list, leaves it and
/// gives `notHandled`.
PickListRedraw applyPickListKey(KeyCode key, int itemCount, int lastRowIndex,
                                PickListPosition& position);

}  // namespace tolvex
