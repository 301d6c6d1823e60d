// build/tolvex-move as a sysop meets it on a terminal: nothing it draws
// wider than the terminal, also after a resize, no stale progress bar left
// on the screen, the wait for a locked base shown, and the locale's encoding
// for the DOS text it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "move/move_world.h"
#include "move/real_move.h"
#include "support/sample_migration.h"

namespace tolvex::test {
namespace {

// "München" and "Größe" in code page 437, as GEcho's files and the batch
// hold them.
constexpr char kMunichBase[] =
    "C:\\JAM\\M\x9A"
    "NCHEN";
constexpr char kSizeBase[] =
    "C:\\JAM\\GR\x99\xE1"
    "E";

// A JAM base path of the longest kind, 50 characters, in C:\FIDO\JAM.
constexpr char kLongBase[] = "C:\\FIDO\\JAM\\MIGRATED\\FROMHMB\\AREA0014\\OLD\\R34GENER";
constexpr char kLongBaseDirectory[] = "FIDO/JAM/MIGRATED/FROMHMB/AREA0014/OLD";

/// The widest row bytes draw on a terminal: "\r" and "\n" go back to the
/// row's start, a UTF-8 sequence takes one column.
std::size_t widestRow(std::string_view bytes) {
  std::size_t column = 0, widest = 0;
  for (const char byte : bytes) {
    if (byte == '\r' || byte == '\n') {
      column = 0;
    } else if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) {
      widest = std::max(widest, ++column);
    }
  }
  return widest;
}

/// The widest row of the progress bar: each drawn from "\r" to the next.
std::size_t widestBar(std::string_view bytes) {
  std::size_t widest = 0;
  for (std::size_t at = bytes.find("\rBoard "); at != std::string_view::npos;
       at = bytes.find("\rBoard ", at + 1)) {
    widest = std::max(widest, widestRow(bytes.substr(at, bytes.find('\r', at + 1) - at)));
  }
  return widest;
}

/// The rows on the screen, and those scrolled off it, that hold a piece of
/// the progress bar or of its wait.
std::vector<std::string> barRowsLeft(const PtyHarness& terminal) {
  std::vector<std::string> rows = terminal.scrolledOff();
  for (int row = 0; row < terminal.rows(); ++row) rows.push_back(terminal.rowText(row));
  std::erase_if(rows, [](const std::string& row) {
    return !contains(row, "%") && !contains(row, "#") && !contains(row, "program, waiting");
  });
  return rows;
}

std::string joinedRows(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

/// tolvex-move on a terminal with both its streams, as a sysop starts it.
PtyOptions onTheTerminal(PtyOptions options) {
  options.standardOutputToTerminal = true;
  options.standardErrorToTerminal = true;
  return options;
}

// The sample's batch, as tolvex wrote it for every area, then a line given
// by hand into a base of the longest path, on an 80-column terminal: no row
// is wider (the bar stops short of the last column, its path shortened
// keeping the base name), and no bar is left behind on the screen.
TEST(MoveOnATerminal, TheSampleMigrationAndALongHandLineFitEightyColumns) {
  ASSERT_EQ(std::string(kLongBase).size(), 50u);
  TempDir drive;
  writeSampleSetup(drive);
  ASSERT_TRUE(contains(convertEverySampleArea(drive), "ZELCONV 14 "));
  drive.makeDirectory(kLongBaseDirectory);
  PtyOptions options;
  options.program = builtProgram("tolvex-move");
  options.workingDirectory = drive.at("GECHO");
  options.environment = {"TOLVEX_DRIVE_C=" + drive.path()};
  options = onTheTerminal(options);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"14", kLongBase}}) {
    options.arguments = arguments;
    PtyHarness terminal(options);
    EXPECT_EQ(runOnTerminal(terminal).exitCode, 0) << terminal.screenText();
    const std::string& drawn = terminal.terminalOutput();
    EXPECT_TRUE(contains(drawn, "] 100%")) << "no bar was shown";
    EXPECT_LE(widestRow(drawn), 80u) << drawn;
    EXPECT_LE(widestBar(drawn), 79u);
    EXPECT_TRUE(barRowsLeft(terminal).empty()) << joinedRows(barRowsLeft(terminal));
    EXPECT_TRUE(contains(terminal.screenText(), "Summary: ")) << terminal.screenText();
  }
}

// A terminal narrowed from 80 to 60 columns while a board waits for its
// base's lock: the wait is said and shown, and once the lock is free every
// row drawn after the resize fits the 60 columns; no bar is left behind.
TEST(MoveOnATerminal, ABarFollowsTheTerminalNarrowedMidMove) {
  HudsonBaseBuilder builder;
  HudsonMessage message;
  message.board = 1;
  message.text = "The base's first message.\r";
  builder.add(message);
  message.board = 5;
  message.text = std::string(400, 'x') + "\r";
  for (int i = 0; i < 2000; ++i) builder.add(message);
  MoveWorld world;
  world.writeHudson(builder);
  world.makeDirectory("FIDO");
  world.makeDirectory("FIDO/JAM");
  world.makeDirectory("FIDO/JAM/MIGRATED");
  world.makeDirectory("FIDO/JAM/MIGRATED/FROMHMB");
  world.makeDirectory("FIDO/JAM/MIGRATED/FROMHMB/AREA0014");
  world.makeDirectory(kLongBaseDirectory);
  ASSERT_EQ(world.run({"1", kLongBase}).exitCode, 0);
  world.writeBatch({std::string("ZELCONV 5 ") + kLongBase});

  LockHolder holder(world.at(std::string(kLongBaseDirectory) + "/R34GENER.JHR"));
  PtyHarness terminal(onTheTerminal(realMove(world, {"--hudson", world.hudsonDirectory()})));
  ASSERT_TRUE(terminal.waitFor(
      [&] { return contains(terminal.screenText(), "program, waiting up to 10 s"); },
      kProgramTimeout))
      << terminal.screenText();
  // One line on standard error names the base and the wait, broken to the terminal's width.
  EXPECT_TRUE(contains(terminal.screenText(), "\\R34GENER is locked by"));
  EXPECT_TRUE(contains(terminal.screenText(), "another program; waiting up to 10 s for it"))
      << terminal.screenText();
  const std::size_t before = terminal.terminalOutput().size();
  terminal.resize(25, 60);
  holder.release();
  EXPECT_EQ(runOnTerminal(terminal).exitCode, 0) << terminal.screenText();
  const std::string& drawn = terminal.terminalOutput();
  EXPECT_LE(widestRow(drawn.substr(0, before)), 80u);
  EXPECT_LE(widestRow(drawn.substr(before)), 60u) << drawn.substr(before);
  EXPECT_TRUE(contains(drawn.substr(before), "] 100%"));
  EXPECT_TRUE(barRowsLeft(terminal).empty()) << joinedRows(barRowsLeft(terminal));
  EXPECT_TRUE(contains(terminal.screenText(), "\\R34GENER:")) << terminal.screenText();
  EXPECT_TRUE(contains(terminal.screenText(), "2000 moved,")) << terminal.screenText();
}

bool allAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Outside a UTF-8 locale every DOS text goes out as its ASCII stand-ins, as
// tolvex writes it: the results, the failure of a line and the warning that
// names an area tag all name their bases and areas in plain ASCII, so that
// grep reads the output as text.
TEST(MoveOnATerminal, OutsideAUtf8LocaleEveryByteItWritesIsAscii) {
  MoveWorld world;
  world.writeHudson(standardHudsonBase());
  world.writeFile("WORK/SETUP.GE", setupNaming("C:\\HMB"));
  AreaFileBuilder areas;
  areas.add(
      jamArea("M\x9A"
              "NCHEN.SYSOP",
              0, kMunichBase));
  areas.add(
      hudsonArea("GR\x99\xE1"
                 "E.NETZ",
                 1));
  world.writeFile("WORK/AREAFILE.GE", areas.bytes());
  world.writeBatch(
      {std::string("ZELCONV 10 ") + kMunichBase, std::string("ZELCONV 11 ") + kSizeBase});
  // The second line's header file is no JAM base: its failure names it.
  world.writeFile(
      "JAM/GR\x99\xE1"
      "E.JHR",
      "not a JAM header");
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {{"--dry-run"},
       move_exit::kJamBaseFailed,
       "Board 10 -> C:\\JAM\\MUNCHEN: ",
       "C:\\JAM\\GROBE.JHR is not a JAM header file"},
      {{},
       move_exit::kJamBaseFailed,
       "Board 10 -> C:\\JAM\\MUNCHEN: ",
       "C:\\JAM\\GROBE.JHR is not a JAM header file"},
      {{"1", "C:\\JAM\\NETZ"},
       move_exit::kDone,
       "Board 1 -> C:\\JAM\\NETZ: ",
       "board 1 is still the Hudson area GROBE.NETZ in"},
  };
  for (const Case& c : cases) {
    PtyOptions options = realMove(world, c.arguments);
    options.locale = "C";
    const RealEnd run = runToEnd(options);
    EXPECT_EQ(run.end.exitCode, c.exitCode) << c.out << ": " << run.err;
    EXPECT_TRUE(allAscii(run.out)) << run.out;
    EXPECT_TRUE(allAscii(run.err)) << run.err;
    EXPECT_TRUE(contains(run.out, c.out)) << run.out;
    EXPECT_TRUE(contains(run.err, c.err)) << run.err;
  }
}

}  // namespace
}  // namespace tolvex::test
