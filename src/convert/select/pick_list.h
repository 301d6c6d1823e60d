// The pick list: a window of items with one highlighted item.
#pragma once

#include <functional>

#include "convert/select/pick_list_keys.h"
#include "text/short_string.h"

namespace tolvex {

class Console;

/// The window's rows and columns, each edge included.
struct PickListWindow {
  int topRow, leftColumn, bottomRow, rightColumn;
  int width() const { return rightColumn - leftColumn + 1; }
};

/// The items of a list: how many there are and the text of item k (1 to
/// count), made when the item is drawn.
struct PickListItems {
  int count = 0;
  std::function<ShortString(int)> text;
};

/// Shows the items in the window and moves through them by the keys until
/// Enter or Esc (Esc sets the current item to 0), or, with `resume`, until a
/// key the list does not handle, which the caller finds in the console's
/// last key. `position` is the caller's between calls; with `showOnly` the
/// list is drawn and nothing read.
void runPickList(Console& console, const PickListItems& items, const PickListWindow& window,
                 PickListPosition& position, bool showOnly, bool resume);

}  // namespace tolvex
