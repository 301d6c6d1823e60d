// The real terminal, end to end: console_demo on a pseudo-terminal, read
// back through an emulated terminal.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "console/code_page.h"
#include "console/key_code.h"
#include "support/pty_harness.h"

namespace tolvex::test {
namespace {

constexpr int kGlyphTop = 2;
constexpr int kGlyphLeft = 1;
constexpr int kColourTop = 2;
constexpr int kColourLeft = 36;
constexpr char kReady[] = "Ready";

std::string demoProgram() {
  return std::string(TOLVEX_BINARY_DIR) + "/console_demo";
}

PtyOptions demoOptions() {
  PtyOptions options;
  options.program = demoProgram();
  return options;
}

// The demo on its pseudo-terminal, once its first screen is up.
struct Demo {
  explicit Demo(PtyOptions options = demoOptions()) : terminal(std::move(options)) {}

  bool ready() {
    return terminal.waitFor(
        [&] { return terminal.rowText(terminal.rows() - 1).find(kReady) == 0; });
  }
  // Waits until the status row shows the code of the n-th key read.
  bool showsKey(int count, KeyCode code) {
    char text[32];
    std::snprintf(text, sizeof text, "Key %d: 0x%04X", count, code);
    return terminal.waitForText(terminal.rows() - 1, text, std::chrono::milliseconds(3000));
  }
  // The terminal as it was before the demo: normal screen, cursor visible in
  // its default shape.
  void expectTerminalGivenBack() {
    EXPECT_FALSE(terminal.alternateScreen());
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_NE(terminal.cursorShape(), 2) << "cursor still underline";
    // Keypad transmit mode off again.
    const std::string& out = terminal.terminalOutput();
    EXPECT_LT(out.rfind("\x1b[?1h"), out.size() == 0 ? 1 : out.rfind("\x1b[?1l"));
  }

  PtyHarness terminal;
};

std::string utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

TEST(TerminalTest, ShowsAll256CodesAsGlyphsWithoutEffectOnTheTerminal) {
  Demo demo;
  ASSERT_TRUE(demo.ready()) << demo.terminal.screenText();
  PtyHarness& t = demo.terminal;
  for (int code = 0; code < 256; ++code) {
    const int row = kGlyphTop + code / 32;
    const int column = kGlyphLeft + code % 32;
    const char32_t expected = glyphOf(static_cast<unsigned char>(code));
    EXPECT_EQ(t.character(row, column), expected) << "code " << code;
  }
  // A tag with Tab, CR, ESC, BEL, FF and BS is shown cell by cell.
  EXPECT_EQ(t.rowText(12).substr(0, 26), "A tag with control bytes: ");
  for (const auto& [column, code] : std::vector<std::pair<int, unsigned char>>{
           {27, 0x09}, {28, 0x0D}, {29, 0x1B}, {33, 0x07}, {34, 0x0C}, {35, 0x08}}) {
    EXPECT_EQ(t.character(12, column), glyphOf(code)) << "column " << column;
  }
  // Nothing cleared, titled or rung: the frame and title are where they were.
  EXPECT_EQ(t.titlesSet(), 0);
  EXPECT_EQ(t.bells(), 0);
  EXPECT_EQ(t.character(1, 0), U'┌');
  EXPECT_EQ(t.character(10, 33), U'┘');
  EXPECT_NE(t.rowText(0).find("tolvex console demo"), std::string::npos);
  EXPECT_EQ(t.character(1, 35), U'╔');
  EXPECT_EQ(t.character(23, 40), U'─');
}

}  // namespace
}  // namespace tolvex::test
