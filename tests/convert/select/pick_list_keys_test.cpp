/*
 * Checks the pick list's arithmetic on plain numbers, without a screen or a terminal.
 * positionPickListOnEntry settles the position at the start and returns the last row, which then
 * has to be passed to applyPickListKey with every key. That call moves the position in place and
 * tells how much must be redrawn. A position holds the current item and the item on the window's
 * first row, both counted from 1, while window rows count from 0.
 */
#include "convert/select/pick_list_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolvex {
namespace {

// The selection screen's window: 16 rows, so the last row is number 15.
constexpr int kWindowLastRow = 15;

// One key with the position and redraw expected after it. Steps build on each other: a step starts
// where the one before it ended.
struct Step {
  KeyCode key;
  PickListPosition after;
  PickListRedraw redraw;
};

void runSteps(int itemCount, PickListPosition start, const std::vector<Step>& steps) {
  PickListPosition position = start;
  const int lastRow = positionPickListOnEntry(position, itemCount, kWindowLastRow, true);
  // The start must be a position that entry leaves alone, with the item inside the window. {17, 1}
  // of 40 items would become {17, 17}, and the steps would then begin somewhere else.
  ASSERT_EQ(position, start);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i + 1));
    EXPECT_EQ(applyPickListKey(steps[i].key, itemCount, lastRow, position), steps[i].redraw);
    EXPECT_EQ(position.currentIndex, steps[i].after.currentIndex);
    EXPECT_EQ(position.pickListTop, steps[i].after.pickListTop);
  }
}

// Paging moves item and window by 16 and limits them separately. From {17, 17} the sums are 33 and
// 33, but the window stops at 25, where rows 0 to 15 show items 25 to 40. PgUp on item 1 still
// asks for a full redraw.
TEST(PickListKeysTest, FortyItemsPageThroughTheWindow) {
  runSteps(40, {1, 1},
           {
               {key::kPgDn, {17, 17}, PickListRedraw::full},  // items 17-32
               {key::kPgDn, {33, 25}, PickListRedraw::full},  // items 25-40
               {key::kEnd, {40, 25}, PickListRedraw::full},
               {key::kPgUp, {24, 9}, PickListRedraw::full},  // items 9-24
               {key::kHome, {1, 1}, PickListRedraw::full},
               {key::kPgUp, {1, 1}, PickListRedraw::full},
           });
}

// With 40 items, {30, 20} and PgDn give 46 and 36, limited to 40 and 25. {20, 10} and PgUp give 4
// and -6, and the window stops at 1. With 17 items the highest window start is 2.
TEST(PickListKeysTest, PagingFromTheMiddleOfAList) {
  struct Case {
    const char* what;
    int itemCount;
    PickListPosition start;
    KeyCode key;
    PickListPosition after;
  };
  const Case cases[] = {
      {"PgDn past the end: the last item, the window on the last 16",
       40,
       {30, 20},
       key::kPgDn,
       {40, 25}},
      {"PgDn keeps the item's distance but not the window's", 40, {20, 10}, key::kPgDn, {36, 25}},
      {"PgUp moves both by 16", 40, {24, 20}, key::kPgUp, {8, 4}},
      {"PgUp stops the window at item 1 only", 40, {20, 10}, key::kPgUp, {4, 1}},
      {"16 items fill the window: PgDn goes to the last", 16, {1, 1}, key::kPgDn, {16, 1}},
      {"16 items: End keeps the window", 16, {8, 1}, key::kEnd, {16, 1}},
      {"16 items: PgUp from the last", 16, {16, 1}, key::kPgUp, {1, 1}},
      {"17 items: PgDn moves the window by one", 17, {1, 1}, key::kPgDn, {17, 2}},
      {"17 items: End as PgDn", 17, {5, 1}, key::kEnd, {17, 2}},
      {"17 items: PgDn on the moved window", 17, {2, 2}, key::kPgDn, {17, 2}},
      {"17 items: PgUp from the last", 17, {17, 2}, key::kPgUp, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    runSteps(c.itemCount, c.start, {{c.key, c.after, PickListRedraw::full}});
  }
  // Down from the 16th of 17 items scrolls.
  runSteps(17, {16, 1}, {{key::kDown, {17, 2}, PickListRedraw::scrollUp}});
}

TEST(PickListKeysTest, DownAndUpScrollOnlyAtTheWindowsEdges) {
  // The row is the item less the window's first item: {15, 1} is row 14, so one Down reaches row
  // 15 and the next has to scroll. Going back up from there moves just the highlight.
  runSteps(40, {15, 1},
           {
               {key::kDown, {16, 1}, PickListRedraw::highlightOnly},  // onto the last row
               {key::kDown, {17, 2}, PickListRedraw::scrollUp},
               {key::kUp, {16, 2}, PickListRedraw::highlightOnly},
           });
  // From the first row of a window that does not start at item 1.
  runSteps(40, {2, 2},
           {
               {key::kUp, {1, 1}, PickListRedraw::scrollDown},
               {key::kUp, {1, 1}, PickListRedraw::highlightOnly},
           });
  // At the last item Down changes nothing, but the key still counts as handled.
  runSteps(40, {40, 25},
           {
               {key::kDown, {40, 25}, PickListRedraw::highlightOnly},
           });
}

// Item 5 stands on row 4, so the highlight never gets to the returned last row 5, and Down at the
// end of the list does not scroll.
TEST(PickListKeysTest, FewerItemsThanRowsNeverScroll) {
  PickListPosition position;
  const int lastRow = positionPickListOnEntry(position, 5, kWindowLastRow, false);
  EXPECT_EQ(lastRow, 5);  // the item count itself, not the count less one
  const std::vector<Step> steps = {
      {key::kDown, {2, 1}, PickListRedraw::highlightOnly},
      {key::kEnd, {5, 1}, PickListRedraw::full},
      {key::kDown, {5, 1}, PickListRedraw::highlightOnly},
      {key::kHome, {1, 1}, PickListRedraw::full},
      {key::kPgDn, {5, 1}, PickListRedraw::full},
      {key::kPgUp, {1, 1}, PickListRedraw::full},
      {key::kUp, {1, 1}, PickListRedraw::highlightOnly},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(applyPickListKey(step.key, 5, lastRow, position), step.redraw);
    EXPECT_EQ(position, step.after);
  }
}

TEST(PickListKeysTest, SingleItemStaysPut) {
  PickListPosition position;
  const int lastRow = positionPickListOnEntry(position, 1, kWindowLastRow, true);
  for (KeyCode key : {key::kDown, key::kUp, key::kPgDn, key::kPgUp, key::kEnd, key::kHome}) {
    // The redraw result is ignored on purpose, as it differs between these keys; what counts is
    // that the position stays.
    applyPickListKey(key, 1, lastRow, position);
    EXPECT_EQ(position, (PickListPosition{1, 1})) << std::hex << key;
  }
}

// Entry puts an item that lies past the last row on the first row, and does not fill the window as
// paging does: item 17 of 17 gives {17, 17}, where End would give {17, 2}. {35, 20} is row 15 and
// still inside.
TEST(PickListKeysTest, EntryPositioning) {
  struct Case {
    const char* what;
    int itemCount;
    PickListPosition before;
    bool resume;
    PickListPosition after;
  };
  const Case cases[] = {
      {"without resume starts at the top", 40, {30, 20}, false, {1, 1}},
      {"the caller moved past the last row", 40, {17, 1}, true, {17, 17}},
      {"the last item after Space on row 16", 17, {17, 1}, true, {17, 17}},
      {"the item inside the window keeps it", 40, {30, 20}, true, {30, 20}},
      {"the item on the last row keeps it", 40, {35, 20}, true, {35, 20}},
      {"item 1 resets the window", 40, {1, 20}, true, {1, 1}},
      {"an item beyond the list starts again", 40, {41, 25}, true, {1, 1}},
  };
  for (const Case& c : cases) {
    PickListPosition position = c.before;
    positionPickListOnEntry(position, c.itemCount, kWindowLastRow, c.resume);
    EXPECT_EQ(position, c.after) << c.what;
  }
}

TEST(PickListKeysTest, OtherKeysAreTheCallers) {
  for (KeyCode key : {key::kEnter, key::kEsc, key::kSpace, key::kF2, key::kF3, key::kLeft,
                      KeyCode{'a'}, KeyCode{0x01}}) {
    PickListPosition position{7, 3};
    // The position must come back untouched with notHandled, since the caller goes on to act on
    // the current item.
    EXPECT_EQ(applyPickListKey(key, 40, kWindowLastRow, position), PickListRedraw::notHandled);
    EXPECT_EQ(position, (PickListPosition{7, 3}));
  }
}

}  // namespace
}  // namespace tolvex
