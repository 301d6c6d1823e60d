// How whole runs of build/tolvex meet their terminal and the host: the
// terminal types, the line end after the last message, the limits a shell
// sets. Each runs on a pseudo-terminal, keys as a terminal sends them.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "convert/conversion_fixture.h"
#include "convert/unprivileged_run.h"
#include "support/pty_harness.h"

namespace tolvex::test {
namespace {

// GEcho in C:\GECHO with Hudson areas ALPHA01, ..., JAM bases to C:\FIDO\JAM.
struct TerminalRun {
  explicit TerminalRun(int areas = 20) {
    conversion.jamDirectory = "c:/fido/jam";
    conversion.writeSetup(numberedHudsonAreas(areas));
  }

  PtyOptions options() const { return realRunOptions(conversion, false); }

  ConversionWorld conversion;
};

TEST(TerminalRun, AWritePastTheFileSizeLimitEndsThroughTheFailurePath) {
  TerminalRun run(80);
  PtyOptions options = run.options();
  // Room for the batch file, not for the copy of the area file. The limit is
  // a multiple of the copy's blocks, so that a write begins exactly at it:
  // that write is the one that meets SIGXFSZ.
  ASSERT_GT(run.conversion.original.size(), 16384u);
  options.fileSizeLimit = 8192;
  PtyHarness terminal(options);
  ASSERT_TRUE(terminal.waitForText(22, kCountLine)) << terminal.screenText();
  terminal.sendKey(key::kF2);
  terminal.sendKey(key::kEnter);
  const auto end = terminal.waitExit();
  ASSERT_TRUE(end.has_value()) << terminal.screenText();
  EXPECT_TRUE(end->exited) << "killed by signal " << end->signal;
  EXPECT_EQ(end->exitCode, 8);
  EXPECT_EQ(terminal.standardError(), "\r\nUnable to back up AREAFILE.GE, nothing converted");
  EXPECT_FALSE(terminal.alternateScreen());
  EXPECT_EQ(run.conversion.areaFile(), run.conversion.original);
  EXPECT_FALSE(run.conversion.exists(kBatchFile));
}

TEST(TerminalRun, AFatalMessageOnTheTerminalEndsWithALineEnd) {
  TerminalRun run;
  PtyOptions options = run.options();
  options.arguments = {};
  options.standardOutputToTerminal = true;
  options.standardErrorToTerminal = true;
  PtyHarness terminal(options);
  const auto end = terminal.waitExit();
  ASSERT_TRUE(end && end->exited) << terminal.screenText();
  EXPECT_EQ(end->exitCode, 0);
  EXPECT_EQ(terminal.rowText(3).rfind("Syntax: tolvex <JAM BASE PATH>", 0), 0u)
      << terminal.screenText();
  // The shell's prompt starts on a line of its own.
  EXPECT_EQ(terminal.cursorRow(), 4);
  EXPECT_EQ(terminal.cursorColumn(), 0);
}

TEST(TerminalRun, AGechoDirectoryNamedWithEscapeSequencesShowsThemAsGlyphs) {
  TerminalRun run;
  ASSERT_EQ(std::remove(run.conversion.world.root.at("GECHO/SETUP.GE").c_str()), 0);
  PtyOptions options = run.options();
  options.environment.push_back("GE=C:\\\x1b]0;OWNED\x07\x1b[2J");
  PtyHarness terminal(options);
  const auto end = terminal.waitExit();
  ASSERT_TRUE(end && end->exited) << terminal.screenText();
  EXPECT_EQ(end->exitCode, 2);
  EXPECT_EQ(terminal.standardError(),
            "\r\nPath to GEcho not found or unable to open "
            "C:\\\u2190]0;OWNED\u2022\u2190[2J\\SETUP.GE");
}

TEST(TerminalRun, InTheCLocaleTheBannerShowsItsAsciiStandIns) {
  TerminalRun run;
  PtyOptions options = run.options();
  options.arguments = {};
  options.locale = "C";
  PtyHarness terminal(options);
  const auto end = terminal.waitExit();
  ASSERT_TRUE(end && end->exited) << terminal.screenText();
  EXPECT_EQ(end->exitCode, 0);
  EXPECT_EQ(terminal.standardOutput(),
            "tolvex - GEcho hudson messagebase to JAM converter  Version 1.11 B\r\n"
            "Copyright (C) 2026 the tolvex authors. All rights reserved.\r\n");
}

TEST(TerminalRun, KeysTypedBeforeTheSelectionScreenShowsAreNotUsed) {
  TerminalRun run(3);
  PtyHarness terminal(run.options());
  // Typed while the run starts and reads AREAFILE.GE: Space would tag
  // ALPHA01 and Enter convert it, unseen.
  terminal.sendKey(key::kSpace);
  terminal.sendKey(key::kEnter);
  ASSERT_TRUE(terminal.waitForText(22, kCountLine)) << terminal.screenText();
  // Keys typed once the screen shows are used.
  // End puts the bar (black on light grey) on the third area's row.
  ASSERT_TRUE(terminal.sendKeyUntil(key::kEnd, [&] {
    return terminal.background(7, 8) == 7 && terminal.foreground(7, 8) == 0;
  })) << terminal.screenText();
  EXPECT_EQ(tagMarks(terminal), 0) << terminal.screenText();
  terminal.sendKey(key::kEsc);
  const auto end = terminal.waitExit();
  ASSERT_TRUE(end && end->exited) << terminal.screenText();
  EXPECT_EQ(end->exitCode, 0);
  EXPECT_EQ(run.conversion.areaFile(), run.conversion.original);
  EXPECT_FALSE(run.conversion.exists(kBatchFile));
}

// How the run finds its terminal when standard input is redirected, and
// when there is no controlling terminal at all.
TEST(TerminalRun, TheScreenNeedsTheControllingTerminalNotStandardInput) {
  TerminalRun run(3);
  PtyOptions redirected = run.options();
  redirected.standardInputRedirected = true;
  redirected.standardOutputToTerminal = true;
  PtyHarness terminal(redirected);
  ASSERT_TRUE(terminal.waitForText(22, kCountLine)) << terminal.screenText();
  terminal.sendKey(key::kEsc);
  auto end = terminal.waitExit();
  ASSERT_TRUE(end && end->exited) << terminal.screenText();
  EXPECT_EQ(end->exitCode, 0);

  // Without one (`setsid tolvex`), before any GEcho file is read: none is there.
  ASSERT_EQ(std::remove(run.conversion.world.root.at("GECHO/SETUP.GE").c_str()), 0);
  PtyOptions detached = run.options();
  detached.controllingTerminal = false;
  PtyHarness noTerminal(detached);
  end = noTerminal.waitExit();
  ASSERT_TRUE(end && end->exited) << noTerminal.screenText();
  EXPECT_EQ(end->exitCode, 254);
  EXPECT_EQ(noTerminal.standardError().rfind("\r\ntolvex needs a terminal for its full screen: "
                                             "/dev/tty: ",
                                             0),
            0u)
      << noTerminal.standardError();
  EXPECT_EQ(noTerminal.terminalOutput(), "") << "nothing drawn";
}

// A terminal type and how a run meets it.
struct TypeCase {
  const char* name;
  const char* terminalType;  // empty: TERM unset
  const char* message;
};

class TerminalTypeTest : public testing::TestWithParam<TypeCase> {};

TEST_P(TerminalTypeTest, ATypeThatCannotShowTheScreenEndsTheRunBeforeAnyGechoFileIsRead) {
  // No SETUP.GE: a run that looked for it first would end with exit 2.
  TerminalRun run;
  ASSERT_EQ(std::remove(run.conversion.world.root.at("GECHO/SETUP.GE").c_str()), 0);
  PtyOptions options = run.options();
  options.terminalType = GetParam().terminalType;
  PtyHarness terminal(options);
  const auto end = terminal.waitExit();
  ASSERT_TRUE(end && end->exited) << terminal.screenText();
  EXPECT_EQ(end->exitCode, 254);
  EXPECT_EQ(terminal.standardError(), std::string("\r\n") + GetParam().message);
  EXPECT_EQ(terminal.terminalOutput(), "") << "nothing drawn blind";
}

INSTANTIATE_TEST_SUITE_P(
    Types, TerminalTypeTest,
    testing::Values(
        TypeCase{"Dumb", "dumb",
                 "The terminal type \"dumb\" cannot move the cursor and clear the screen."},
        TypeCase{"Unset", "", "TERM is not set: tolvex needs the terminal's type for its screen."},
        TypeCase{"Unknown", "no-such-terminal",
                 "The terminal type \"no-such-terminal\" is not known to this system."},
        // Its control bytes show as their glyphs: ESC as an arrow, BEL as a dot.
        TypeCase{"ControlBytes", "vt\x1b[2J\x07",
                 "The terminal type \"vt\u2190[2J\u2022\" is not known to this system."}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(TerminalRun, Vt100ShowsTheScreenWithoutItsPaddingMarks) {
  TerminalRun run(3);
  PtyOptions options = run.options();
  options.terminalType = "vt100";
  PtyHarness terminal(options);
  ASSERT_TRUE(terminal.waitForText(22, kCountLine)) << terminal.screenText();
  terminal.sendBytes("\x1a");  // Ctrl-Z, which gives the terminal back for a while
  ASSERT_TRUE(terminal.waitFor([&] { return terminal.stopped(); }));
  terminal.sendSignal(SIGCONT);
  ASSERT_TRUE(terminal.waitForText(22, kCountLine)) << terminal.screenText();
  terminal.sendKey(key::kEsc);
  const auto end = terminal.waitExit();
  ASSERT_TRUE(end && end->exited) << terminal.screenText();
  EXPECT_EQ(end->exitCode, 0);
  EXPECT_EQ(terminal.terminalOutput().find("$<"), std::string::npos);
}

// Where the operator is when the terminal shrinks below the screen.
struct ShrinkCase {
  const char* name;
  bool inPrompt;
};

class ShrunkTerminalTest : public testing::TestWithParam<ShrinkCase> {};

TEST_P(ShrunkTerminalTest, EscOnAShrunkTerminalEndsTheRunWritingNothing) {
  TerminalRun run;
  PtyHarness terminal(run.options());
  ASSERT_TRUE(terminal.waitForText(22, kCountLine)) << terminal.screenText();
  terminal.sendKey(key::kSpace);
  if (GetParam().inPrompt) {
    terminal.sendKey(key::kF3);
    ASSERT_TRUE(terminal.waitForText(24, "JAM BASE path/name")) << terminal.screenText();
  }
  terminal.resize(20, 70);
  ASSERT_TRUE(terminal.waitForText(0, "Terminal too small: 80x24 needed, 70x20 now. Esc leaves"))
      << terminal.screenText();
  ASSERT_TRUE(terminal.waitForText(1, "changing anything.")) << terminal.screenText();
  terminal.sendKey(key::kEnter);  // typed blind: dropped
  terminal.sendKey(key::kEsc);
  const auto end = terminal.waitExit();
  ASSERT_TRUE(end && end->exited) << terminal.screenText();
  EXPECT_EQ(end->exitCode, 0);
  EXPECT_FALSE(terminal.alternateScreen());
  EXPECT_EQ(run.conversion.areaFile(), run.conversion.original);
  EXPECT_FALSE(run.conversion.exists(kBatchFile));
}

INSTANTIATE_TEST_SUITE_P(Places, ShrunkTerminalTest,
                         testing::Values(ShrinkCase{"OnTheScreen", false},
                                         ShrinkCase{"InThePrompt", true}),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace tolvex::test
