// The real terminal, end to end: console_demo on a pseudo-terminal, read
// back through an emulated terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "screen/key_code.h"
#include "support/built_programs.h"
#include "support/pty_harness.h"
#include "support/temp_dir.h"
#include "text/code_page.h"

namespace tolvex::test {
namespace {

constexpr int kGlyphTop = 2;
constexpr int kGlyphLeft = 1;
constexpr int kColourTop = 2;
constexpr int kColourLeft = 58;
constexpr char kReady[] = "Ready";
constexpr int kBlockShape = 1;      // VTERM_PROP_CURSORSHAPE_BLOCK
constexpr int kUnderlineShape = 2;  // VTERM_PROP_CURSORSHAPE_UNDERLINE

std::string demoProgram() {
  return builtProgram("console_demo");
}

PtyOptions demoOptions(int rows = 25, std::string terminalType = "xterm-256color") {
  PtyOptions options;
  options.program = demoProgram();
  options.rows = rows;
  options.terminalType = std::move(terminalType);
  return options;
}

// The demo on its pseudo-terminal, once its first screen is up.
struct Demo {
  explicit Demo(PtyOptions options = demoOptions()) : terminal(std::move(options)) {}

  // The model's status row, 24, is the terminal's last row on 24 rows.
  int statusRow() const { return terminal.rows() == 24 ? 23 : 24; }
  bool ready() {
    return terminal.waitFor([&] { return terminal.rowText(statusRow()).find(kReady) == 0; });
  }
  // Waits until the status row shows the code of the n-th key read.
  bool showsKey(int count, KeyCode code) {
    return terminal.waitFor([&] { return showing(count, code); }, std::chrono::milliseconds(3000));
  }
  // Whether the status row shows the code of the n-th key read now.
  bool showing(int count, KeyCode code) const {
    char text[32];
    std::snprintf(text, sizeof text, "Key %d: 0x%04X", count, code);
    return terminal.rowText(statusRow()).find(text) != std::string::npos;
  }
  // The terminal as it was before the demo: normal screen, cursor visible in
  // its default shape.
  void expectTerminalGivenBack() {
    EXPECT_FALSE(terminal.alternateScreen());
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_NE(terminal.cursorShape(), kUnderlineShape) << "cursor still underline";
    // Keypad transmit mode (xterm's application cursor keys) and the marks
    // around pasted text are off again.
    const std::string& out = terminal.terminalOutput();
    for (const auto& [on, off] :
         {std::pair{"\x1b[?1h", "\x1b[?1l"}, std::pair{"\x1b[?2004h", "\x1b[?2004l"}}) {
      const std::size_t lastOn = out.rfind(on);
      if (lastOn == std::string::npos) continue;
      const std::size_t lastOff = out.rfind(off);
      EXPECT_TRUE(lastOff != std::string::npos && lastOff > lastOn) << "still on: " << on + 1;
    }
    // Line editing and echo as the shell had them.
    EXPECT_TRUE(terminal.modesGivenBack());
  }
  // Waits for the end and checks the exit code.
  void expectExit(int exitCode) {
    const std::optional<ProgramEnd> end = terminal.waitExit();
    ASSERT_TRUE(end.has_value()) << "still running:\n" << terminal.screenText();
    EXPECT_TRUE(end->exited) << "killed by signal " << end->signal;
    EXPECT_EQ(end->exitCode, exitCode);
  }

  PtyHarness terminal;
};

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
  EXPECT_EQ(t.character(1, kColourLeft - 1), U'╔');
  EXPECT_EQ(t.character(23, 40), U'─');
}

// One key as the terminal sends it and the code it must arrive as.
struct KeyCase {
  const char* name;
  std::string sent;  // empty: terminfo's string for the code
  KeyCode code;
};

class KeyDecodingTest : public testing::TestWithParam<const char*> {};

TEST_P(KeyDecodingTest, DecodesEveryKeyOfTheTerminalType) {
  Demo demo(demoOptions(25, GetParam()));
  ASSERT_TRUE(demo.ready()) << demo.terminal.screenText();
  const std::vector<KeyCase> cases = {
      {"Up", "", key::kUp},
      {"Down", "", key::kDown},
      {"Left", "", key::kLeft},
      {"Right", "", key::kRight},
      {"Home", "", key::kHome},
      {"End", "", key::kEnd},
      {"PgUp", "", key::kPgUp},
      {"PgDn", "", key::kPgDn},
      {"Ins", "", key::kIns},
      {"Del", "", key::kDel},
      {"F1", "", key::kF1},
      {"F2", "", key::kF2},
      {"F3", "", key::kF3},
      {"F4", "", key::kF4},
      {"F5", "", key::kF5},
      {"F6", "", key::kF6},
      {"F7", "", key::kF7},
      {"F8", "", key::kF8},
      {"F9", "", key::kF9},
      {"F11", "", key::kF11},
      {"F12", "", key::kF12},
      {"terminal's Backspace", "", key::kBackspace},
      {"^H", "\x08", key::kBackspace},
      {"^?", "\x7f", key::kBackspace},
      {"CR", "\r", key::kEnter},
      {"LF", "\n", key::kEnter},
      {"Tab", "\t", key::kTab},
      {"Esc alone", "\x1b", key::kEsc},
      {"Alt+x", "\x1bx", key::altLetter('x')},
      {"a", "a", 0x61},
      {"e acute", "\xc3\xa9", 0x82},
      {"sharp s", "\xc3\x9f", 0xE1},
      {"Ctrl-A", "\x01", 0x01},
      // Forms another terminal sends than the entry names (tmux under an
      // xterm TERM sends End so) are keys, not Esc.
      {"End as tmux sends it", "\x1b[4~", key::kEnd},
      {"Home as rxvt sends it", "\x1b[7~", key::kHome},
      // The keypad in application mode: Enter, and characters as NumLock
      // gives them, whether or not the entry names the form.
      {"keypad Enter", "\x1bOM", key::kEnter},
      {"keypad 0", "\x1bOp", 0x30},
      {"keypad 1", "\x1bOq", 0x31},
      {"keypad 3", "\x1bOs", 0x33},
      {"keypad 5", "\x1bOu", 0x35},
      {"keypad 7", "\x1bOw", 0x37},
      {"keypad 9", "\x1bOy", 0x39},
      {"keypad *", "\x1bOj", 0x2A},
      {"keypad +", "\x1bOk", 0x2B},
      {"keypad -", "\x1bOm", 0x2D},
      {"keypad .", "\x1bOn", 0x2E},
      {"keypad /", "\x1bOo", 0x2F},
  };
  int count = 0;
  for (const KeyCase& keyCase : cases) {
    SCOPED_TRACE(keyCase.name);
    if (keyCase.sent.empty()) {
      demo.terminal.sendKey(keyCase.code);
    } else {
      demo.terminal.sendBytes(keyCase.sent);
    }
    ASSERT_TRUE(demo.showsKey(++count, keyCase.code)) << demo.terminal.rowText(24);
  }
  // A character without a code page 437 code, a picture character of a
  // control code (typed, it must not act as Enter or Esc), and a sequence of
  // no known key, are no key: the next key read is the one after them.
  demo.terminal.sendText("\xe2\x82\xac");             // the euro sign
  demo.terminal.sendText("\xe2\x99\xaa");             // the note, the glyph of 0x0D
  demo.terminal.sendText("\xe2\x86\x90");             // the left arrow, the glyph of 0x1B
  demo.terminal.sendBytes("\x1b[99~");                // a sequence of no known key
  demo.terminal.sendBytes("\x1bO2P");                 // Shift+F1 as older terminals send it
  demo.terminal.sendBytes("\x1b[200~a \r\x1b[201~");  // a paste, which is no key
  // A key that follows a paste at once counts as part of it: b is typed
  // until it shows, as the next key read.
  ++count;
  ASSERT_TRUE(demo.terminal.sendKeyUntil(0x62, [&] { return demo.showing(count, 0x62); }))
      << demo.terminal.rowText(24);
  // F10 ends the demo normally.
  demo.terminal.sendKey(key::kF10);
  demo.expectExit(0);
}

INSTANTIATE_TEST_SUITE_P(TerminalTypes, KeyDecodingTest,
                         testing::Values("xterm-256color", "xterm", "tmux-256color", "linux",
                                         "screen"),
                         [](const auto& instance) {
                           std::string name = instance.param;
                           std::erase(name, '-');
                           return name;
                         });

TEST(TerminalTest, EntersTheAlternateScreenAndGivesTheTerminalBackAtTheEnd) {
  Demo demo;
  PtyHarness& t = demo.terminal;
  ASSERT_TRUE(demo.ready());
  EXPECT_TRUE(t.alternateScreen());
  EXPECT_EQ(t.standardOutput(), "console demo: started\r\n");
  // The underline cursor, then the end with the cursor in its default shape.
  t.sendKey(key::kF8);
  ASSERT_TRUE(demo.showsKey(1, key::kF8));
  ASSERT_TRUE(t.waitFor([&] { return t.cursorShape() == kUnderlineShape; }));
  EXPECT_TRUE(t.cursorVisible());
  t.sendKey(key::kF7);
  ASSERT_TRUE(t.waitFor([&] { return !t.cursorVisible(); }));
  t.sendKey(key::kF10);
  demo.expectExit(0);
  demo.expectTerminalGivenBack();
  EXPECT_EQ(t.standardOutput(), "console demo: started\r\nconsole demo: ended\r\n");
  EXPECT_EQ(t.standardError(), "");
}

// Whether the terminal received a DECSCUSR sequence (CSI n SP q), the only
// form the entries' Ss and Se take.
bool sentCursorShape(const std::string& output) {
  for (std::size_t at = output.find(" q"); at != std::string::npos;
       at = output.find(" q", at + 1)) {
    std::size_t start = at;
    while (start > 0 && output[start - 1] >= '0' && output[start - 1] <= '9') --start;
    if (start >= 2 && output.compare(start - 2, 2, "\x1b[") == 0) return true;
  }
  return false;
}

TEST(TerminalTest, TheCursorShapeChangesOnlyWhereTheEntrySaysHowAndGoesBackWithItsReset) {
  // xterm's entry has Ss and Se (Se is the steady block, "\x1b[2 q").
  Demo demo;
  PtyHarness& t = demo.terminal;
  ASSERT_TRUE(demo.ready());
  t.sendKey(key::kF8);
  ASSERT_TRUE(t.waitFor([&] { return t.cursorShape() == kUnderlineShape; }));
  t.sendKey(key::kF10);
  demo.expectExit(0);
  const std::string& out = t.terminalOutput();
  EXPECT_GT(out.rfind("\x1b[2 q"), out.rfind("\x1b[4 q")) << "reset after the last change";
  EXPECT_EQ(out.find("\x1b[0 q"), std::string::npos);
  EXPECT_EQ(t.cursorShape(), kBlockShape);

  for (const char* terminalType : {"xterm-256color", "rxvt-unicode-256color"}) {
    SCOPED_TRACE(terminalType);
    Demo other(demoOptions(25, terminalType));
    ASSERT_TRUE(other.ready());
    // urxvt's entry has no Ss: showing the cursor changes no shape there.
    if (std::string(terminalType) != "xterm-256color") {
      other.terminal.sendKey(key::kF8);
      ASSERT_TRUE(other.showsKey(1, key::kF8));
    }
    other.terminal.sendKey(key::kF10);
    other.expectExit(0);
    EXPECT_FALSE(sentCursorShape(other.terminal.terminalOutput()))
        << "nothing sent for a shape never changed";
  }
}

TEST(TerminalTest, TheLineInputsCursorShowsTheInsertState) {
  Demo demo;
  PtyHarness& t = demo.terminal;
  ASSERT_TRUE(demo.ready());
  t.sendAltLetter('l');
  ASSERT_TRUE(t.waitFor([&] { return t.cursorShape() == kUnderlineShape; }));
  t.sendText("ab");
  t.sendKey(key::kIns);
  ASSERT_TRUE(t.waitFor([&] { return t.cursorShape() == kBlockShape; }));
  t.sendKey(key::kHome);
  t.sendText("X");
  t.sendKey(key::kIns);
  ASSERT_TRUE(t.waitFor([&] { return t.cursorShape() == kUnderlineShape; }));
  t.sendKey(key::kEnter);
  ASSERT_TRUE(t.waitForText(20, "Line: Xab")) << t.screenText();
  t.sendKey(key::kF10);
  demo.expectExit(0);
  demo.expectTerminalGivenBack();
}

TEST(TerminalTest, TwentyFourRowsShowTheModelWithoutRow23) {
  Demo demo(demoOptions(24));
  PtyHarness& t = demo.terminal;
  ASSERT_TRUE(demo.ready()) << t.screenText();
  EXPECT_EQ(t.rowText(22).substr(0, 31), "Row 22, the last above the line");
  EXPECT_EQ(t.rowText(23).substr(0, 5), "Ready");
  EXPECT_EQ(t.rowText(0).substr(0, 21), "  tolvex console demo");
  EXPECT_EQ(t.character(10, 33), U'┘');
}

TEST(TerminalTest, ResizeRepaintsWithoutAKeyAndATooSmallTerminalKeepsTheState) {
  Demo demo;
  PtyHarness& t = demo.terminal;
  ASSERT_TRUE(demo.ready());
  t.sendBytes("a");
  ASSERT_TRUE(demo.showsKey(1, 0x61));
  t.resize(24, 80);
  ASSERT_TRUE(t.waitForText(23, "Key 1: 0x0061")) << t.screenText();
  EXPECT_EQ(t.rowText(22).substr(0, 31), "Row 22, the last above the line");
  t.resize(20, 70);
  ASSERT_TRUE(t.waitForText(0, "Terminal too small")) << t.screenText();
  t.resize(30, 100);
  ASSERT_TRUE(t.waitForText(24, "Key 1: 0x0061")) << t.screenText();
  EXPECT_EQ(t.rowText(0).substr(0, 21), "  tolvex console demo");
  EXPECT_EQ(t.character(1, 0), U'┌');
  t.sendBytes("b");
  EXPECT_TRUE(demo.showsKey(2, 0x62)) << t.screenText();
}

// A PC attribute and how the emulated terminal must show it.
struct ColourCase {
  int row, column;
  const char* what;
  int foreground, background;
  bool bold, reverse;
};

void expectColours(PtyHarness& t, const std::vector<ColourCase>& cases) {
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(t.foreground(c.row, c.column), c.foreground);
    EXPECT_EQ(t.background(c.row, c.column), c.background);
    EXPECT_EQ(t.bold(c.row, c.column), c.bold);
    EXPECT_EQ(t.reverse(c.row, c.column), c.reverse);
  }
}

// The colour table's cell for an attribute.
int colourRow(unsigned char attribute) {
  return kColourTop + (attribute >> 4);
}
int colourColumn(unsigned char attribute) {
  return kColourLeft + (attribute & 0x0F);
}

TEST(TerminalTest, ShowsPcColoursWithSixteenColours) {
  Demo demo;
  ASSERT_TRUE(demo.ready());
  expectColours(demo.terminal, {
                                   {colourRow(0x07), colourColumn(0x07), "07", 7, 0, false, false},
                                   {colourRow(0x70), colourColumn(0x70), "70", 0, 7, false, false},
                                   {colourRow(0x1E), colourColumn(0x1E), "1E", 11, 4, false, false},
                                   {colourRow(0x4F), colourColumn(0x4F), "4F", 15, 1, false, false},
                                   {colourRow(0x36), colourColumn(0x36), "36", 3, 6, false, false},
                                   {colourRow(0xC0), colourColumn(0xC0), "C0", 0, 9, false, false},
                                   {colourRow(0x59), colourColumn(0x59), "59", 12, 5, false, false},
                               });
}

TEST(TerminalTest, ShowsBrightForegroundAsBoldWithEightColours) {
  Demo demo(demoOptions(25, "xterm"));
  ASSERT_TRUE(demo.ready());
  expectColours(demo.terminal, {
                                   {colourRow(0x07), colourColumn(0x07), "07", 7, 0, false, false},
                                   {colourRow(0x1E), colourColumn(0x1E), "1E", 3, 4, true, false},
                                   {colourRow(0xC0), colourColumn(0xC0), "C0", 0, 1, false, false},
                               });
}

TEST(TerminalTest, ShowsTheHighlightAsReverseVideoWithNoColour) {
  PtyOptions options = demoOptions();
  options.environment = {"NO_COLOR=1"};
  Demo demo(options);
  ASSERT_TRUE(demo.ready());
  expectColours(demo.terminal,
                {
                    {14, 0, "normal 07", kDefaultColour, kDefaultColour, false, false},
                    {14, 10, "enhanced 70", kDefaultColour, kDefaultColour, false, true},
                    {14, 22, "bright 0F", kDefaultColour, kDefaultColour, true, false},
                });
}

TEST(TerminalTest, DrawsLinesWithTheTerminalsLineSetOutsideUtf8) {
  PtyOptions options = demoOptions();
  options.locale = "C";
  Demo demo(options);
  PtyHarness& t = demo.terminal;
  ASSERT_TRUE(demo.ready()) << t.screenText();
  EXPECT_EQ(t.character(1, 0), U'┌');
  EXPECT_EQ(t.character(10, 33), U'┘');
  EXPECT_EQ(t.character(1, kColourLeft - 1), U'┌') << "double lines as single ones";
  EXPECT_EQ(t.character(23, 40), U'─');
  for (int code = 0; code < 256; ++code) {
    const char32_t shown = t.character(kGlyphTop + code / 32, kGlyphLeft + code % 32);
    EXPECT_TRUE((shown >= 0x20 && shown < 0x7F) || (shown >= 0x2500 && shown < 0x2580))
        << "code " << code << " shown as U+" << std::hex << static_cast<int>(shown);
  }
  EXPECT_EQ(t.character(kGlyphTop + 0xE1 / 32, kGlyphLeft + 0xE1 % 32),
            static_cast<char32_t>(asciiStandIn(0xE1)));
}

TEST(TerminalTest, WithoutAlternateScreenTheEndClearsTheScreen) {
  Demo demo(demoOptions(25, "linux"));
  PtyHarness& t = demo.terminal;
  ASSERT_TRUE(demo.ready());
  EXPECT_FALSE(t.alternateScreen());
  t.sendKey(key::kF10);
  demo.expectExit(0);
  for (int row = 0; row < t.rows(); ++row) {
    EXPECT_EQ(t.rowText(row), std::string(80, ' ')) << "row " << row;
  }
  EXPECT_TRUE(t.cursorVisible());
}

TEST(TerminalTest, TheEntrysPaddingNeverReachesTheTerminal) {
  // vt100 pads its clear ("$<50>"), which the end and a suspend send.
  Demo demo(demoOptions(25, "vt100"));
  PtyHarness& t = demo.terminal;
  ASSERT_TRUE(demo.ready()) << t.screenText();
  t.sendBytes("\x1a");  // Ctrl-Z
  ASSERT_TRUE(t.waitFor([&] { return t.stopped(); }));
  t.sendSignal(SIGCONT);
  ASSERT_TRUE(demo.ready()) << t.screenText();
  // vt100's entry names keypad 8 as its F10; the VT220 form is F10 anywhere.
  t.sendBytes("\x1b[21~");
  demo.expectExit(0);
  EXPECT_EQ(t.terminalOutput().find("$<"), std::string::npos);
  EXPECT_EQ(t.rowText(0), std::string(80, ' ')) << "the end clears the screen";
}

// A way the run ends from outside, and the exit code it ends with.
struct EndCase {
  const char* name;
  int signal;         // sent to the process, or 0
  const char* typed;  // typed on the terminal when no signal is sent
  int exitCode;
};

class EndingTest : public testing::TestWithParam<EndCase> {};

TEST_P(EndingTest, GivesTheTerminalBack) {
  const EndCase& endCase = GetParam();
  Demo demo;
  ASSERT_TRUE(demo.ready());
  if (endCase.signal != 0) {
    demo.terminal.sendSignal(endCase.signal);
  } else {
    demo.terminal.sendBytes(endCase.typed);
  }
  demo.expectExit(endCase.exitCode);
  demo.expectTerminalGivenBack();
  EXPECT_EQ(demo.terminal.standardOutput(), "console demo: started\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EndingTest,
    testing::Values(EndCase{"SIGTERM", SIGTERM, "", 143}, EndCase{"SIGHUP", SIGHUP, "", 129},
                    EndCase{"SIGINT", SIGINT, "", 130}, EndCase{"SIGUSR1", SIGUSR1, "", 138},
                    EndCase{"SIGUSR2", SIGUSR2, "", 140}, EndCase{"SIGPIPE", SIGPIPE, "", 141},
                    EndCase{"SIGALRM", SIGALRM, "", 142}, EndCase{"SIGPROF", SIGPROF, "", 155},
                    EndCase{"CtrlC", 0, "\x03", 130}, EndCase{"CtrlBackslash", 0, "\x1c", 131}),
    [](const auto& instance) { return std::string(instance.param.name); });

// Whether this test process may let its children leave core files.
// AddressSanitizer turns core files off in the programs it builds.
bool coreDumpsAllowed() {
#ifdef __SANITIZE_ADDRESS__
  return false;
#else
  rlimit limit{};
  return getrlimit(RLIMIT_CORE, &limit) == 0 && limit.rlim_max != 0;
#endif
}

class FaultTest : public testing::TestWithParam<int> {};

TEST_P(FaultTest, GivesTheTerminalBackAndLetsTheSignalEndTheProcessWithItsCoreDump) {
  // The signals of a fault of the program's own: no safe point comes after
  // them, so the terminal is given back from the handler.
  const int signal = GetParam();
  TempDir scratch;
  PtyOptions options = demoOptions();
  options.workingDirectory = scratch.path();
  options.coreDumps = true;
  Demo demo(options);
  PtyHarness& t = demo.terminal;
  ASSERT_TRUE(demo.ready());
  // The underline cursor, which the end must give back as the entry's reset.
  t.sendKey(key::kF8);
  ASSERT_TRUE(t.waitFor([&] { return t.cursorShape() == kUnderlineShape; }));
  t.sendSignal(signal);
  const std::optional<ProgramEnd> end = t.waitExit();
  ASSERT_TRUE(end.has_value()) << t.screenText();
  EXPECT_FALSE(end->exited) << "exit code " << end->exitCode;
  EXPECT_EQ(end->signal, signal);
  if (coreDumpsAllowed()) {
    EXPECT_TRUE(end->coreDumped);
  }
  demo.expectTerminalGivenBack();
  EXPECT_EQ(t.cursorShape(), kBlockShape);
}

INSTANTIATE_TEST_SUITE_P(Signals, FaultTest,
                         testing::Values(SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP),
                         [](const auto& instance) { return sigabbrev_np(instance.param); });

TEST(TerminalTest, AFailureGivesTheTerminalBackBeforeItsMessage) {
  Demo demo;
  ASSERT_TRUE(demo.ready());
  demo.terminal.sendAltLetter('f');
  demo.expectExit(254);
  demo.expectTerminalGivenBack();
  EXPECT_EQ(demo.terminal.standardError(), "\r\nNot enough memory for requested block.\r\n");
}

TEST(TerminalTest, ATooSmallTerminalEndsTheRunWithItsSize) {
  Demo demo(demoOptions(20));
  demo.expectExit(254);
  demo.expectTerminalGivenBack();
  const std::string& message = demo.terminal.standardError();
  EXPECT_NE(message.find("80 columns and 20 rows"), std::string::npos) << message;
  EXPECT_NE(message.find("at least 80 columns and 24 rows"), std::string::npos) << message;
}

TEST(TerminalTest, ATerminalThatGoesAwayEndsTheRunAsAHangup) {
  for (const bool ignoreHangup : {false, true}) {
    SCOPED_TRACE(ignoreHangup ? "SIGHUP ignored" : "SIGHUP delivered");
    PtyOptions options = demoOptions();
    options.ignoreHangup = ignoreHangup;
    Demo demo(options);
    ASSERT_TRUE(demo.ready());
    demo.terminal.closeTerminal();
    demo.expectExit(129);
    EXPECT_EQ(demo.terminal.standardOutput(), "console demo: started\r\n");
  }
}

TEST(TerminalTest, WithoutAControllingTerminalTheRunEndsAsForAnUnusableTerminal) {
  // A session of its own with no terminal at all, as from cron.
  TempDir scratch;
  const std::string errorFile = scratch.at("stderr");
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, errorFile.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  const std::string program = demoProgram();
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &files, &attributes, argv, environ), 0);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  const int exited = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  pollfd wait{exited, POLLIN, 0};
  const bool ended = poll(&wait, 1, 5000) == 1;
  if (!ended) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(exited);
  ASSERT_TRUE(ended);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 254);
  EXPECT_EQ(scratch.readFile("stderr").rfind("\r\ntolvex needs a terminal for its full screen", 0),
            0u)
      << scratch.readFile("stderr");
}

TEST(TerminalTest, HeldSignalsWaitForTheRelease) {
  for (const int signal : {SIGTERM, SIGUSR1}) {
    SCOPED_TRACE(strsignal(signal));
    Demo demo;
    PtyHarness& t = demo.terminal;
    ASSERT_TRUE(demo.ready());
    t.sendKey(key::kF5);
    ASSERT_TRUE(demo.showsKey(1, key::kF5));
    t.sendSignal(signal);
    t.sendBytes("a");
    ASSERT_TRUE(demo.showsKey(2, 0x61)) << "ended while signals were held";
    t.sendKey(key::kF6);
    demo.expectExit(128 + signal);
    demo.expectTerminalGivenBack();
  }
}

// A run that completes what it held the signals for takes the ending that
// came meanwhile, also once the terminal is given back, instead of being
// ended by it; without one there is none to take.
TEST(TerminalTest, AHeldEndingIsTakenByARunThatCompletes) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, 0}) {
    SCOPED_TRACE(signal);
    Demo demo;
    PtyHarness& t = demo.terminal;
    ASSERT_TRUE(demo.ready());
    t.sendKey(key::kF5);
    ASSERT_TRUE(demo.showsKey(1, key::kF5));
    if (signal != 0) t.sendSignal(signal);
    t.sendBytes("a");
    ASSERT_TRUE(demo.showsKey(2, 0x61)) << "ended while signals were held";
    t.sendBytes("\x1bt");  // Alt+T
    demo.expectExit(100 + signal);
    demo.expectTerminalGivenBack();
  }
}

TEST(TerminalTest, SuspendGivesTheTerminalBackAndContinueRepaints) {
  Demo demo;
  PtyHarness& t = demo.terminal;
  ASSERT_TRUE(demo.ready());
  t.sendBytes("a");
  ASSERT_TRUE(demo.showsKey(1, 0x61));
  t.sendBytes("\x1a");  // Ctrl-Z
  ASSERT_TRUE(t.waitFor([&] { return t.stopped(); }));
  ASSERT_TRUE(t.waitFor([&] { return !t.alternateScreen(); }));
  EXPECT_TRUE(t.cursorVisible());
  t.sendSignal(SIGCONT);
  ASSERT_TRUE(t.waitFor([&] { return t.alternateScreen(); }));
  ASSERT_TRUE(demo.showsKey(1, 0x61)) << t.screenText();
  EXPECT_EQ(t.rowText(0).substr(0, 21), "  tolvex console demo");
  t.sendBytes("b");
  EXPECT_TRUE(demo.showsKey(2, 0x62));
}

TEST(TerminalTest, ASignalThatEndsTheRunWhileSuspendedEndsItOnContinue) {
  Demo demo;
  PtyHarness& t = demo.terminal;
  ASSERT_TRUE(demo.ready());
  t.sendSignal(SIGTSTP);
  ASSERT_TRUE(t.waitFor([&] { return t.stopped(); }));
  t.sendSignal(SIGTERM);
  t.sendSignal(SIGCONT);
  demo.expectExit(143);
  demo.expectTerminalGivenBack();
}

}  // namespace
}  // namespace tolvex::test
