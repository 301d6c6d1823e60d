// The pick list on the selection screen's window, by its cells and colours.
#include "convert/select/pick_list.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "convert/select/selection_fixture.h"

namespace tolvex::test {
namespace {

// Drives the real list through a scripted terminal and reads the result back from the screen's
// cells. The position outlives a call of pick, so a second call continues where the first one
// ended.
class PickListTest : public ::testing::Test, public SelectionWorld {
 protected:
  /// Runs the list on the selection screen's window with the keys.
  void pick(std::initializer_list<KeyCode> keys, bool resume = true, bool showOnly = false) {
    // The keys are queued before the list runs, so they must end with one that makes it return; a
    // show-only call needs none.
    press(keys);
    // Items count from 1, the vector from 0.
    const PickListItems items{static_cast<int>(areas.size()), [this](int item) {
                                return areaLine(areas[static_cast<std::size_t>(item - 1)]);
                              }};
    // Top row, left column, bottom row and right column, both ends included: rows 5 to 20 are 16
    // rows, columns 8 to 72 are 65 columns.
    runPickList(console(), items, {5, 8, 20, 72}, position, showOnly, resume);
  }

  /// Expects the window to show AREAfirst... on its rows, blank rows after
  /// the last item, and the highlight on the current item's row.
  void expectWindow(int first, int itemCount, int highlightRow) {
    // Expects untagged areas as addAreas makes them. A highlightRow of -1 means that no row is
    // highlighted.
    for (int i = 0; i < kWindowRows; ++i) {
      const int item = first + i;
      EXPECT_EQ(windowRow(i), item <= itemCount ? shownArea(item) : std::string(kWindowWidth, ' '))
          << "window row " << i;
    }
    EXPECT_EQ(highlightedRow(), highlightRow);
  }

  PickListPosition position;
  // An alias into position: setting it changes the item on which the next call resumes.
  int& current = position.currentIndex;
};

TEST_F(PickListTest, FortyItemsPageAsTheWindowsArithmeticSays) {
  addAreas(40);
  struct Step {
    KeyCode key;
    int current, first, highlightRow;
  };
  const Step steps[] = {
      {key::kPgDn, 17, 17, 0}, {key::kPgDn, 33, 25, 8}, {key::kEnd, 40, 25, 15},
      {key::kPgUp, 24, 9, 15}, {key::kHome, 1, 1, 0},
  };
  pick({key::kEnter});
  expectWindow(1, 40, 0);
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "key " << std::hex << step.key);
    // Enter ends the call but keeps the position, so each step goes on from the last. The
    // highlight row is current less first, as in 33 - 25 = 8.
    pick({step.key, key::kEnter});
    EXPECT_EQ(current, step.current);
    EXPECT_EQ(position.pickListTop, step.first);
    expectWindow(step.first, 40, step.highlightRow);
  }
}

TEST_F(PickListTest, DownAndUpScrollTheWindowAtItsEdges) {
  addAreas(40);
  // Fifteen Downs bring item 16 onto row 15; the sixteenth scrolls to item 17 with item 2 on top.
  press(key::kDown, 16);  // the 16th leaves the last row
  pick({key::kEnter});
  EXPECT_EQ(current, 17);
  expectWindow(2, 40, 15);

  // From item 17 on row 15, fifteen Ups reach item 2 on row 0 without scrolling.
  press(key::kUp, 15);
  pick({key::kEnter});
  EXPECT_EQ(current, 2);
  expectWindow(2, 40, 0);

  pick({key::kUp, key::kEnter});  // on the first row, not item 1: scrolls back
  EXPECT_EQ(current, 1);
  expectWindow(1, 40, 0);

  pick({key::kUp, key::kEnter});  // item 1 stays
  EXPECT_EQ(current, 1);
  expectWindow(1, 40, 0);
}

TEST_F(PickListTest, FewerItemsThanRowsFillFromTheTopAndNeverScroll) {
  addAreas(5);
  // Four Downs reach item 5, and the other two must leave it there.
  pick({key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kEnter});
  EXPECT_EQ(current, 5);
  expectWindow(1, 5, 4);
  for (KeyCode k : {key::kPgDn, key::kEnd}) {
    // Home first, so that both keys start from item 1 and not from the end reached before.
    pick({key::kHome, k, key::kEnter});
    EXPECT_EQ(current, 5);
    expectWindow(1, 5, 4);
  }
  pick({key::kPgUp, key::kEnter});
  EXPECT_EQ(current, 1);
  expectWindow(1, 5, 0);
}

TEST_F(PickListTest, ReentryAfterTheCallerMovedPastTheLastRow) {
  addAreas(20);
  current = 16;
  pick({key::kEnter});
  expectWindow(1, 20, 15);
  // Item 17 would be row 16 of the window that starts at item 1. Re-entry starts the window at the
  // item itself, where Down would have scrolled by one.
  current = 17;  // as Space on the last row leaves it
  pick({key::kEnter});
  EXPECT_EQ(position.pickListTop, 17);
  expectWindow(17, 20, 0);  // 17 to 20, then blank rows
}

TEST_F(PickListTest, ReentryBeyondTheListStartsAtItemOne) {
  addAreas(20);
  position.pickListTop = 9;
  current = 21;
  pick({key::kEnter});
  EXPECT_EQ(current, 1);
  expectWindow(1, 20, 0);
}

TEST_F(PickListTest, EscLeavesIndexZeroAndEnterTheHighlightedItem) {
  addAreas(20);
  pick({key::kDown, key::kDown, key::kEsc});
  EXPECT_EQ(current, 0);
  EXPECT_EQ(console().lastKey, key::kEsc);
  // Esc sets the index to 0 without redrawing, so the bar stays on item 3.
  EXPECT_EQ(highlightedRow(), 2);  // drawn as it was

  // Esc left 0 behind, which is no item, so the test chooses one before it resumes.
  current = 1;
  pick({key::kDown, key::kDown, key::kEnter});
  EXPECT_EQ(current, 3);
  EXPECT_EQ(console().lastKey, key::kEnter);
}

TEST_F(PickListTest, ResumeHandsBackEveryOtherKeyUnhighlighted) {
  addAreas(20);
  for (KeyCode k : {key::kSpace, key::kF2, key::kF3, key::kF1, key::kLeft, KeyCode{'a'},
                    KeyCode{0x01}, key::kTab}) {
    SCOPED_TRACE(testing::Message() << "key " << std::hex << k);
    current = 1;
    pick({key::kDown, k});
    EXPECT_EQ(console().lastKey, k);
    EXPECT_EQ(current, 2);
    // The bar is taken off before the key is handed back, unlike with Enter and Esc.
    EXPECT_EQ(highlightedRow(), -1);
    EXPECT_EQ(terminal.keysLeft(), 0u);
  }
}

TEST_F(PickListTest, WithoutResumeTheListStartsAtItemOneAndIgnoresOtherKeys) {
  addAreas(20);
  current = 7;
  // The 7 is dropped and x and F3 are passed over, so Down leads from item 1 to 2. Had F3 ended
  // the list, the last key would not be Enter.
  pick({KeyCode{'x'}, key::kF3, key::kDown, key::kEnter}, false);
  EXPECT_EQ(current, 2);
  EXPECT_EQ(console().lastKey, key::kEnter);
}

TEST_F(PickListTest, AnEmptyListShowsABlankWindow) {
  // Down and End have no item to move to; the list must still read on until Enter.
  pick({key::kDown, key::kEnd, key::kEnter}, false);
  expectWindow(1, 0, -1);
  EXPECT_EQ(console().lastKey, key::kEnter);
  pick({key::kEsc});
  EXPECT_EQ(current, 0);
}

TEST_F(PickListTest, ShowOnlyDrawsWithoutReadingAKey) {
  addAreas(20);
  current = 4;
  pick({}, true, true);
  expectWindow(1, 20, 3);
  // Still 0, as no key has been read; the window and its highlight are drawn all the same.
  EXPECT_EQ(console().lastKey, 0);
}

TEST_F(PickListTest, ItemsAreCutOrFilledToTheWindowAndTheBarSpansIt) {
  // The path has 41 characters, which makes a line of 2 + 30 + 41 = 73, eight more than the window
  // holds.
  const std::string longPath = "C:\\A\\VERY\\LONG\\DIRECTORY\\NAME\\FOR\\AREAS\\X";
  addArea("SHORT", "C:\\J");
  addArea("A.TAG.LONGER.THAN.THIRTY.CHARACTERS", longPath);
  pick({key::kEnter});
  EXPECT_EQ(windowRow(0), shown(displayLine("SHORT", "C:\\J")));
  EXPECT_EQ(windowAttributes(0), std::string(kWindowWidth, '\x70'));
  EXPECT_EQ(windowRow(1),
            displayLine("A.TAG.LONGER.THAN.THIRTY.CHARACTERS", longPath).substr(0, 65));
  EXPECT_EQ(windowAttributes(1), std::string(kWindowWidth, '\x07'));
  // Nothing is written beside the window.
  EXPECT_EQ(row(5).substr(0, 8), std::string(8, ' '));
  // Uncut, the 73 characters from column 8 would run over these columns and past the edge of the
  // screen.
  EXPECT_EQ(row(6).substr(73), std::string(7, ' '));
}

TEST_F(PickListTest, ControlBytesInAnItemAreShownAsGlyphs) {
  // Sent as they are, these bytes would move the cursor, clear the screen and ring the bell. In
  // the window each takes one cell, and the rows above and below stay blank.
  const std::string tag = "\t\r\n\x1B[2J\x07\x08X";
  addArea(tag, "C:\\JAM\\X");
  pick({key::kEnter});
  EXPECT_EQ(windowRow(0), shown(displayLine(tag, "C:\\JAM\\X")));
  EXPECT_EQ(terminal.bells(), 0);
  EXPECT_EQ(row(4), std::string(80, ' '));
  EXPECT_EQ(row(6), std::string(80, ' '));
}

}  // namespace
}  // namespace tolvex::test
