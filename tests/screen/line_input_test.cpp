/*
 * Runs the console's line input on scripted keys and checks the text it returns, the key it ended
 * on, and the screens shown on the way. A test queues its keys first, places the cursor where the
 * field is to start, then calls readLine, which runs until Enter or Esc. The recording terminal
 * copies each screen it is given, so scrolling, cursor position and cursor shape can be checked
 * for moments that later output has painted over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/console.h"
#include "screen/text_output.h"
#include "support/scripted_terminal.h"
#include "text/failure.h"

namespace tolvex {
namespace {

// Keeps every screen the console showed before reading a key.
class RecordingTerminal : public test::ScriptedTerminal {
 public:
  void present(const ScreenBuffer& screen) override {
    ScriptedTerminal::present(screen);
    screens.push_back(screen);
  }
  // With single keys pushed to the terminal, index n is the screen after n keys: screens[0] is the
  // field before the first key.
  std::vector<ScreenBuffer> screens;
};

class LineInputTest : public ::testing::Test {
 protected:
  // Types the keys into a field from (row, column) to fieldEnd and reads.
  std::optional<ShortString> type(std::initializer_list<KeyCode> keys, unsigned keep = 72,
                                  int row = 10, int column = 21, int fieldEnd = 78) {
    // The list must end the input itself, so each caller closes it with Enter or Esc.
    terminal.pushKeys(keys);
    // readLine takes only the field's last column; its first is wherever the cursor stands. The
    // defaults 21 to 78 make 58 cells.
    console.moveCursor(row, column);
    return console.readLine(keep, fieldEnd);
  }

  // Both columns are inclusive: 21 to 25 gives five characters.
  std::string field(int row, int from, int to) const {
    return console.screen().rowText(row).substr(from, to - from + 1);
  }

  Failures failures;
  RecordingTerminal terminal;
  CapturedOutput output;
  // Declared last because its initializer uses the three members above, and members are
  // initialized in declaration order.
  Console console{failures, terminal, output};
};

TEST_F(LineInputTest, EditingKeys) {
  constexpr KeyCode kEnter = key::kEnter, kBs = key::kBackspace, kDel = key::kDel,
                    kLeft = key::kLeft, kRight = key::kRight, kHome = key::kHome, kEnd = key::kEnd,
                    kIns = key::kIns;
  const struct {
    const char* name;
    std::vector<KeyCode> keys;
    std::string entered;
  } cases[] = {
      {"plain typing", {'a', 'b', 'c', kEnter}, "abc"},
      {"Backspace removes left of the cursor", {'a', 'b', 'c', kLeft, kBs, kEnter}, "ac"},
      {"Backspace at the first position", {kBs, 'a', kHome, kBs, kEnter}, "a"},
      {"Del removes under the cursor", {'a', 'b', 'c', kHome, kDel, kEnter}, "bc"},
      {"Del at the end", {'a', 'b', kDel, kEnter}, "ab"},
      {"Right at the end", {'a', 'b', kRight, 'c', kEnter}, "abc"},
      {"Left at the start", {'a', kHome, kLeft, 'x', kEnter}, "x"},
      {"overwrite while Insert is off", {'a', 'b', 'c', kHome, 'X', kEnter}, "Xbc"},
      {"overwrite past the end appends", {'a', kEnd, 'b', kEnter}, "ab"},
      {"Ins switches to inserting", {'a', 'b', 'c', kHome, kRight, kIns, 'X', kEnter}, "aXbc"},
      {"Home and End", {'b', kHome, kIns, 'a', kEnd, 'c', kEnter}, "abc"},
      {"Tab, control characters and other extended keys are ignored",
       {'a', key::kTab, 0x01, key::kUp, key::kF1, key::kPgDn, 'b', kEnter},
       "ab"},
      {"Enter at once", {kEnter}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own console because the Insert state outlives a key: a case that ends
    // with Insert on would make the next one insert where it expects to overwrite.
    RecordingTerminal keys;
    Console fresh{failures, keys, output};
    for (const KeyCode code : c.keys) keys.pushKey(code);
    const std::optional<ShortString> entered = fresh.readLine(72, 78);
    ASSERT_TRUE(entered.has_value());
    EXPECT_EQ(entered->str(), c.entered);
    EXPECT_EQ(fresh.lastKey, key::kEnter);
  }
}

TEST_F(LineInputTest, PrefilledThroughTheTypeAheadQueue) {
  console.stuffText("ABC");
  // Home puts the cursor back on the A, hence column 21 below, without changing the text.
  console.stuffKey(key::kHome);
  terminal.pushKey(key::kEnter);
  console.moveCursor(24, 21);
  const std::optional<ShortString> entered = console.readLine(72, 78);

  ASSERT_EQ(terminal.screens.size(), 1u);  // shown once, when the queue ran dry
  const ScreenBuffer& shown = terminal.screens.front();
  // The fourth cell shows that nothing follows the prefilled text.
  EXPECT_EQ(shown.rowText(24).substr(21, 4), "ABC ");
  EXPECT_EQ(shown.cursorRow, 24);
  EXPECT_EQ(shown.cursorColumn, 21);
  ASSERT_TRUE(entered.has_value());
  EXPECT_EQ(entered->str(), "ABC");
}

TEST_F(LineInputTest, AVisibleCursorShowsTheInsertState) {
  console.showCursor();
  EXPECT_EQ(type({'a', key::kIns, 'b', key::kIns, key::kEnter}), ShortString("ab"));
  // The screen as shown before each key: underline while typing replaces,
  // a block while it inserts.
  ASSERT_EQ(terminal.screens.size(), 5u);
  // Traced by key: before a and the first Ins underline, before b and the second Ins block, before
  // Enter underline again.
  const CursorShape expected[] = {CursorShape::underline, CursorShape::underline,
                                  CursorShape::block, CursorShape::block, CursorShape::underline};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(terminal.screens[i].cursorShape, expected[i]) << i;
  EXPECT_EQ(console.screen().cursorShape, CursorShape::underline) << "as before the input";

  // Insert on as the input starts (Ins pressed before it); a hidden cursor
  // stays hidden.
  terminal.pushKey(key::kIns);
  console.waitKey();
  // Drops what was recorded so far, so that front() is the first screen of the next input.
  terminal.screens.clear();
  type({'c', key::kEsc});
  EXPECT_EQ(terminal.screens.front().cursorShape, CursorShape::block);
  console.hideCursor();
  terminal.screens.clear();
  // The Ins takes the input through both insert states, whichever it starts in.
  type({key::kIns, 'd', key::kEnter});
  for (const ScreenBuffer& shown : terminal.screens) {
    EXPECT_EQ(shown.cursorShape, CursorShape::hidden);
  }
}

TEST_F(LineInputTest, PastedTextIsTypedWithoutItsLineEndsAndControlCharacters) {
  // Taken as keys, the CR would end the input, the 0x1b would cancel it and the 0x08 would delete
  // the M.
  terminal.pushPaste("C:\\FIDO\r\n\tJAM\x1b\x08!");
  terminal.pushKey(key::kEnter);
  console.moveCursor(10, 21);
  EXPECT_EQ(console.readLine(72, 78), ShortString("C:\\FIDOJAM!"));
  EXPECT_EQ(console.lastKey, key::kEnter);
  EXPECT_EQ(terminal.keysLeft(), 0u);
}

TEST_F(LineInputTest, EscCancels) {
  const std::optional<ShortString> entered = type({'a', 'b', key::kEsc});
  // Cancelling gives no value at all, unlike Enter in an empty field, which gives an empty string.
  EXPECT_FALSE(entered.has_value());
  EXPECT_EQ(console.lastKey, 27);
  EXPECT_EQ(console.cursorRow(), 10);
  EXPECT_EQ(console.cursorColumn(), 0);
}

TEST_F(LineInputTest, EnterKeepsTheFirstCharactersAndEndsAtColumn0) {
  const std::optional<ShortString> entered = type({'a', 'b', 'c', 'd', key::kEnter}, 2);
  ASSERT_TRUE(entered.has_value());
  EXPECT_EQ(entered->str(), "ab");
  // The limit of 2 cuts only the returned text; all four characters stay on the screen.
  EXPECT_EQ(field(10, 21, 25), "abcd ");
  EXPECT_EQ(console.cursorRow(), 10);
  EXPECT_EQ(console.cursorColumn(), 0);
}

TEST_F(LineInputTest, EchoInTheCurrentColour) {
  console.currentColour = 0x70;
  type({'a', key::kEnter}, 72, 3, 5, 9);
  // Columns 4 to 10: the five field cells 5 to 9 take the colour, even those without text, and the
  // neighbour on each side keeps 0x07.
  EXPECT_EQ(console.screen().rowAttributes(3).substr(4, 7), "\x07\x70\x70\x70\x70\x70\x07");
}

TEST_F(LineInputTest, AtMost254CharactersAreEntered) {
  terminal.pushText(std::string(300, 'x'));
  terminal.pushKeys({key::kHome, key::kIns, 'y', key::kEnter});
  console.moveCursor(24, 21);
  // Keeping up to 255 rules out the keep limit as the cause of the cut at 254.
  const std::optional<ShortString> entered = console.readLine(255, 78);
  ASSERT_TRUE(entered.has_value());
  EXPECT_EQ(entered->str(), std::string(254, 'x'));  // a full text takes no insert
}

TEST_F(LineInputTest, TextLongerThanTheFieldScrollsSideways) {
  // The last cell of the screen holds a mark; writing it would scroll.
  console.moveCursor(24, 79);
  console.writeGlyphs(1, "#");
  console.moveCursor(0, 0);
  // A scroll by one line would push this text off row 0.
  console.writeGlyphs(-1, "top row");

  std::string typed;
  for (int i = 0; i < 100; ++i) typed += static_cast<char>('A' + i % 26);
  terminal.pushText(typed);
  // These four keys follow 100 characters, so screens[101], [102] and [103] show the effect of
  // Left, Home and End.
  terminal.pushKeys({key::kLeft, key::kHome, key::kEnd, key::kEnter});
  console.moveCursor(24, 21);
  const std::optional<ShortString> entered = console.readLine(72, 78);

  for (const ScreenBuffer& shown : terminal.screens) {
    ASSERT_EQ(shown.at(24, 79).character, '#');
    ASSERT_EQ(shown.rowText(0).substr(0, 7), "top row");
    ASSERT_GE(shown.cursorColumn, 21);
    ASSERT_LE(shown.cursorColumn, 78);
  }
  // After the 100th character: its last 57 characters and the cursor past them.
  const ScreenBuffer& typedAll = terminal.screens[100];
  // The cursor past the end needs a cell of its own, leaving 57 of the 58 for text: 100 - 57 = 43
  // is the first character shown.
  EXPECT_EQ(typedAll.rowText(24).substr(21, 58), typed.substr(43) + " ");
  EXPECT_EQ(typedAll.cursorColumn, 78);
  // Left moves within the window.
  EXPECT_EQ(terminal.screens[101].rowText(24).substr(21, 58), typed.substr(43) + " ");
  EXPECT_EQ(terminal.screens[101].cursorColumn, 77);
  // Home shows the beginning.
  EXPECT_EQ(terminal.screens[102].rowText(24).substr(21, 58), typed.substr(0, 58));
  // With the cursor on the first character no spare cell is needed, so all 58 show text.
  EXPECT_EQ(terminal.screens[102].cursorColumn, 21);
  // End shows the end again.
  EXPECT_EQ(terminal.screens[103].rowText(24).substr(21, 58), typed.substr(43) + " ");

  ASSERT_TRUE(entered.has_value());
  // The field scrolled through all 100 characters, but only the first 72 are returned.
  EXPECT_EQ(entered->str(), typed.substr(0, 72));
  EXPECT_EQ(console.screen().at(24, 79).character, '#');
}

TEST_F(LineInputTest, NarrowFieldFollowsTheCursor) {
  const std::optional<ShortString> entered =
      type({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', key::kLeft, key::kLeft, key::kLeft, key::kLeft,
            key::kLeft, key::kBackspace, key::kEnter},
           72, 5, 5, 9);
  ASSERT_TRUE(entered.has_value());
  // Five Lefts from the end of eight characters put the cursor on the d, so Backspace removes the
  // c.
  EXPECT_EQ(entered->str(), "abdefgh");
  const auto& screens = terminal.screens;
  // The window starts at character offset 1, 4, 4, 3 and 2 in turn. The last two look alike
  // because removing the c moves the d from offset 3 to 2.
  const struct {
    std::size_t after;  // keys read before the screen was shown
    std::string field;
    int cursorColumn;
  } cases[] = {
      {5, "bcde ", 9},   // the cursor past the fifth character needs a sixth cell
      {8, "efgh ", 9},   // eight typed
      {12, "efgh ", 5},  // four Lefts: on the e
      {13, "defgh", 5},  // the fifth Left pulls the window along
      {14, "defgh", 5},  // Backspace removed the c; the window follows the cursor
  };
  for (const auto& c : cases) {
    ASSERT_GT(screens.size(), c.after);
    EXPECT_EQ(screens[c.after].rowText(5).substr(5, 5), c.field) << c.after;
    EXPECT_EQ(screens[c.after].cursorColumn, c.cursorColumn) << c.after;
    // Columns 10 to 79 stay blank, so text scrolled in the field never spills to its right.
    EXPECT_EQ(screens[c.after].rowText(5).substr(10), std::string(70, ' ')) << c.after;
  }
}

}  // namespace
}  // namespace tolvex
