// The selection screen: its layout and its keys, by cells and colours.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "convert/select/selection_fixture.h"

namespace tolvex::test {
namespace {

// Kept apart from the gtest class below, so that a test body can build further screens of its own
// (fresh, aborted, other) beside the one it inherits.
class SelectionScreen : public SelectionWorld {
 public:
  // Adds the keys to those already pressed and then runs the screen, so the last key has to be one
  // that ends it, Enter or Esc. The result is also kept in end, for later expectations on the
  // position.
  SelectionEnd select(std::initializer_list<KeyCode> keys) {
    press(keys);
    return end = runScreen();
  }

  /// The areas with the given ones tagged, as the screen should leave them.
  static std::vector<HudsonArea> withTagged(std::vector<HudsonArea> areas,
                                            std::initializer_list<int> tagged) {
    // Areas are numbered from 1 and the vector from 0, so number 3 tags element 2. A number
    // outside 1 to size is not caught.
    for (int i : tagged) areas[static_cast<std::size_t>(i - 1)].tagged = true;
    return areas;
  }

  std::vector<int> taggedNumbers() const {
    std::vector<int> numbers;
    for (int k = 1; k <= static_cast<int>(areas.size()); ++k) {
      if (tagged(k)) numbers.push_back(k);
    }
    return numbers;
  }

  /// The window row of area k as the screen shows it.
  std::string shownLine(int k) const {
    return shown(areaLine(areas[static_cast<std::size_t>(k - 1)]).str());
  }

  SelectionEnd end;
};

class SelectionScreenTest : public ::testing::Test, public SelectionScreen {};

// resize fills up with blanks but also cuts: a text longer than width loses its end.
std::string padded(const std::string& text, std::size_t width = 80) {
  std::string s = text;
  s.resize(width, ' ');
  return s;
}

TEST_F(SelectionScreenTest, LayoutOfEveryRow) {
  addAreas(7);
  select({key::kEnter});

  const std::string line(80, '\xC4');
  // Columns 0 to 6 are blank, the left border is column 7 and the right one column 73, which
  // leaves the 65 columns 8 to 72 for the window.
  const std::string frameSide = padded(std::string(7, ' ') + '\xB3', 73) + '\xB3';
  EXPECT_EQ(row(0), padded(std::string(8, ' ') +
                           "GEcho hudson messagebase to JAM converter  Version 1.11 \xE1 by ZQ"));
  EXPECT_EQ(row(1), line);
  EXPECT_EQ(row(2), padded(""));
  EXPECT_EQ(row(3), padded(std::string(18, ' ') + "Pick HUDSON area's to convert to JAM format"));
  EXPECT_EQ(row(4), padded(std::string(7, ' ') + '\xDA' + std::string(65, '\xC4') + '\xBF'));
  for (int r = 5; r <= 20; ++r) {
    const std::string shownRow = row(r);
    EXPECT_EQ(shownRow.substr(0, 8), frameSide.substr(0, 8)) << "row " << r;
    EXPECT_EQ(shownRow.substr(73), padded("\xB3", 7)) << "row " << r;
  }
  for (int i = 0; i < 7; ++i) EXPECT_EQ(windowRow(i), shownArea(i + 1));
  for (int i = 7; i < kWindowRows; ++i) EXPECT_EQ(windowRow(i), std::string(65, ' '));
  EXPECT_EQ(row(21), padded(std::string(7, ' ') + '\xC0' + std::string(65, '\xC4') + '\xD9'));
  // The count is right-aligned in four columns, hence the three blanks before the 7.
  EXPECT_EQ(row(22), padded(std::string(7, ' ') + "   7  HMB area's found"));
  EXPECT_EQ(row(23), line);
  EXPECT_EQ(row(24),
            padded(std::string(4, ' ') +
                   "<Space>-Tag/Untag area, <F2>-All, <F3>-Jam path, <Ent>-Go, <Esc>-Abort"));

  // 07 is light grey on black, 70 the reverse. The row with the bar splits into 8 + 65 + 7
  // columns, so the bar stops short of both borders.
  for (int r = 0; r < 25; ++r) {
    const std::string expected =
        r == kWindowTopRow
            ? std::string(8, '\x07') + std::string(65, '\x70') + std::string(7, '\x07')
            : std::string(80, '\x07');
    EXPECT_EQ(attributes(r), expected) << "row " << r;
  }
  EXPECT_EQ(screen().cursorShape, CursorShape::underline);
  EXPECT_TRUE(end.convert);
  EXPECT_EQ(end.position.currentIndex, 1);
}

TEST_F(SelectionScreenTest, TheCursorIsHiddenWhileTheScreenWaits) {
  addAreas(2);
  select({key::kEnter});
  // screen() is no use here: once the run has ended the cursor is an underline, as
  // LayoutOfEveryRow expects.
  EXPECT_EQ(terminal.screens.back().cursorShape, CursorShape::hidden);
}

TEST_F(SelectionScreenTest, CountOfFiveDigitsIsWrittenWhole) {
  // The smallest count that outgrows the four columns: it pushes the text one column to the right
  // instead of losing a digit.
  areas.resize(10000, listedArea(6, 1, "A", "B"));
  select({key::kEnter});
  EXPECT_EQ(row(22), padded(std::string(7, ' ') + "10000  HMB area's found"));
}

std::vector<KeyCode> withSpace(std::vector<KeyCode> keys) {
  keys.push_back(key::kSpace);
  return keys;
}

TEST_F(SelectionScreenTest, SpaceTagsTheCurrentLineAndMovesOn) {
  struct Case {
    const char* what;
    int areas;
    std::vector<KeyCode> keys;
    std::vector<int> tagged;
    int current;
    int firstShown;
  };
  const Case cases[] = {
      {"line 3 of 10", 10, {key::kDown, key::kDown, key::kSpace}, {3}, 4, 1},
      {"the last line wraps to the first", 10, {key::kEnd, key::kSpace}, {10}, 1, 1},
      {"the window's last row", 20, withSpace(std::vector<KeyCode>(15, key::kDown)), {16}, 17, 17},
      {"a tagged line is untagged", 10, {key::kSpace, key::kUp, key::kSpace}, {}, 2, 1},
      {"every line in turn", 3, {key::kSpace, key::kSpace, key::kSpace}, {1, 2, 3}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SelectionScreen fresh;
    fresh.addAreas(c.areas);
    for (KeyCode k : c.keys) fresh.press({k});
    fresh.select({key::kEnter});
    EXPECT_EQ(fresh.taggedNumbers(), c.tagged);
    EXPECT_EQ(fresh.end.position, (PickListPosition{c.current, c.firstShown}));
    EXPECT_EQ(fresh.highlightedRow(), c.current - c.firstShown);
    EXPECT_EQ(fresh.windowRow(0), fresh.shownLine(c.firstShown));
  }
}

TEST_F(SelectionScreenTest, F2InvertsEveryTagAndKeepsTheCurrentLine) {
  addAreas(4);
  const std::vector<HudsonArea> before = areas;
  // Tag lines 1 and 3; line 4 is current.
  select({key::kSpace, key::kDown, key::kSpace, key::kF2, key::kEnter});
  EXPECT_EQ(areas, withTagged(before, {2, 4}));
  EXPECT_EQ(end.position.currentIndex, 4);
  EXPECT_EQ(highlightedRow(), 3);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(windowRow(i), shownLine(i + 1));
}

TEST_F(SelectionScreenTest, TagChangesKeepLongPathsWhole) {
  const std::string longPath = "C:\\MESSAGES\\JAM\\BASES\\OF\\THIS\\SYSTEM\\LONGNAME";
  const std::string tag = "A.TAG.OF.MORE.THAN.THIRTY.CHARACTERS";
  addArea(tag, longPath);
  addArea("NETMAIL", "C:\\JAM\\NETMAIL");
  // Whole areas are compared afterwards, not just the tagged numbers, so that a path cut while its
  // line is redrawn would show.
  const std::vector<HudsonArea> before = areas;
  select({key::kF2, key::kSpace, key::kF2, key::kSpace, key::kSpace, key::kF2, key::kEnter});
  // F2 tags both, Space untags 1, F2 gives 1 only, Space on 2 and on 1 give
  // 2 only, F2 gives 1 only.
  EXPECT_EQ(areas, withTagged(before, {1}));
  // The first column holds the tag mark; it alone is replaced, and the rest of the line must
  // match.
  EXPECT_EQ(windowRow(0), shown(std::string(1, kTagged) + displayLine(tag, longPath).substr(1)));
}

TEST_F(SelectionScreenTest, EnterAndEscLeaveTheScreen) {
  addAreas(3);
  const std::vector<HudsonArea> before = areas;
  EXPECT_TRUE(select({key::kEnter}).convert);
  EXPECT_EQ(areas, before);

  SelectionScreen aborted;
  aborted.addAreas(3);
  EXPECT_FALSE(aborted.select({key::kSpace, key::kDown, key::kEsc}).convert);
  // Esc takes no tags back: area 1 stays tagged. The abort shows in convert and in the index 0,
  // which no area has, since they count from 1.
  EXPECT_EQ(aborted.end.position.currentIndex, 0);
  EXPECT_EQ(aborted.taggedNumbers(), std::vector<int>{1});
}

TEST_F(SelectionScreenTest, OtherKeysChangeNothing) {
  addAreas(20);
  select({key::kDown, key::kDown, key::kEnter});
  const ScreenBuffer expected = screen();

  SelectionScreen other;
  other.addAreas(20);
  other.select({key::kDown, key::kDown, KeyCode{'a'}, key::kF1, key::kF4, key::kLeft, KeyCode{0x01},
                key::kBackspace, key::kEnter});
  EXPECT_EQ(other.areas, areas);
  EXPECT_EQ(other.end.position.currentIndex, 3);
  EXPECT_EQ(other.screen().cells, expected.cells);
}

TEST_F(SelectionScreenTest, ATagWithControlBytesLeavesTheFrameWhole) {
  // Sent raw, these bytes would clear the terminal, move the cursor and ring the bell.
  const std::string tag = "\x1B[2J\r\n\t\x07\x0C\x08\x7F";
  addArea(tag, "C:\\JAM\\X");
  addAreas(2);
  select({key::kSpace, key::kEnter});
  EXPECT_EQ(windowRow(0),
            shown(std::string(1, kTagged) + displayLine(tag, "C:\\JAM\\X").substr(1)));
  for (int r = 5; r <= 20; ++r) {
    EXPECT_EQ(row(r)[7], '\xB3') << "row " << r;
    EXPECT_EQ(row(r)[73], '\xB3') << "row " << r;
  }
  EXPECT_EQ(row(22), padded(std::string(7, ' ') + "   3  HMB area's found"));
  EXPECT_EQ(terminal.bells(), 0);
}

}  // namespace
}  // namespace tolvex::test
