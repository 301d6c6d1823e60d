#include "convert/earlier_batches.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "convert/conversion_fixture.h"
#include "fixtures/hudson_base_builder.h"
#include "formats/gecho/area_layout.h"
#include "formats/jam/jam_reader.h"
#include "support/built_programs.h"
#include "support/pty_harness.h"

namespace tolvex::test {
namespace {

using key::kEnter;
using key::kF2;
using key::kSpace;

std::vector<std::string> textsOf(const std::vector<ShortString>& lines) {
  std::vector<std::string> texts;
  for (const ShortString& line : lines) texts.push_back(line.str());
  return texts;
}

// Which earlier lines RIDARUZU.BAK keeps: every one not carried out yet,
// once, the kept batch's first; none that TOLVMOVE.LOG shows done or that
// the new batch holds.
TEST(EarlierBatches, EveryLineNotCarriedOutIsKeptOnce) {
  struct Case {
    const char* what;
    EarlierBatchTexts earlier;
    std::vector<std::string> pending;
  };
  const std::string a = "ZELCONV 1 C:\\JAM\\A";
  const std::string b = "ZELCONV 2 C:\\JAM\\B";
  const std::string c = "ZELCONV 3 C:\\JAM\\C";
  const Case cases[] = {
      {"the earlier batch's lines", {"", batchFileWith({a, b}), ""}, {a, b}},
      {"the kept batch's lines first", {batchFileWith({a}), batchFileWith({b}), ""}, {a, b}},
      {"a line in both batches once",
       {batchFileWith({a, b}), batchFileWith({b, c}), ""},
       {a, b, c}},
      {"a line the record shows done",
       {batchFileWith({a}), batchFileWith({b}),
        "; the record\r\nBEGUN 1 C:\\JAM\\A 3 0 0 0 0 1\r\n"
        "WRITTEN 1 C:\\jam\\a\r\nDONE 1 c:\\JAM\\A 3\r\n"},
       {b}},
      {"a line begun or written, not done",
       {"", batchFileWith({a, b}),
        "BEGUN 1 C:\\JAM\\A 3 0 0 0 0 1\r\nBEGUN 2 C:\\JAM\\B 3 0 0 0 0 1\r\nWRITTEN 2 "
        "C:\\JAM\\B\r\n"},
       {a, b}},
      {"done into another base", {"", batchFileWith({a}), "DONE 1 C:\\JAM\\OTHER 3\r\n"}, {a}},
      {"a record that cannot be read",
       {"", batchFileWith({a}), "DONE 1 C:\\JAM\\A 3\r\nnonsense\r\n"},
       {a}},
      {"a line the new batch holds", {"", batchFileWith({a, "ZELCONV 9 C:\\JAM\\NEW"}), ""}, {a}},
      {"the new batch's line in another letter case",
       {"", "@ECHO OFF\r\nzelconv 9 c:\\jam\\new\r\n", ""},
       {}},
      {"written by hand: tabs, lower case, LF, end of file byte",
       {"", "rem mine\nzelconv\t1  c:\\jam\\a\n\x1AZELCONV 2 C:\\JAM\\B", ""},
       {a}},
      {"a converter line that cannot be carried out, and other commands",
       {"", "@ECHO OFF\r\nCD \\MSGS\r\nZELCONV 250 C:\\JAM\\X\r\n" + c + "\r\nPAUSE\r\n", ""},
       {"ZELCONV 250 C:\\JAM\\X", c}},
      {"lines DOS would cut at a NUL or end at an end-of-file byte",
       {"", std::string("ZELCONV 1 C:\\JAM\\A\0X\r\nZELCONV 2 C:\\JAM\\B\x1A\r\n", 43) + c, ""},
       {c}},
      {"no converter line in the earlier batch (a file that is no batch)",
       {"", std::string("\x06\0\xF4\0", 4) + "ALPHA01", ""},
       {}},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(
        textsOf(pendingEarlierLines(testCase.earlier, {ShortString("ZELCONV 9 C:\\JAM\\NEW")})),
        testCase.pending)
        << testCase.what;
  }
}

// --- Whole runs: tolvex converting again and again, then tolvex-move on
// what the closing hints point at.

constexpr int kAreas = 6;

/// The messages of board n: n + 1 of them.
HudsonBaseBuilder hudsonBase() {
  HudsonBaseBuilder builder;
  for (int board = 1; board <= kAreas; ++board) {
    for (int i = 0; i <= board; ++i) {
      HudsonMessage message;
      message.board = static_cast<std::uint8_t>(board);
      message.subject = "Message " + std::to_string(i) + " of board " + std::to_string(board);
      message.text = "Hello.\r";
      builder.add(message);
    }
  }
  return builder;
}

class Migration {
 public:
  Migration() {
    conversion.writeSetup(numberedHudsonAreas(kAreas));
    conversion.world.root.makeDirectory("HMB");
    writeHudsonBase(hudsonBase().files(), conversion.world.root.at("HMB"));
  }

  /// A whole run of tolvex with these keys; its exit code and closing hints.
  int convert(std::initializer_list<KeyCode> keys) {
    conversion.world.useHost(*conversion.world.realHost);
    conversion.world.standardOutput.clear();
    const int exitCode = conversion.run(keys);
    hints = conversion.world.standardOutput.text();
    return exitCode;
  }

  /// build/tolvex-move in the GEcho directory, on a batch file.
  void move(const std::string& batch = "") {
    PtyOptions options;
    options.program = builtProgram("tolvex-move");
    options.arguments = {"--hudson", conversion.world.root.at("HMB")};
    if (!batch.empty()) options.arguments.push_back(batch);
    options.workingDirectory = conversion.world.currentDirectoryPath;
    options.environment = {"TOLVEX_DRIVE_C=" + conversion.world.root.path()};
    PtyHarness terminal(options);
    const std::optional<ProgramEnd> end = terminal.waitExit();
    ASSERT_TRUE(end && end->exited) << batch;
    EXPECT_EQ(end->exitCode, 0) << batch << ": " << terminal.standardError();
  }

  /// tolvex-move on what the last closing hints point at.
  void moveWhatTheHintsName() {
    move();
    if (hints.find("tolvex-move RIDARUZU.BAK") != std::string::npos) move("RIDARUZU.BAK");
  }

  /// Every converted area's JAM base holds its board's messages once; a
  /// base of an area not converted is not there.
  void expectEveryAreaMovedOnce(const std::string& what) {
    Failures failures;
    const HostEncoding encoding(true);
    const Environment drives({"TOLVEX_DRIVE_C=" + conversion.world.root.path()});
    DosFiles files(*conversion.world.realHost, drives, encoding, failures);
    int converted = 0;
    for (const DecodedArea& area : decodeAreaFile(conversion.areaFile()).areas) {
      const DecodedArea before = areaIn(conversion.original, area.recordOffset);
      std::string error;
      const std::optional<JamBaseImage> base =
          readJamBase(files, encoding, jamPathOf(before.tag.str()), error);
      if (area.hudson()) {
        EXPECT_FALSE(base) << what << ": " << before.tag.str() << " is no JAM area";
        continue;
      }
      ++converted;
      ASSERT_TRUE(base) << what << ": " << before.tag.str() << ": " << error;
      EXPECT_EQ(base->messages.size(), before.board + 1u) << what << ": " << before.tag.str();
    }
    EXPECT_GT(converted, 0) << what;
  }

  ConversionWorld conversion;
  std::string hints;

 private:
  static DecodedArea areaIn(const std::string& bytes, std::uint32_t offset) {
    for (const DecodedArea& area : decodeAreaFile(bytes).areas) {
      if (area.recordOffset == offset) return area;
    }
    return {};
  }
};

// Three conversions in a row, the batch not carried out in between:
// RIDARUZU.BAT holds the last run's lines, RIDARUZU.BAK the earlier runs',
// and the hints say so; tolvex-move on both moves every area once.
TEST(EarlierBatches, ThreeConversionsWithoutCarryingOutMoveEveryAreaOnce) {
  Migration migration;
  ASSERT_EQ(migration.convert({kSpace, kEnter}), 0);
  EXPECT_EQ(migration.hints.find("RIDARUZU.BAK"), std::string::npos) << migration.hints;
  ASSERT_EQ(migration.convert({kSpace, kEnter}), 0);
  EXPECT_NE(migration.hints.find("\r\nRIDARUZU.BAK holds 1 line of earlier batches that "
                                 "TOLVMOVE.LOG does not\r\nshow carried out: carry it out as "
                                 "well (tolvex-move RIDARUZU.BAK), unless\r\nZELCONV has "
                                 "carried it out already."),
            std::string::npos)
      << migration.hints;
  ASSERT_EQ(migration.convert({kSpace, kSpace, kEnter}), 0);
  EXPECT_NE(migration.hints.find("RIDARUZU.BAK holds 2 lines of earlier batches"),
            std::string::npos)
      << migration.hints;
  const ConversionWorld& conversion = migration.conversion;
  EXPECT_EQ(converterLinesOf(conversion.batchFile()),
            (std::vector<std::string>{"ZELCONV 3 C:\\FIDO\\JAM\\ALPHA03",
                                      "ZELCONV 4 C:\\FIDO\\JAM\\ALPHA04"}));
  EXPECT_EQ(
      conversion.world.root.readFile("GECHO/RIDARUZU.BAK"),
      batchFileWith({"ZELCONV 1 C:\\FIDO\\JAM\\ALPHA01", "ZELCONV 2 C:\\FIDO\\JAM\\ALPHA02"}));
  migration.moveWhatTheHintsName();
  migration.expectEveryAreaMovedOnce("three conversions");

  // Once carried out, the lines are done: the next conversion keeps none.
  ASSERT_EQ(migration.convert({kSpace, kEnter}), 0);
  EXPECT_EQ(migration.hints.find("RIDARUZU.BAK holds"), std::string::npos) << migration.hints;
  EXPECT_EQ(conversion.world.root.readFile("GECHO/RIDARUZU.BAK"), batchFileWith({}));
  migration.moveWhatTheHintsName();
  migration.expectEveryAreaMovedOnce("a fourth conversion after the move");
}

// The README's recovery after a rewrite that failed half-way: AREAFILE.BAK
// copied back, RIDARUZU.BAT kept to the lines of JAM areas (none), then two
// conversions more: every area moved once.
TEST(EarlierBatches, TheRecoveryAndTwoConversionsMoreMoveEveryAreaOnce) {
  Migration migration;
  ConversionWorld& conversion = migration.conversion;
  ASSERT_EQ(migration.convert({kSpace, kEnter}), 0);
  migration.move();
  // The second record write of the next run fails: one area converted.
  conversion.world.useHost(*conversion.world.realHost);
  FaultyFileSystem& faulty = conversion.useFaultyHost();
  const int writesBefore = 3;  // the two batch files and the backup
  faulty.failCall(CallKind::write, writesBefore + 2, EIO);
  conversion.world.standardOutput.clear();
  ASSERT_EQ(conversion.run({kSpace, kSpace, kEnter}), 254) << conversion.world.standardError.text();
  // Recovery: AREAFILE.BAK back, and RIDARUZU.BAT keeps the lines whose
  // JAM base is that of a JAM area of the AREAFILE.GE kept.
  const std::string kept = conversion.world.root.readFile("GECHO/AREAFILE.BAK");
  conversion.world.root.writeFile(kAreaFile, kept);
  std::vector<std::string> lines;
  for (const std::string& line : converterLinesOf(conversion.batchFile())) {
    for (const DecodedArea& area : decodeAreaFile(kept).areas) {
      if (!area.hudson() && line.ends_with(" " + area.path.str())) lines.push_back(line);
    }
  }
  conversion.world.root.writeFile(kBatchFile, batchFileWith(lines));
  ASSERT_EQ(migration.convert({kSpace, kEnter}), 0);
  ASSERT_EQ(migration.convert({kSpace, kEnter}), 0);
  migration.moveWhatTheHintsName();
  migration.expectEveryAreaMovedOnce("after the recovery");
}

}  // namespace
}  // namespace tolvex::test
