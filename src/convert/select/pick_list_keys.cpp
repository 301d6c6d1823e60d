// Movement of the pick list's current item and first row.
//
// Down and Up move by one item and scroll the window by one row when the item
// leaves it; the paging keys move the current item and the first row together
// by a window's height and clamp both to the list, which can leave the
// current item anywhere in the window.
#include "convert/select/pick_list_keys.h"

#include <algorithm>

namespace tolvex {
namespace {

PickListRedraw moveDown(int itemCount, int lastRowIndex, PickListPosition& p) {
  if (p.currentIndex != itemCount) ++p.currentIndex;
  if (p.currentIndex - p.pickListTop > lastRowIndex) {
    ++p.pickListTop;
    return PickListRedraw::scrollUp;
  }
  return PickListRedraw::highlightOnly;
}

PickListRedraw moveUp(PickListPosition& p) {
  if (p.currentIndex > 1) --p.currentIndex;
  if (p.currentIndex - p.pickListTop < 0) {
    --p.pickListTop;
    return PickListRedraw::scrollDown;
  }
  return PickListRedraw::highlightOnly;
}

void pageDown(int itemCount, int lastRowIndex, PickListPosition& p) {
  const int page = lastRowIndex + 1;
  p.pickListTop += page;
  p.currentIndex = std::min(p.currentIndex + page, itemCount);
  if (p.pickListTop + lastRowIndex > itemCount) {
    p.pickListTop = std::max(itemCount - lastRowIndex, 1);
  }
}

void pageUp(int lastRowIndex, PickListPosition& p) {
  const int page = lastRowIndex + 1;
  p.currentIndex = std::max(p.currentIndex - page, 1);
  p.pickListTop = std::max(p.pickListTop - page, 1);
}

void moveToEnd(int itemCount, int lastRowIndex, PickListPosition& p) {
  p.currentIndex = itemCount;
  p.pickListTop = std::max(p.currentIndex - lastRowIndex, 1);
}

}  // namespace

int positionPickListOnEntry(PickListPosition& position, int itemCount, int lastRowIndex,
                            bool resume) {
  if (!resume) {
    position = {1, 1};
  } else {
    if (position.currentIndex > itemCount) position.currentIndex = 1;
    if (position.currentIndex == 1) position.pickListTop = 1;
  }
  // Only a current item below the window moves it, onto the first row; the
  // window is never moved to put the item on its last row.
  if (position.currentIndex - position.pickListTop > lastRowIndex) {
    position.pickListTop = position.currentIndex;
  }
  return std::min(lastRowIndex, itemCount);
}

PickListRedraw applyPickListKey(KeyCode key, int itemCount, int lastRowIndex,
                                PickListPosition& position) {
  if (itemCount < 1) return PickListRedraw::notHandled;
  switch (key) {
    case key::kDown:
      return moveDown(itemCount, lastRowIndex, position);
    case key::kUp:
      return moveUp(position);
    case key::kPgDn:
      pageDown(itemCount, lastRowIndex, position);
      return PickListRedraw::full;
    case key::kPgUp:
      pageUp(lastRowIndex, position);
      return PickListRedraw::full;
    case key::kHome:
      position = {1, 1};
      return PickListRedraw::full;
    case key::kEnd:
      moveToEnd(itemCount, lastRowIndex, position);
      return PickListRedraw::full;
    default:
      return PickListRedraw::notHandled;
  }
}

}  // namespace tolvex
