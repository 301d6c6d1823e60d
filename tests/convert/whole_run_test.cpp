// Whole conversions end to end: build/tolvex on a pseudo-terminal, keys as a
// terminal sends them, the files and the standard output read afterwards.
#include <gtest/gtest.h>

#include <string>

#include "convert/conversion_fixture.h"
#include "convert/unprivileged_run.h"
#include "support/pty_harness.h"

namespace tolvex::test {
namespace {

// The end of redirected standard output is compared with this text, so nothing may follow the last
// word there, not even a line end. On a terminal a line end does follow, which the next test sees
// in the cursor's position.
constexpr char kHints[] =
    "\r\nCopy ZELCONV.EXE and RIDARUZU.BAT to your messagebase directory\r\nand run RIDARUZU.BAT";

// The order of the areas is the index that recordPath and offsets take: 0, 1 and 2 are Hudson
// areas on boards 7, 1 and 12, and 3 is an area that has a JAM base from the start.
struct RealRun {
  RealRun() {
    conversion.jamDirectory = "c:/fido/jam";
    conversion.writeSetup({hudsonArea("FIDO.SYSOP", 7), hudsonArea("NETMAIL", 1),
                           hudsonArea("R34.ADVERTISE", 12), jamArea("OLD", 150, "C:\\JAM\\OLD")});
  }

  PtyOptions options() const { return realRunOptions(conversion, false); }

  // Takes the path from 112 bytes into the area's record up to its NUL. The offsets belong to the
  // file as it was set up, so this relies on the run changing records in place without moving
  // them.
  std::string recordPath(int area) const {
    const std::string bytes = conversion.areaFile();
    const std::size_t at = conversion.offsets[area] + 112;
    return bytes.substr(at, bytes.find('\0', at) - at);
  }

  ConversionWorld conversion;
};

TEST(WholeRun, TwoTaggedAreasAreConvertedAndTheHintsFollow) {
  RealRun run;
  PtyHarness terminal(run.options());
  ASSERT_TRUE(terminal.waitForText(22, kCountLine)) << terminal.screenText();
  // Space tags the current area and moves the bar on by one: from area 0 to 1, then Down takes it
  // to 2, where the second Space tags again. That is why records 0 and 2 change.
  terminal.sendKey(key::kSpace);
  terminal.sendKey(key::kDown);
  terminal.sendKey(key::kSpace);
  terminal.sendKey(key::kEnter);
  const auto end = terminal.waitExit();
  ASSERT_TRUE(end && end->exited) << terminal.screenText();
  EXPECT_EQ(end->exitCode, 0) << terminal.standardError();

  EXPECT_EQ(run.recordPath(0), "C:\\FIDO\\JAM\\FIDOSYS");
  EXPECT_EQ(run.recordPath(2), "C:\\FIDO\\JAM\\R34ADV");
  // The type word of NETMAIL, which the bar passed untagged, must still read 1 for Hudson.
  EXPECT_EQ(wordIn(run.conversion.areaFile(), run.conversion.offsets[1] + 242), 1);
  const std::string batch = run.conversion.batchFile();
  // The numbers are the boards the areas had before the run, 7 and 12, in the order of the area
  // file. The empty lines around them are part of the match, so a third ZELCONV line would be
  // noticed.
  EXPECT_NE(batch.find("\r\n\r\nZELCONV 7 C:\\FIDO\\JAM\\FIDOSYS\r\n"
                       "ZELCONV 12 C:\\FIDO\\JAM\\R34ADV\r\n\r\n"),
            std::string::npos)
      << batch;
  EXPECT_TRUE(terminal.standardOutput().ends_with(kHints)) << terminal.standardOutput();
  EXPECT_FALSE(terminal.alternateScreen());
}

// Standard output not redirected: banner and hints stand on the terminal's
// own screen, which comes back as it was when the full screen ends.
TEST(WholeRun, WithStandardOutputOnTheTerminalTheHintsFollowTheBanner) {
  RealRun run;
  PtyOptions options = run.options();
  options.standardOutputToTerminal = true;
  PtyHarness terminal(options);
  ASSERT_TRUE(terminal.waitForText(22, kCountLine)) << terminal.screenText();
  terminal.sendKey(key::kSpace);
  terminal.sendKey(key::kEnter);
  const auto end = terminal.waitExit();
  ASSERT_TRUE(end && end->exited) << terminal.screenText();
  EXPECT_EQ(end->exitCode, 0) << terminal.standardError();
  EXPECT_FALSE(terminal.alternateScreen());
  EXPECT_EQ(terminal.rowText(0).rfind("tolvex - GEcho hudson messagebase to JAM converter", 0), 0u)
      << terminal.screenText();
  EXPECT_EQ(terminal.rowText(1).rfind("Copyright", 0), 0u) << terminal.screenText();
  // The hints begin with a line end of their own. The banner leaves the cursor at the start of row
  // 2, so that row stays empty and the text starts on row 3.
  EXPECT_EQ(terminal.rowText(3).rfind("Copy ZELCONV.EXE and RIDARUZU.BAT", 0), 0u)
      << terminal.screenText();
  EXPECT_EQ(terminal.rowText(4).rfind("and run RIDARUZU.BAT", 0), 0u) << terminal.screenText();
  // The shell's prompt starts on a line of its own.
  EXPECT_EQ(terminal.cursorRow(), 5);
  EXPECT_EQ(terminal.cursorColumn(), 0);
}

TEST(WholeRun, EscChangesNothingAndShowsNoHints) {
  RealRun run;
  PtyHarness terminal(run.options());
  ASSERT_TRUE(terminal.waitForText(22, kCountLine)) << terminal.screenText();
  // Areas are tagged before Esc, so the test shows that a selection already made is dropped
  // without a trace on disk.
  terminal.sendKey(key::kF2);
  terminal.sendKey(key::kEsc);
  const auto end = terminal.waitExit();
  ASSERT_TRUE(end && end->exited);
  EXPECT_EQ(end->exitCode, 0);
  EXPECT_EQ(run.conversion.areaFile(), run.conversion.original);
  EXPECT_FALSE(run.conversion.exists(kBatchFile));
  EXPECT_EQ(terminal.standardOutput().find("RIDARUZU"), std::string::npos);
}

// The operator gives the current area a base name of their own with F3.
TEST(WholeRun, APathChangedWithF3ReachesRecordAndBatchFile) {
  RealRun run;
  PtyHarness terminal(run.options());
  ASSERT_TRUE(terminal.waitForText(22, kCountLine)) << terminal.screenText();
  terminal.sendKey(key::kDown);
  terminal.sendKey(key::kF3);
  ASSERT_TRUE(terminal.waitForText(24, "JAM BASE path/name : ")) << terminal.screenText();
  // The prompt opens with the proposed C:\FIDO\JAM\NETMAIL. The cursor has to be at its end, or
  // the backspaces would not remove exactly the seven letters of the name.
  terminal.sendKey(key::kEnd);
  for (int i = 0; i < 7; ++i) terminal.sendKey(key::kBackspace);  // NETMAIL
  terminal.sendText("mail");
  terminal.sendKey(key::kEnter);
  // The path appears in upper case although it was typed in lower case. Waiting for it in the list
  // also makes sure the prompt has closed, so that the next Space tags the area instead of being
  // typed.
  ASSERT_TRUE(terminal.waitForText(6, "C:\\FIDO\\JAM\\MAIL")) << terminal.screenText();
  terminal.sendKey(key::kSpace);
  terminal.sendKey(key::kEnter);
  const auto end = terminal.waitExit();
  ASSERT_TRUE(end && end->exited) << terminal.screenText();
  EXPECT_EQ(end->exitCode, 0) << terminal.standardError();

  EXPECT_EQ(run.recordPath(1), "C:\\FIDO\\JAM\\MAIL");
  // The converted record moves to board 201, while the batch line below still names the old board
  // 1.
  EXPECT_EQ(wordIn(run.conversion.areaFile(), run.conversion.offsets[1] + 224), 201);
  EXPECT_NE(run.conversion.batchFile().find("\r\nZELCONV 1 C:\\FIDO\\JAM\\MAIL\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace tolvex::test
