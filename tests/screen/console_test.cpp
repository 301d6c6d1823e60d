/*
 * Drives a Console that draws into an in-memory screen of 25 rows by 80 columns, then reads back
 * the text, the attributes and the cursor position. Keys and signals come from a scripted
 * terminal, which also counts bells, presents and stops, while standard output is captured as
 * text. The table tests build a fresh Console for each case, so that no cell, colour or cursor
 * position carries over from the case before. The tests at the end leave the console out and check
 * the scripted terminal's signal handling and the Alt key codes by themselves.
 */
#include "screen/console.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "screen/text_output.h"
#include "support/scripted_terminal.h"
#include "text/failure.h"

namespace tolvex {
namespace {

// Standard output that is a terminal, as when the banner is shown on one.
class TerminalOutput : public CapturedOutput {
 public:
  bool isTerminal() const override { return true; }
};

// Rows and columns count from 0, so the last cell is row 24, column 79. The helpers read the
// console's screen anew at each call, so a test can compare a row before and after a step.
class ConsoleTest : public ::testing::Test {
 protected:
  std::string row(int r) const { return console.screen().rowText(r); }
  std::string attributes(int r) const { return console.screen().rowAttributes(r); }
  const Cell& cell(int r, int c) const { return console.screen().at(r, c); }
  std::pair<int, int> cursor() const { return {console.cursorRow(), console.cursorColumn()}; }

  // Marks every row with its number, so that a scroll shows.
  void numberRows() {
    // The colour is left as it was, but the cursor ends on row 24 after its text, so a test that
    // cares for the position must move it afterwards. Width -1 writes just the text's own length.
    for (int r = 0; r < ScreenBuffer::kRows; ++r) {
      console.moveCursor(r, 0);
      console.writeGlyphs(-1, ("row " + std::to_string(r)).c_str());
    }
  }

  // The console is built from the three members above it and works on them throughout the test, so
  // they must stay declared before it: members are constructed in order of declaration and
  // destroyed in reverse.
  Failures failures;
  test::ScriptedTerminal terminal;
  CapturedOutput output;
  Console console{failures, terminal, output};
};

const std::string kBlankRow(80, ' ');

// Fills a text with blanks to the 80 columns of a row, so that a comparison also proves that
// nothing stands to the right of it. A text longer than 80 would be cut.
std::string padded(std::string text) {
  text.resize(80, ' ');
  return text;
}

// An attribute byte holds the background in its high half and the foreground in its low half: 0x07
// is light grey on black, and 0x70 is the same pair reversed.
TEST_F(ConsoleTest, StartsAsThePcDoes) {
  EXPECT_EQ(console.currentColour, 0x07);
  EXPECT_EQ(console.enhancedColour, 0x70);
  EXPECT_EQ(console.lastKey, 0);
  EXPECT_TRUE(console.directScreen());
  EXPECT_FALSE(console.insertState());
  EXPECT_EQ(console.screen().cursorShape, CursorShape::startup);
  EXPECT_EQ(row(0), kBlankRow);
}

// A positive width cuts a longer text and fills a shorter one with blanks, -1 takes the text's
// length, and 0 writes nothing. Widths above 255 and negative ones other than -1 count as 255.
TEST_F(ConsoleTest, WriteTextWidths) {
  const std::string seventy(70, 'x');
  const struct {
    int width;
    std::string text;
    int written;  // cells written, blanks included
    std::string shown;
  } cases[] = {
      {65, seventy, 65, std::string(65, 'x')},
      {65, "abc", 65, "abc" + std::string(62, ' ')},
      {-1, seventy, 70, seventy},
      {0, "abc", 0, ""},
      {3, "abc", 3, "abc"},
      {300, "abc", 255, "abc" + std::string(77, ' ')},
      {-2, "abc", 255, "abc" + std::string(77, ' ')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("width " + std::to_string(c.width) + ", text of " + std::to_string(c.text.size()));
    Console fresh{failures, terminal, output};
    fresh.currentColour = 0x1E;
    fresh.writeText(c.width, c.text.c_str());
    // Cells are counted from the top left corner: 255 written cells leave the cursor on row 3,
    // column 15, as 3 * 80 + 15 = 255.
    EXPECT_EQ(fresh.cursorRow() * 80 + fresh.cursorColumn(), c.written);
    // Only row 0 is checked, so a longer output counts there as 80 cells. The cells past the
    // written ones must keep the startup attribute 0x07.
    const int coloured = std::min(c.written, 80);
    EXPECT_EQ(fresh.screen().rowText(0).substr(0, c.shown.size()), c.shown);
    EXPECT_EQ(fresh.screen().rowAttributes(0),
              std::string(coloured, '\x1E') + std::string(80 - coloured, '\x07'));
  }
}

// The width is a minimum: a shorter number is set to the right, the minus sign counting as a
// character, and a longer one is written whole. So -42 in width 6 gets three blanks before it, and
// 12345 in width 4 still takes five cells.
TEST_F(ConsoleTest, WriteNumber) {
  const struct {
    int width;
    int value;
    std::string shown;
  } cases[] = {
      {4, 7, "   7"}, {4, 12345, "12345"}, {5, 12345, "12345"},   {6, -42, "   -42"},
      {0, 5, "5"},    {-1, 0, "0"},        {2, -32768, "-32768"},
  };
  for (const auto& c : cases) {
    Console fresh{failures, terminal, output};
    fresh.writeNumber(c.width, c.value);
    EXPECT_EQ(fresh.screen().rowText(0), padded(c.shown)) << c.width << " " << c.value;
    EXPECT_EQ(fresh.cursorColumn(), static_cast<int>(c.shown.size()));
  }
}

TEST_F(ConsoleTest, NewLineAndBlank) {
  console.moveCursor(3, 10);
  console.writeBlank();
  EXPECT_EQ(cursor(), std::pair(3, 11));
  console.newLine();
  EXPECT_EQ(cursor(), std::pair(4, 0));
}

// The marker is set with writeGlyphs, which does not scroll even when it fills the last cell. The
// 79 characters then fill columns 0 to 78, and the cursor rests on column 79 without wrapping, so
// the marker and the rows above survive.
TEST_F(ConsoleTest, SeventyNineCharactersOnRow24ChangeOnlyThoseCells) {
  numberRows();
  console.moveCursor(24, 79);
  console.writeGlyphs(1, "#");
  console.moveCursor(24, 0);
  console.writeText(-1, std::string(79, 'x').c_str());
  EXPECT_EQ(row(0), padded("row 0"));
  EXPECT_EQ(row(23), padded("row 23"));
  EXPECT_EQ(row(24), std::string(79, 'x') + "#");
  EXPECT_EQ(cursor(), std::pair(24, 79));
}

// The 80th character fills column 79 and wraps at once, not when a next character comes. On row 24
// the wrap scrolls: the written row moves up to 23, and the new bottom row is blank in the current
// colour.
TEST_F(ConsoleTest, EightyCharactersOnRow24ScrollTheScreen) {
  numberRows();
  console.moveCursor(24, 0);
  console.currentColour = 0x1F;
  console.writeText(-1, std::string(80, 'x').c_str());
  EXPECT_EQ(row(0), padded("row 1"));
  EXPECT_EQ(row(22), padded("row 23"));
  EXPECT_EQ(row(23), std::string(80, 'x'));
  EXPECT_EQ(row(24), kBlankRow);
  EXPECT_EQ(attributes(24), std::string(80, '\x1F'));
  EXPECT_EQ(cursor(), std::pair(24, 0));
}

// CR only returns to column 0, LF only goes down a row, and a tab writes blanks up to the next
// multiple of 8. From column 75 a tab fills the five cells up to column 79 and wraps, so the b
// lands in column 0 of the next row.
TEST_F(ConsoleTest, ControlCharacters) {
  const struct {
    const char* name;
    int startRow, startColumn;
    std::string text;
    int endRow, endColumn;
    int shownRow;
    std::string shown;
  } cases[] = {
      {"CR", 2, 0, "abc\rX", 2, 1, 2, "Xbc"},
      {"LF keeps the column", 2, 5, "a\nb", 3, 7, 3, "      b"},
      {"Tab to the next multiple of 8", 2, 0, "a\tb", 2, 9, 2, "a       b"},
      {"Tab on a tab stop writes 8 blanks", 2, 8, "\tb", 2, 17, 2, padded("").substr(0, 16) + "b"},
      {"Tab wraps at the end of the row", 2, 75, "\tb", 3, 1, 3, "b"},
      {"wrap after column 79", 2, 78, "abc", 3, 1, 3, "c"},
      {"CR LF", 2, 4, "ab\r\ncd", 3, 2, 3, "cd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Console fresh{failures, terminal, output};
    fresh.moveCursor(c.startRow, c.startColumn);
    fresh.writeText(-1, c.text.c_str());
    EXPECT_EQ(fresh.cursorRow(), c.endRow);
    EXPECT_EQ(fresh.cursorColumn(), c.endColumn);
    EXPECT_EQ(fresh.screen().rowText(c.shownRow), padded(c.shown));
  }
}

// The bell byte reaches the terminal, but it takes no cell and does not move the cursor.
TEST_F(ConsoleTest, BellSoundsAndWritesNothing) {
  console.moveCursor(1, 1);
  console.writeText(-1, "\x07");
  EXPECT_EQ(terminal.bells(), 1);
  EXPECT_EQ(row(1), kBlankRow);
  EXPECT_EQ(cursor(), std::pair(1, 1));
}

// A line feed on the last row cannot go down, so the contents move up instead and the cursor stays
// where it was, column included.
TEST_F(ConsoleTest, LineFeedOnRow24ScrollsAndKeepsTheColumn) {
  numberRows();
  console.moveCursor(24, 6);
  console.writeText(-1, "\n");
  EXPECT_EQ(row(0), padded("row 1"));
  EXPECT_EQ(row(23), padded("row 24"));
  EXPECT_EQ(row(24), kBlankRow);
  EXPECT_EQ(cursor(), std::pair(24, 6));
}

// Unlike writeText, writeGlyphs gives each byte a cell, even CR, LF, Esc and the bell. The seven
// bytes in a width of 8 leave one blank at the end, also in the current colour.
TEST_F(ConsoleTest, WriteGlyphsShowsControlBytesAsCells) {
  console.moveCursor(5, 10);
  console.currentColour = 0x1E;
  console.writeGlyphs(8, "a\t\r\n\x1B\x07z");
  EXPECT_EQ(row(5).substr(10, 8), std::string("a\t\r\n\x1B\x07z "));
  EXPECT_EQ(attributes(5).substr(10, 8), std::string(8, '\x1E'));
  EXPECT_EQ(cursor(), std::pair(5, 18));
  EXPECT_EQ(terminal.bells(), 0);
  EXPECT_EQ(row(6), kBlankRow);
}

// From column 76 only four cells are left, so six of the ten characters are dropped instead of
// going on to another row. Only the cursor's row is checked, not the column it ends in.
TEST_F(ConsoleTest, WriteGlyphsIsCutAtTheRowsEndAndNeverScrolls) {
  numberRows();
  console.moveCursor(24, 76);
  console.writeGlyphs(10, "abcdefghij");
  EXPECT_EQ(row(24).substr(76), "abcd");
  EXPECT_EQ(row(0), padded("row 0"));
  EXPECT_EQ(row(23), padded("row 23"));
  EXPECT_EQ(console.cursorRow(), 24);
}

// On this path a new line is sent as CR LF, and bytes above 0x7F pass unchanged. Going back to the
// direct screen starts at the cursor position kept from before, which the stream output has not
// moved.
TEST_F(ConsoleTest, StandardOutputGoesToTheStreamNotTheScreen) {
  console.useStandardOutput();
  console.writeText(-1, "Version 1.11 \xE1");
  console.newLine();
  console.writeNumber(3, 7);
  console.writeBlank();
  EXPECT_EQ(output.text(), "Version 1.11 \xE1\r\n  7 ");
  EXPECT_EQ(row(0), kBlankRow);
  EXPECT_EQ(cursor(), std::pair(0, 0));  // a file shows no cursor

  console.useDirectScreen();
  console.writeText(-1, "on screen");
  EXPECT_EQ(row(0), padded("on screen"));
  EXPECT_EQ(output.text(), "Version 1.11 \xE1\r\n  7 ");
}

// When the stream is a terminal, the cursor position follows what is sent although the screen
// buffer stays blank. The tab counts too: banner ends at column 6, the tab goes to 8, and six more
// characters end at 14.
TEST_F(ConsoleTest, StandardOutputOnATerminalMovesTheCursor) {
  TerminalOutput tty;
  Console onTerminal{failures, terminal, tty};
  onTerminal.useStandardOutput();
  onTerminal.writeText(-1, "banner line 1");
  onTerminal.newLine();
  onTerminal.writeText(-1, "banner\tline 2");
  EXPECT_EQ(onTerminal.cursorRow(), 1);
  EXPECT_EQ(onTerminal.cursorColumn(), 14);
  onTerminal.newLine();
  EXPECT_EQ(onTerminal.cursorRow(), 2);
  EXPECT_EQ(onTerminal.screen().rowText(0), kBlankRow);

  // On the last row a new line must not push the tracked row past 24.
  onTerminal.moveCursor(24, 0);
  onTerminal.newLine();
  EXPECT_EQ(onTerminal.cursorRow(), 24);
}

// Clearing also resets the cursor, and each cell takes the current colour instead of the startup
// one.
TEST_F(ConsoleTest, ClearScreenInTheCurrentColour) {
  numberRows();
  console.currentColour = 0x17;
  console.clearScreen();
  for (int r = 0; r < ScreenBuffer::kRows; ++r) {
    EXPECT_EQ(row(r), kBlankRow);
    EXPECT_EQ(attributes(r), std::string(80, '\x17'));
  }
  EXPECT_EQ(cursor(), std::pair(0, 0));
}

TEST_F(ConsoleTest, CursorShapes) {
  console.showCursor();
  EXPECT_EQ(console.screen().cursorShape, CursorShape::underline);
  console.hideCursor();
  EXPECT_EQ(console.screen().cursorShape, CursorShape::hidden);
  console.restoreCursorShape();
  EXPECT_EQ(console.screen().cursorShape, CursorShape::startup);
}

// Equal top and bottom rows make a plain line, without corner characters at its ends. Drawing
// leaves the cursor alone.
TEST_F(ConsoleTest, HorizontalLineAcrossTheRow) {
  console.moveCursor(10, 10);
  console.drawFrame(1, 0, 1, 79, FrameStyle::single);
  EXPECT_EQ(row(1), std::string(80, '\xC4'));
  EXPECT_EQ(row(0), kBlankRow);
  EXPECT_EQ(row(2), kBlankRow);
  EXPECT_EQ(cursor(), std::pair(10, 10));
}

// Equal left and right columns make a vertical line, again without corners, from the first row to
// the last inclusive.
TEST_F(ConsoleTest, VerticalLine) {
  console.drawFrame(2, 40, 5, 40, FrameStyle::double_);
  for (int r = 2; r <= 5; ++r) EXPECT_EQ(row(r), padded(std::string(40, ' ') + "\xBA"));
  EXPECT_EQ(row(1), kBlankRow);
  EXPECT_EQ(row(6), kBlankRow);
}

// Only the border cells may change, in character and in attribute. With borders in columns 7 and
// 73, 65 cells lie between them and 6 to the right, which gives the row lengths expected below.
TEST_F(ConsoleTest, FrameLeavesItsInsideAlone) {
  for (int r = 0; r < ScreenBuffer::kRows; ++r) {
    console.moveCursor(r, 0);
    console.writeGlyphs(80, std::string(80, '.').c_str());
  }
  console.currentColour = 0x1F;
  console.drawFrame(4, 7, 21, 73, FrameStyle::single);
  const std::string dots7(7, '.'), dots6(6, '.');
  EXPECT_EQ(row(3), std::string(80, '.'));
  EXPECT_EQ(row(4), dots7 + "\xDA" + std::string(65, '\xC4') + "\xBF" + dots6);
  for (int r = 5; r <= 20; ++r) {
    EXPECT_EQ(row(r), dots7 + "\xB3" + std::string(65, '.') + "\xB3" + dots6) << r;
    EXPECT_EQ(attributes(r), std::string(7, '\x07') + "\x1F" + std::string(65, '\x07') + "\x1F" +
                                 std::string(6, '\x07'));
  }
  EXPECT_EQ(row(21), dots7 + "\xC0" + std::string(65, '\xC4') + "\xD9" + dots6);
  EXPECT_EQ(row(22), std::string(80, '.'));
}

// The corners lie on the given coordinates themselves, so columns 0 to 3 hold the frame. The fifth
// character of each comparison shows that column 4 stays blank.
TEST_F(ConsoleTest, DoubleFrameCorners) {
  console.drawFrame(0, 0, 2, 3, FrameStyle::double_);
  EXPECT_EQ(row(0).substr(0, 5), "\xC9\xCD\xCD\xBB ");
  EXPECT_EQ(row(1).substr(0, 5), "\xBA  \xBA ");
  EXPECT_EQ(row(2).substr(0, 5), "\xC8\xCD\xCD\xBC ");
}

// Both corners belong to the region. Clearing columns 1 and 2 takes the o and the w from each
// row's text, which leaves the r, three blanks and the number.
TEST_F(ConsoleTest, ClearRegionKeepsTheCursor) {
  numberRows();
  console.moveCursor(7, 7);
  console.currentColour = 0x70;
  console.clearRegion(2, 1, 3, 2);
  EXPECT_EQ(row(2), padded("r   2"));
  EXPECT_EQ(row(3), padded("r   3"));
  EXPECT_EQ(attributes(2).substr(0, 4), "\x07\x70\x70\x07");
  EXPECT_EQ(row(4), padded("row 4"));
  EXPECT_EQ(cursor(), std::pair(7, 7));
}

// Column 0 lies outside the first region, so each row keeps its own r while the rest moves up. Row
// 4 is left with that r alone, and only columns 1 to 79 of it take the current colour.
TEST_F(ConsoleTest, ScrollRegionUpAndDown) {
  numberRows();
  console.currentColour = 0x1F;
  console.scrollRegion(2, 1, 4, 79, ScrollDirection::up);
  EXPECT_EQ(row(1), padded("row 1"));
  EXPECT_EQ(row(2), padded("row 3"));
  EXPECT_EQ(row(3), padded("row 4"));
  EXPECT_EQ(row(4), padded("r"));
  EXPECT_EQ(attributes(4), "\x07" + std::string(79, '\x1F'));
  EXPECT_EQ(row(5), padded("row 5"));

  // Scrolling down empties the top row of the region and drops its last one: the text of row 12 is
  // gone, and row 13 is untouched.
  console.scrollRegion(10, 0, 12, 79, ScrollDirection::down);
  EXPECT_EQ(row(10), kBlankRow);
  EXPECT_EQ(row(11), padded("row 10"));
  EXPECT_EQ(row(12), padded("row 11"));
  EXPECT_EQ(row(13), padded("row 13"));
}

TEST_F(ConsoleTest, SwapColours) {
  console.swapColours();
  EXPECT_EQ(console.currentColour, 0x70);
  EXPECT_EQ(console.enhancedColour, 0x07);
}

// The copy of the whole screen is taken before the clearing and serves as the reference. Restoring
// empties the saved cells, so a saved region serves for one restore only.
TEST_F(ConsoleTest, SaveAndRestoreRegion) {
  numberRows();
  SavedRegion saved = console.saveRegion(0, 0, 24, 79);
  const ScreenBuffer before = console.screen();
  console.currentColour = 0x4E;
  console.clearScreen();
  console.restoreRegion(saved);
  EXPECT_EQ(console.screen().cells, before.cells);
  EXPECT_TRUE(saved.cells.empty());
}

// Pushed regions come back in reverse order, so each pop must match the latest push. The first pop
// brings back the prompt, the second the key help, and the attributes return with the text.
TEST_F(ConsoleTest, NestedPushAndPopOfRow24) {
  console.moveCursor(24, 0);
  console.writeGlyphs(79, "key help");
  const std::string original = row(24);
  console.pushRegion(24, 0, 24, 79);
  console.moveCursor(24, 0);
  console.currentColour = 0x70;
  console.writeGlyphs(79, "prompt");
  const std::string prompt = row(24);
  console.pushRegion(24, 0, 24, 79);
  console.moveCursor(24, 0);
  console.writeGlyphs(79, "message, press any key");

  console.popRegion();
  EXPECT_EQ(row(24), prompt);
  console.popRegion();
  EXPECT_EQ(row(24), original);
  EXPECT_EQ(attributes(24), std::string(80, '\x07'));
}

// The balanced push and pop come first, so the failure arises from a stack that has been used and
// emptied. Catching the exception by hand lets the test check its failure code.
TEST_F(ConsoleTest, PopOfAnEmptyStackFails) {
  console.pushRegion(0, 0, 0, 79);
  console.popRegion();
  try {
    console.popRegion();
    FAIL() << "no failure raised";
  } catch (const UnhandledFailure& raised) {
    EXPECT_EQ(raised.failure.code, failure::kUnableToRestoreScreen);
  }
}

// Waiting presents the screen first, so text written before it is visible while the user decides.
// Keys without a character have 0x80 in the high byte and the PC scan code in the low one: Down is
// 0x8050.
TEST_F(ConsoleTest, WaitKeyShowsTheScreenAndSetsLastKey) {
  terminal.pushKeys({key::kDown, key::kEsc});
  console.writeText(-1, "shown");
  EXPECT_EQ(console.waitKey(), 0x8050);
  EXPECT_EQ(console.lastKey, 0x8050);
  EXPECT_EQ(terminal.presents(), 1);
  EXPECT_EQ(terminal.lastScreen().rowText(0), padded("shown"));
  EXPECT_EQ(console.waitKey(), 0x001B);
  EXPECT_EQ(console.lastKey, 27);
}

// Pasted characters are skipped without being returned, so a blank, an Enter or an Esc in a paste
// cannot answer a prompt.
TEST_F(ConsoleTest, WaitKeyPassesOverPastedText) {
  terminal.pushKey('a');
  terminal.pushPaste(" \r\x1b");
  terminal.pushKey('b');
  EXPECT_EQ(console.waitKey(), 'a');
  EXPECT_EQ(console.waitKey(), 'b');
  EXPECT_EQ(console.lastKey, 'b');
}

// The terminal's key is pushed first but comes out last: stuffed text and keys are used up, in the
// order they were added, before the terminal is asked.
TEST_F(ConsoleTest, QueuedKeysComeBeforeTheTerminal) {
  terminal.pushKey('t');
  console.stuffText("ab");
  console.stuffKey(key::kHome);
  console.stuffKey(key::kEnter);
  const KeyCode expected[] = {'a', 'b', key::kHome, key::kEnter, 't'};
  for (const KeyCode code : expected) EXPECT_EQ(console.waitKey(), code);
  EXPECT_EQ(terminal.keysLeft(), 0u);
}

// A text that does not fit is cut, not refused: after 200 bytes the second text keeps 55 of its
// 100. End, read from the terminal at last, proves that nothing else was queued.
TEST_F(ConsoleTest, TypeAheadHolds255Bytes) {
  console.stuffText(std::string(200, 'a').c_str());
  console.stuffText(std::string(100, 'b').c_str());  // 55 fit
  console.stuffKey(key::kHome);                      // no room: dropped
  terminal.pushKey(key::kEnd);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(console.waitKey(), 'a');
  for (int i = 0; i < 55; ++i) ASSERT_EQ(console.waitKey(), 'b');
  EXPECT_EQ(console.waitKey(), key::kEnd);
}

// With 252 bytes queued the key makes 255 and fits; with 253 it would make 256 and is dropped
// whole, so F3 from the terminal comes instead.
TEST_F(ConsoleTest, AQueuedKeyTakesThreeBytes) {
  const struct {
    std::size_t queued;
    bool fits;
  } cases[] = {{252, true}, {253, false}};
  for (const auto& c : cases) {
    // The fitting case leaves F3 unread, so each case has its own terminal to keep that key from
    // the next one.
    test::ScriptedTerminal keys;
    Console fresh{failures, keys, output};
    fresh.stuffText(std::string(c.queued, 'a').c_str());
    fresh.stuffKey(key::kF2);
    keys.pushKey(key::kF3);
    for (std::size_t i = 0; i < c.queued; ++i) ASSERT_EQ(fresh.waitKey(), 'a');
    EXPECT_EQ(fresh.waitKey(), c.fits ? key::kF2 : key::kF3) << c.queued;
  }
}

// The state changes as waitKey returns the key, so each press is read before the state is checked.
TEST_F(ConsoleTest, EveryInsPressTogglesTheInsertState) {
  terminal.pushKeys({key::kIns, key::kIns, key::kIns});
  console.waitKey();
  EXPECT_TRUE(console.insertState());
  console.waitKey();
  EXPECT_FALSE(console.insertState());
  console.waitKey();
  EXPECT_TRUE(console.insertState());
}

// The exit code follows the shell's rule of 128 plus the signal number, so SIGHUP, number 1, gives
// 129. The terminal must be stopped once on the way out.
TEST_F(ConsoleTest, KeysThatRunOutEndTheRunAsAHangup) {
  try {
    console.waitKey();
    FAIL() << "the run went on";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.exitCode, 128 + SIGHUP);
  }
  EXPECT_EQ(terminal.stops(), 1);
}

// The console passes holding and releasing on to the terminal. A signal that arrives while held
// stops nothing until the release, which then ends the run by an exception.
TEST_F(ConsoleTest, SignalsAreHeldAndTheTerminalGivenBackThroughTheConsole) {
  console.holdSignals();
  terminal.deliverSignal(SIGTERM);
  EXPECT_EQ(terminal.stops(), 0);
  EXPECT_THROW(console.releaseSignals(), ProgramExit);
  EXPECT_EQ(terminal.stops(), 1);
  console.giveTerminalBack();
  EXPECT_EQ(terminal.stops(), 2);
}

// The release throws for the signal that was waiting, yet the hold itself must be over afterwards,
// although the call was left by an exception.
TEST(ScriptedTerminal, HeldSignalsWaitForTheRelease) {
  test::ScriptedTerminal terminal;
  terminal.holdSignals();
  terminal.deliverSignal(SIGTERM);
  EXPECT_EQ(terminal.stops(), 0);
  try {
    terminal.releaseSignals();
    FAIL() << "the held signal was lost";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.exitCode, 128 + SIGTERM);
  }
  EXPECT_EQ(terminal.stops(), 1);
  EXPECT_FALSE(terminal.signalsHeld());
}

// A signal that was acted on at once is not kept, so a later hold and release with nothing in
// between must not throw.
TEST(ScriptedTerminal, UnheldSignalEndsTheRunAtOnce) {
  test::ScriptedTerminal terminal;
  EXPECT_THROW(terminal.deliverSignal(SIGINT), ProgramExit);
  EXPECT_EQ(terminal.stops(), 1);
  terminal.holdSignals();
  EXPECT_NO_THROW(terminal.releaseSignals());
}

// The low byte is the scan code, which follows the place on the keyboard and not the alphabet: Q
// is 0x10 and A is 0x1E. Either case of a letter is taken, and a character that is no letter gives
// 0.
TEST(KeyCode, AltLetterByScanCode) {
  EXPECT_EQ(key::altLetter('a'), 0x801E);
  EXPECT_EQ(key::altLetter('Q'), 0x8010);
  EXPECT_EQ(key::altLetter('m'), 0x8032);
  EXPECT_EQ(key::altLetter('z'), 0x802C);
  EXPECT_EQ(key::altLetter('1'), 0);
}

}  // namespace
}  // namespace tolvex
