/*
 * Draws the fixed frames and texts once, then calls the pick list in a loop and acts on the keys
 * it hands back. The list position lives outside the loop, so each call resumes where the last one
 * stopped. A changed tag or path needs no drawing here, because the list redraws its whole window
 * on every entry.
 */
#include "convert/select/selection_screen.h"

#include <string>

#include "convert/area_line.h"
#include "convert/prompt_line.h"
#include "convert/select/path_prompt.h"
#include "convert/select/pick_list.h"
#include "screen/console.h"
#include "version.h"

namespace tolvex {
namespace {

// The inside of the frame drawn at 4, 7, 21, 73: 16 rows of 65 columns. The two must change
// together.
constexpr PickListWindow kWindow{5, 8, 20, 72};

constexpr char kHeading[] = "Pick HUDSON area's to convert to JAM format";
constexpr char kCountText[] = " HMB area's found";
constexpr char kKeyHelp[] =
    "<Space>-Tag/Untag area, <F2>-All, <F3>-Jam path, <Ent>-Go, <Esc>-Abort";

}  // namespace

SelectionEnd runSelectionScreen(Services& services, Console& console, JamBaseNames& names,
                                std::vector<HudsonArea>& areas) {
  console.hideCursor();
  console.clearScreen();

  const int count = static_cast<int>(areas.size());
  sayCentred(console, 0,
             ShortString(std::string("GEcho hudson messagebase to JAM converter  Version ") +
                         kVersionText + " by ZQ"));
  console.drawFrame(1, 0, 1, 79, FrameStyle::single);
  sayCentred(console, 3, kHeading);
  console.drawFrame(4, 7, 21, 73, FrameStyle::single);
  console.moveCursor(22, 7);
  console.writeNumber(4, count);
  console.writeBlank();
  console.writeText(kCountText);
  console.drawFrame(23, 0, 23, 79, FrameStyle::single);
  sayCentred(console, 24, kKeyHelp);
  // Keys typed before the screen showed were typed blind: Space and Enter
  // there would tag and convert areas the operator never saw.
  console.dropKeysTypedBeforeNextShow();

  // Reads the areas by reference at each draw, while the count is fixed here, so the vector must
  // not change size during the loop.
  const PickListItems lines{
      count, [&areas](int item) { return areaLine(areas[static_cast<std::size_t>(item - 1)]); }};
  SelectionEnd end;
  end.position = PickListPosition{1, 1};
  for (;;) {
    runPickList(console, lines, kWindow, end.position, false, true);
    const KeyCode key = console.lastKey;
    if (key == key::kEsc || key == key::kEnter) {
      end.convert = key == key::kEnter;
      break;
    }

    // The list hands keys back only while its current item is one of the
    // areas.
    int& current = end.position.currentIndex;
    // With no areas the list still returns keys such as Space, with item 1 against a count of 0;
    // this keeps them from indexing the empty vector.
    if (current < 1 || current > count) continue;
    HudsonArea& area = areas[static_cast<std::size_t>(current - 1)];
    if (key == key::kSpace) {
      area.tagged = !area.tagged;
      // Stepping from 16 to 17 with item 1 on top leaves the window, so the next entry puts 17 on
      // the first row.
      if (++current > count) current = 1;
    }
    if (key == key::kF2) {
      for (HudsonArea& each : areas) each.tagged = !each.tagged;
    }
    if (key == key::kF3) promptJamBasePath(services, console, names, area);
  }
  console.showCursor();
  return end;
}

}  // namespace tolvex
