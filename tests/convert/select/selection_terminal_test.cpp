// The selection screen on a real terminal: build/tolvex on a pseudo-terminal,
// read back through the emulated terminal's cells and colours.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "fixtures/area_file_builder.h"
#include "support/built_programs.h"
#include "support/pty_harness.h"
#include "support/temp_dir.h"

namespace tolvex::test {
namespace {

constexpr int kWindowLeft = 8;
constexpr int kWindowRight = 72;
constexpr char kKeyHelp[] =
    "<Space>-Tag/Untag area, <F2>-All, <F3>-Jam path, <Ent>-Go, <Esc>-Abort";

// C:\FIDO holds GEcho with `count` Hudson areas AREA001, AREA002, ...
struct Screen {
  explicit Screen(int count, int rows = 25) {
    AreaFileBuilder areas;
    for (int i = 1; i <= count; ++i) {
      char tag[16];
      std::snprintf(tag, sizeof tag, "AREA%03d", i);
      areas.add(hudsonArea(tag, static_cast<std::uint16_t>(i)));
    }
    drive.writeFile("FIDO/SETUP.GE", setupFileImage(2));
    drive.writeFile("FIDO/AREAFILE.GE", areas.bytes());
    drive.makeDirectory("JAM");
    PtyOptions options;
    options.program = builtProgram("tolvex");
    options.arguments = {"c:/jam"};
    options.rows = rows;
    options.workingDirectory = drive.at("FIDO");
    options.environment = {"TOLVEX_DRIVE_C=" + drive.path()};
    terminal = std::make_unique<PtyHarness>(options);
  }

  bool ready() { return terminal->waitForText(rows() == 24 ? 23 : 24, kKeyHelp); }
  int rows() const { return terminal->rows(); }

  // Whether a row of the window is drawn in the enhanced colour (black on
  // light grey) across the window's whole width.
  bool highlighted(int row) const {
    for (int column = kWindowLeft; column <= kWindowRight; ++column) {
      if (terminal->background(row, column) != 7 || terminal->foreground(row, column) != 0) {
        return false;
      }
    }
    return true;
  }
  bool waitHighlighted(int row) {
    return terminal->waitFor([&] { return highlighted(row); });
  }

  TempDir drive;
  std::unique_ptr<PtyHarness> terminal;
};

TEST(SelectionTerminal, TheCurrentLineIsBlackOnLightGreyAcrossTheWindow) {
  Screen screen(3);
  ASSERT_TRUE(screen.ready()) << screen.terminal->screenText();
  EXPECT_TRUE(screen.waitHighlighted(5)) << screen.terminal->screenText();
  EXPECT_FALSE(screen.highlighted(6));
  // The frame around it keeps the normal colours.
  EXPECT_NE(screen.terminal->background(5, 7), 7);

  screen.terminal->sendKey(key::kDown);
  EXPECT_TRUE(screen.waitHighlighted(6)) << screen.terminal->screenText();
  EXPECT_FALSE(screen.highlighted(5));

  screen.terminal->sendKey(key::kSpace);
  ASSERT_TRUE(screen.terminal->waitFor([&] {
    return screen.terminal->character(6, kWindowLeft) == U'\u221A';
  })) << screen.terminal->screenText();
  EXPECT_TRUE(screen.waitHighlighted(7));
  screen.terminal->sendKey(key::kEsc);
  const auto end = screen.terminal->waitExit();
  ASSERT_TRUE(end && end->exited);
  EXPECT_EQ(end->exitCode, 0);
}

// Text as a terminal in bracketed paste mode delivers a paste.
std::string pasted(const std::string& text) {
  return "\x1b[200~" + text + "\x1b[201~";
}

// A paste and what the prompt's field gains from it.
struct PasteCase {
  const char* name;
  std::string text;
  std::string typedInPrompt;
};

class SelectionPasteTest : public testing::TestWithParam<PasteCase> {};

TEST_P(SelectionPasteTest, ActsAsNoKeyOnTheScreenIsTypedInThePromptAndNeverStopsTheKeysAfterIt) {
  const PasteCase& paste = GetParam();
  Screen screen(3);
  PtyHarness& t = *screen.terminal;
  ASSERT_TRUE(screen.ready()) << t.screenText();
  t.sendBytes(pasted(paste.text));
  // Keys pressed right after a paste may still count as part of it: End is
  // pressed until it acts, which it does only once the paste is over.
  ASSERT_TRUE(t.sendKeyUntil(key::kEnd, [&] { return screen.highlighted(7); })) << t.screenText();
  for (int row = 5; row <= 7; ++row) EXPECT_NE(t.character(row, kWindowLeft), U'\u221A');
  t.sendKey(key::kHome);
  ASSERT_TRUE(screen.waitHighlighted(5)) << t.screenText();
  t.sendKey(key::kSpace);
  ASSERT_TRUE(t.waitFor([&] { return t.character(5, kWindowLeft) == U'\u221A'; }))
      << t.screenText();

  // In the prompt: the paste's characters are typed, and a character typed
  // after them, pasted or not; then Home and Esc act.
  t.sendKey(key::kF3);
  ASSERT_TRUE(t.waitForText(24, "JAM BASE path/name : C:\\JAM\\AREA002")) << t.screenText();
  t.sendKey(key::kEnd);
  t.sendBytes(pasted(paste.text));
  t.sendText("Q");
  const int fieldColumn = static_cast<int>(std::strlen("JAM BASE path/name : "));
  const std::string field = "C:\\JAM\\AREA002" + paste.typedInPrompt + "Q";
  ASSERT_TRUE(t.waitFor([&] {
    return t.cursorColumn() == fieldColumn + static_cast<int>(field.size());
  })) << t.screenText();
  ASSERT_TRUE(t.sendKeyUntil(key::kHome, [&] { return t.cursorColumn() == fieldColumn; }))
      << t.screenText();
  EXPECT_EQ(t.rowText(24).substr(fieldColumn, field.size() + 1), field + " ");
  t.sendKey(key::kEsc);
  ASSERT_TRUE(screen.ready()) << t.screenText();
  t.sendKey(key::kEsc);
  const auto end = t.waitExit();
  ASSERT_TRUE(end && end->exited) << t.screenText();
  EXPECT_EQ(end->exitCode, 0);
  EXPECT_FALSE(screen.drive.exists("FIDO/RIDARUZU.BAT"));
  // The terminal marked pastes while the screen was up, and no longer does.
  const std::string& out = t.terminalOutput();
  EXPECT_NE(out.find("\x1b[?2004h"), std::string::npos);
  EXPECT_GT(out.rfind("\x1b[?2004l"), out.rfind("\x1b[?2004h"));
}

INSTANTIATE_TEST_SUITE_P(
    Pastes, SelectionPasteTest,
    testing::Values(
        // Blanks and line ends tag and convert nothing; in the prompt only
        // the characters are typed, not line ends, Esc or Tab.
        PasteCase{"BlanksAndControlCharacters", "X \r\x1b\tY\n", "X Y"},
        // Latin-1 text, and a byte that begins no UTF-8 character.
        PasteCase{"Latin1Text", "voil\xe0", "voil"}, PasteCase{"ByteFF", "\xff", ""},
        PasteCase{"CutCharacterThenBlank", "\xc3 \xe2\x82", " "},
        // The end mark inside the text, followed by what would tag and convert.
        PasteCase{"EndMarkOfItsOwn", "x\x1b[201~  \r", "x  "},
        PasteCase{"EndMarkAndANewPaste", "\x1b[201~\r\x1b[200~y", "y"}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(SelectionTerminal, TwentyFourRowsShowTheKeyHelpOnTheLastRow) {
  Screen screen(300, 24);
  ASSERT_TRUE(screen.ready()) << screen.terminal->screenText();
  EXPECT_NE(screen.terminal->rowText(22).find(" 300  HMB area's found"), std::string::npos)
      << screen.terminal->screenText();
  EXPECT_NE(screen.terminal->rowText(21).find("\u2514"), std::string::npos);  // the frame's corner

  // End shows the last areas with the last one current on the window's last row.
  screen.terminal->sendKey(key::kEnd);
  ASSERT_TRUE(screen.terminal->waitForText(20, "AREA300")) << screen.terminal->screenText();
  EXPECT_TRUE(screen.waitHighlighted(20));
  EXPECT_NE(screen.terminal->rowText(5).find("AREA285"), std::string::npos);
  screen.terminal->sendKey(key::kHome);
  ASSERT_TRUE(screen.terminal->waitForText(5, "AREA001")) << screen.terminal->screenText();
  EXPECT_TRUE(screen.waitHighlighted(5));
  screen.terminal->sendKey(key::kEsc);
  const auto end = screen.terminal->waitExit();
  ASSERT_TRUE(end && end->exited);
  EXPECT_FALSE(screen.terminal->alternateScreen());
}

}  // namespace
}  // namespace tolvex::test
