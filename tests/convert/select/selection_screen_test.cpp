// The selection screen: its layout and its keys, by cells and colours.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "convert/select/selection_fixture.h"

namespace tolvex::test {
namespace {

class SelectionScreen : public SelectionWorld {
 public:
  void select(std::initializer_list<KeyCode> keys) {
    press(keys);
    program().runSelectionScreen();
  }

  /// The display lines with the tag mark of the given lines set, as the
  /// screen should leave them.
  std::vector<std::string> taggedLines(const std::vector<std::string>& lines,
                                       std::initializer_list<int> tagged) {
    std::vector<std::string> expected = lines;
    for (int i : tagged) expected[i - 1][0] = kTagged;
    return expected;
  }

  std::vector<int> taggedNumbers() {
    std::vector<int> numbers;
    const std::vector<std::string> lines = displayLines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i][0] == kTagged) numbers.push_back(static_cast<int>(i + 1));
    }
    return numbers;
  }
};

class SelectionScreenTest : public ::testing::Test, public SelectionScreen {};

std::string padded(const std::string& text, std::size_t width = 80) {
  std::string s = text;
  s.resize(width, ' ');
  return s;
}

TEST_F(SelectionScreenTest, LayoutOfEveryRow) {
  addAreas(7);
  select({key::kEnter});

  const std::string line(80, '\xC4');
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
  EXPECT_EQ(row(22), padded(std::string(7, ' ') + "   7  HMB area's found"));
  EXPECT_EQ(row(23), line);
  EXPECT_EQ(row(24),
            padded(std::string(4, ' ') +
                   "<Space>-Tag/Untag area, <F2>-All, <F3>-Jam path, <Ent>-Go, <Esc>-Abort"));

  for (int r = 0; r < 25; ++r) {
    const std::string expected =
        r == kWindowTopRow
            ? std::string(8, '\x07') + std::string(65, '\x70') + std::string(7, '\x07')
            : std::string(80, '\x07');
    EXPECT_EQ(attributes(r), expected) << "row " << r;
  }
  EXPECT_EQ(screen().cursorShape, CursorShape::underline);
  EXPECT_EQ(console().lastKey, key::kEnter);
  EXPECT_EQ(vars().currentAreaIndex, 1);
}

TEST_F(SelectionScreenTest, TheCursorIsHiddenWhileTheScreenWaits) {
  addAreas(2);
  select({key::kEnter});
  EXPECT_EQ(terminal.screens.back().cursorShape, CursorShape::hidden);
}

TEST_F(SelectionScreenTest, CountOfFiveDigitsIsWrittenWhole) {
  for (int i = 0; i < 10000; ++i)
    lists().listAppend(vars().areaDisplayList, ShortString(displayLine("A", "B")));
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
    EXPECT_EQ(fresh.vars().currentAreaIndex, c.current);
    EXPECT_EQ(fresh.vars().pickListTop, c.firstShown);
    EXPECT_EQ(fresh.highlightedRow(), c.current - c.firstShown);
    EXPECT_EQ(fresh.windowRow(0), fresh.shown(fresh.displayLines()[c.firstShown - 1]));
  }
}

TEST_F(SelectionScreenTest, F2InvertsEveryTagAndKeepsTheCurrentLine) {
  addAreas(4);
  const std::vector<std::string> before = displayLines();
  // Tag lines 1 and 3; line 4 is current.
  select({key::kSpace, key::kDown, key::kSpace, key::kF2, key::kEnter});
  EXPECT_EQ(displayLines(), taggedLines(before, {2, 4}));
  EXPECT_EQ(vars().currentAreaIndex, 4);
  EXPECT_EQ(highlightedRow(), 3);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(windowRow(i), shown(displayLines()[i]));
}

TEST_F(SelectionScreenTest, TagChangesKeepLongPathsWhole) {
  const std::string longPath = "C:\\MESSAGES\\JAM\\BASES\\OF\\THIS\\SYSTEM\\LONGNAME";
  const std::string tag = "A.TAG.OF.MORE.THAN.THIRTY.CHARACTERS";
  addArea(tag, longPath);
  addArea("NETMAIL", "C:\\JAM\\NETMAIL");
  const std::vector<std::string> before = displayLines();
  select({key::kF2, key::kSpace, key::kF2, key::kSpace, key::kSpace, key::kF2, key::kEnter});
  // F2 tags both, Space untags 1, F2 gives 1 only, Space on 2 and on 1 give
  // 2 only, F2 gives 1 only.
  EXPECT_EQ(displayLines(), taggedLines(before, {1}));
  EXPECT_EQ(windowRow(0), shown(taggedLines(before, {1})[0]));
}

TEST_F(SelectionScreenTest, EnterAndEscLeaveTheScreen) {
  addAreas(3);
  const std::vector<std::string> before = displayLines();
  select({key::kEnter});
  EXPECT_EQ(console().lastKey, key::kEnter);
  EXPECT_EQ(displayLines(), before);

  SelectionScreen aborted;
  aborted.addAreas(3);
  aborted.select({key::kSpace, key::kDown, key::kEsc});
  EXPECT_EQ(aborted.console().lastKey, key::kEsc);
  EXPECT_EQ(aborted.vars().currentAreaIndex, 0);
  EXPECT_EQ(aborted.taggedNumbers(), std::vector<int>{1});
}

TEST_F(SelectionScreenTest, OtherKeysChangeNothing) {
  addAreas(20);
  select({key::kDown, key::kDown, key::kEnter});
  const ScreenBuffer expected = screen();
  const std::vector<std::string> lines = displayLines();

  SelectionScreen other;
  other.addAreas(20);
  other.select({key::kDown, key::kDown, KeyCode{'a'}, key::kF1, key::kF4, key::kLeft, KeyCode{0x01},
                key::kBackspace, key::kEnter});
  EXPECT_EQ(other.displayLines(), lines);
  EXPECT_EQ(other.vars().currentAreaIndex, 3);
  EXPECT_EQ(other.screen().cells, expected.cells);
}

TEST_F(SelectionScreenTest, ATagWithControlBytesLeavesTheFrameWhole) {
  const std::string tag = "\x1B[2J\r\n\t\x07\x0C\x08\x7F";
  addArea(tag, "C:\\JAM\\X");
  addAreas(2);
  select({key::kSpace, key::kEnter});
  EXPECT_EQ(windowRow(0), shown(taggedLines({displayLine(tag, "C:\\JAM\\X")}, {1})[0]));
  for (int r = 5; r <= 20; ++r) {
    EXPECT_EQ(row(r)[7], '\xB3') << "row " << r;
    EXPECT_EQ(row(r)[73], '\xB3') << "row " << r;
  }
  EXPECT_EQ(row(22), padded(std::string(7, ' ') + "   3  HMB area's found"));
  EXPECT_EQ(terminal.bells(), 0);
}

}  // namespace
}  // namespace tolvex::test
