// The pick list: a window of a string list with one highlighted item.
//
// The control is re-entered by its caller for every key it does not handle,
// so each call starts with a full redraw and keeps only the window's first
// item (`pickListTop`) between calls. Within a call, moving by one item
// rewrites two rows (the old one plain, the new one highlighted) and scrolls
// the window when the item leaves it; only the paging keys redraw it whole.
// Items come from files: they are written as glyphs, one cell per byte.
#include "convert/program.h"
#include "convert/select/pick_list_keys.h"

namespace tolvex {
namespace {

struct PickListWindow {
  int topRow, leftColumn, bottomRow, rightColumn;
  int width() const { return rightColumn - leftColumn + 1; }
};

class PickListDrawing {
 public:
  PickListDrawing(Console& console, StringLists& lists, ListHandle list,
                  const PickListWindow& window, int itemCount)
      : console_(console), lists_(lists), list_(list), window_(window), itemCount_(itemCount) {}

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
    console_.writeGlyphs(window_.width(), lists_.listGet(list_, static_cast<unsigned>(item)));
  }

  Console& console_;
  StringLists& lists_;
  ListHandle list_;
  PickListWindow window_;
  int itemCount_;
};

}  // namespace

void Program::runPickList(ListHandle list, std::int16_t topRow, std::int16_t leftColumn,
                          std::int16_t bottomRow, std::int16_t rightColumn,
                          std::int16_t& currentIndex, bool showOnly, bool resume) {
  const int itemCount = static_cast<int>(services.lists.listCount(list));
  const PickListWindow window{topRow, leftColumn, bottomRow, rightColumn};
  PickListDrawing drawing(console, services.lists, list, window, itemCount);

  PickListPosition position{currentIndex, vars.pickListTop};
  const int lastRowIndex = positionPickListOnEntry(position, itemCount, bottomRow - topRow, resume);
  // The caller sees every move at once: both variables follow the position.
  auto publish = [&] {
    currentIndex = static_cast<std::int16_t>(position.currentIndex);
    vars.pickListTop = static_cast<std::int16_t>(position.pickListTop);
  };
  publish();

  bool fullRedraw = true;
  for (;;) {
    if (fullRedraw) drawing.drawWindow(position.pickListTop, lastRowIndex);
    drawing.drawHighlight(position);
    if (showOnly) return;

    const KeyCode key = console.waitKey();
    if (key == key::kEsc) {
      currentIndex = 0;
      return;
    }
    if (key == key::kEnter) return;

    drawing.drawCurrentItem(position);
    const PickListRedraw redraw = applyPickListKey(key, itemCount, lastRowIndex, position);
    publish();
    fullRedraw = redraw == PickListRedraw::full;
    if (redraw == PickListRedraw::scrollUp) drawing.scroll(ScrollDirection::up);
    if (redraw == PickListRedraw::scrollDown) drawing.scroll(ScrollDirection::down);
    if (redraw == PickListRedraw::notHandled && resume) return;
  }
}

}  // namespace tolvex
