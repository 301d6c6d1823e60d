// build/tolvex-move as a sysop meets it on a terminal: the locale's
// encoding for the DOS text it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "move/move_world.h"
#include "move/real_move.h"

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

bool allAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Outside a UTF-8 locale every DOS text goes out as its ASCII stand-ins, as
// tolvex writes it: the results, the summary and the failure of a line all
// name the bases in plain ASCII, so that grep reads the output as text.
TEST(MoveOnATerminal, OutsideAUtf8LocaleEveryByteItWritesIsAscii) {
  MoveWorld world;
  world.writeHudson(standardHudsonBase());
  world.writeFile("WORK/SETUP.GE", setupNaming("C:\\HMB"));
  AreaFileBuilder areas;
  areas.add(
      jamArea("M\x9A"
              "NCHEN.SYSOP",
              0, kMunichBase));
  world.writeFile("WORK/AREAFILE.GE", areas.bytes());
  world.writeBatch(
      {std::string("ZELCONV 10 ") + kMunichBase, std::string("ZELCONV 11 ") + kSizeBase});
  // The second line's header file is no JAM base: its failure names it.
  world.writeFile(
      "JAM/GR\x99\xE1"
      "E.JHR",
      "not a JAM header");
  for (const bool dryRun : {true, false}) {
    PtyOptions options = realMove(world);
    if (dryRun) options.arguments = {"--dry-run"};
    options.locale = "C";
    const RealEnd run = runToEnd(options);
    EXPECT_EQ(run.end.exitCode, move_exit::kJamBaseFailed) << dryRun << ": " << run.err;
    EXPECT_TRUE(allAscii(run.out)) << dryRun << ": " << run.out;
    EXPECT_TRUE(allAscii(run.err)) << dryRun << ": " << run.err;
    EXPECT_TRUE(contains(run.out, "Board 10 -> C:\\JAM\\MUNCHEN: ")) << run.out;
    EXPECT_TRUE(contains(run.err, "C:\\JAM\\GROBE.JHR is not a JAM header file")) << run.err;
  }
}

}  // namespace
}  // namespace tolvex::test
