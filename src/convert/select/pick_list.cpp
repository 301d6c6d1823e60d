// The pick list: a window of items with one highlighted item.
//
// The control is re-entered by its caller for every key it does not handle,
// so each call starts with a full redraw and keeps only the position (the
// current item and the window's first) between calls. Within a call, moving by one item
// rewrites two rows (the old one plain, the new one highlighted) and scrolls
// the window when the item leaves it; only the paging keys redraw it whole.
// Items come from files: they are written as glyphs, one cell per byte.
#include "convert/select/pick_list.h"

#include "screen/console.h"

namespace tolvex {
namespace {

class PickListDrawing {
 public:
  PickListDrawing(Console& console, const PickListItems& items, const PickListWindow& window)
      : console_(console), items_(items), window_(window), itemCount_(items.count) {}

  void drawWindow(int pickListTop, int lastRowIndex) {
    console_.clearRegion(window_.topRow, window_.leftColumn, window_.bottomRow,
                         window_.rightColumn);
    for (int i = 0; i <= lastRowIndex && pickListTop + i <= itemCount_; ++i) {
      drawItem(pickListTop + i, window_.topRow + i);
    }
  }

  void drawHighlight(const PickListPosition& position) {
    console_.swapColours();
    drawCurrentItem(position);
    console_.swapColours();
  }

  void drawCurrentItem(const PickListPosition& position) {
    drawItem(position.currentIndex, window_.topRow + position.currentIndex - position.pickListTop);
  }

  void scroll(ScrollDirection direction) {
    console_.scrollRegion(window_.topRow, window_.leftColumn, window_.bottomRow,
                          window_.rightColumn, direction);
  }

 private:
  void drawItem(int item, int row) {
    // An empty list has no current item to draw.
    if (item < 1 || item > itemCount_) return;
    console_.moveCursor(row, window_.leftColumn);
    console_.writeGlyphs(window_.width(), items_.text(item));
  }

  Console& console_;
  const PickListItems& items_;
  PickListWindow window_;
  int itemCount_;
};

}  // namespace

void runPickList(Console& console, const PickListItems& items, const PickListWindow& window,
                 PickListPosition& position, bool showOnly, bool resume) {
  const int itemCount = items.count;
  PickListDrawing drawing(console, items, window);
  const int lastRowIndex =
      positionPickListOnEntry(position, itemCount, window.bottomRow - window.topRow, resume);

  bool fullRedraw = true;
  for (;;) {
    if (fullRedraw) drawing.drawWindow(position.pickListTop, lastRowIndex);
    drawing.drawHighlight(position);
    if (showOnly) return;

    const KeyCode key = console.waitKey();
    if (key == key::kEsc) {
      position.currentIndex = 0;
      return;
    }
    if (key == key::kEnter) return;

    drawing.drawCurrentItem(position);
    const PickListRedraw redraw = applyPickListKey(key, itemCount, lastRowIndex, position);
    fullRedraw = redraw == PickListRedraw::full;
    if (redraw == PickListRedraw::scrollUp) drawing.scroll(ScrollDirection::up);
    if (redraw == PickListRedraw::scrollDown) drawing.scroll(ScrollDirection::down);
    if (redraw == PickListRedraw::notHandled && resume) return;
  }
}

}  // namespace tolvex
