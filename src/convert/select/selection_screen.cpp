// The selection screen: the framed list of Hudson areas and its keys.
//
// The pick list handles the moving keys and hands every other key back; the
// screen acts on Space (tag the current area and go to the next), F2 (invert
// every tag) and F3 (the JAM base path prompt) and calls the list again,
// until Enter or Esc. A tag change rebuilds `areaDisplayList` as a new list
// in which only column 1 of the changed lines differs.
#include "convert/area_entries.h"
#include "convert/program.h"

namespace tolvex {
namespace {

constexpr int kWindowTop = 5;
constexpr int kWindowLeft = 8;
constexpr int kWindowBottom = 20;
constexpr int kWindowRight = 72;

constexpr char kHeading[] = "Pick HUDSON area's to convert to JAM format";
constexpr char kCountText[] = " HMB area's found";
constexpr char kKeyHelp[] =
    "<Space>-Tag/Untag area, <F2>-All, <F3>-Jam path, <Ent>-Go, <Esc>-Abort";

/// A new list of the lines with the tag of the current line, or of every
/// line, inverted; all other characters stay as they are.
ListHandle withToggledTags(StringLists& lists, ListHandle lines, int currentLine, bool everyLine) {
  const ListHandle toggled = lists.listCreate();
  const unsigned count = lists.listCount(lines);
  for (unsigned i = 1; i <= count; ++i) {
    const ShortString line = lists.listGet(lines, i);
    const bool toggles = everyLine || static_cast<int>(i) == currentLine;
    lists.listAppend(toggled, toggles ? withTagInverted(line) : line);
  }
  return toggled;
}

}  // namespace

void Program::runSelectionScreen() {
  console.hideCursor();
  console.clearScreen();

  TextServices& text = services.text;
  StringLists& lists = services.lists;
  const int count = static_cast<int>(lists.listCount(vars.areaDisplayList));

  sayCentred(
      0, text.concatenate(
             text.concatenate("GEcho hudson messagebase to JAM converter  Version ", kVersionText),
             " by ZQ"));
  console.drawFrame(1, 0, 1, 79, FrameStyle::single);
  sayCentred(3, kHeading);
  console.drawFrame(4, 7, 21, 73, FrameStyle::single);
  console.moveCursor(22, 7);
  console.writeNumber(4, count);
  console.writeBlank();
  console.writeText(kCountText);
  console.drawFrame(23, 0, 23, 79, FrameStyle::single);
  sayCentred(24, kKeyHelp);

  // Keys typed before the screen showed were typed blind: Space and Enter
  // there would tag and convert areas the operator never saw.
  console.dropKeysTypedBeforeNextShow();
  vars.currentAreaIndex = 1;
  for (;;) {
    runPickList(vars.areaDisplayList, kWindowTop, kWindowLeft, kWindowBottom, kWindowRight,
                vars.currentAreaIndex, false, true);
    const KeyCode key = console.lastKey;
    if (key == key::kEsc || key == key::kEnter) break;

    if (key == key::kSpace || key == key::kF2) {
      const ListHandle tagged =
          withToggledTags(lists, vars.areaDisplayList, vars.currentAreaIndex, key == key::kF2);
      lists.listRelease(vars.areaDisplayList);
      vars.areaDisplayList = tagged;
      if (key == key::kSpace && ++vars.currentAreaIndex > count) vars.currentAreaIndex = 1;
    }
    if (key == key::kF3) promptJamBasePath();
  }
  console.showCursor();
}

}  // namespace tolvex
