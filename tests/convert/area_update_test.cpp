#include "convert/area_update.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/conversion_fixture.h"

namespace tolvex::test {
namespace {

using key::kDown;
using key::kEnter;
using key::kF2;
using key::kSpace;

TEST(MessageBasePathField, HoldsThePathItsNulAndZeros) {
  const auto field = messageBasePathField("C:\\FIDO\\JAM\\FIDOSYS");
  // The path has 19 characters, so 32 zeros fill the rest of the 51 bytes.
  const std::string expected = "C:\\FIDO\\JAM\\FIDOSYS" + std::string(51 - 19, '\0');
  EXPECT_EQ(std::string(field.begin(), field.end()), expected);

  // The longest path a JAM base may have still ends with its NUL.
  const std::string longest = "C:\\" + std::string(38, 'D') + "\\ABCDEFGH";
  // 3 + 38 + 1 + 8 = 50 characters, which leaves one byte of the field for the NUL.
  ASSERT_EQ(longest.size(), 50u);
  const auto full = messageBasePathField(longest);
  EXPECT_EQ(std::string(full.begin(), full.end()), longest + '\0');
}

TEST(FirstNewBoard, IsTheLargerOf201AndOneAboveTheHighest) {
  // The result must be wider than the 16-bit board: 65535 gives 65536, where a 16-bit result would
  // wrap to 0.
  const std::pair<std::uint16_t, std::uint32_t> cases[] = {
      {0, 201}, {150, 201}, {199, 201}, {200, 201}, {201, 202}, {250, 251}, {65535, 65536}};
  for (const auto& [highest, first] : cases) EXPECT_EQ(firstNewBoard(highest), first) << highest;
}

// Boards 7 and 150 are Hudson areas, 250 an area converted in an earlier run.
TEST(AreaUpdate, NewBoardsFollowTheHighestBoardInListOrderForTaggedAreasOnly) {
  struct Case {
    std::vector<AreaSpec> areas;
    std::vector<std::uint16_t> expectedBoards;  // per area, after the run
  };
  // In the second case the highest board is 250, so ALPHA gets 251. OLD is already JAM and keeps
  // 250 without using up a number, and BETA gets 252.
  const Case cases[] = {
      {{hudsonArea("ALPHA", 7), hudsonArea("BETA", 150), hudsonArea("GAMMA", 9)}, {201, 202, 203}},
      {{hudsonArea("ALPHA", 7), jamArea("OLD", 250, "C:\\FIDO\\JAM\\OLD"), hudsonArea("BETA", 9)},
       {251, 250, 252}},
  };
  for (const Case& c : cases) {
    ConversionWorld conversion;
    conversion.writeSetup(c.areas);
    ASSERT_EQ(conversion.run({kF2, kEnter}), 0) << conversion.world.standardError.text();
    const std::string after = conversion.areaFile();
    for (std::size_t i = 0; i < c.areas.size(); ++i) {
      EXPECT_EQ(wordIn(after, conversion.offsets[i] + 224), c.expectedBoards[i]) << i;
    }
  }
}

TEST(AreaUpdate, TheBatchLineCarriesTheHudsonBoardAndTheRecordTheNewOne) {
  ConversionWorld conversion;
  conversion.writeSetup({hudsonArea("FIDO.SYSOP", 7), hudsonArea("BETA", 150)});
  ASSERT_EQ(conversion.run({kSpace, kEnter}), 0);
  // The line ends on both sides make this match a whole line, so a longer path would not pass.
  EXPECT_NE(conversion.batchFile().find("\r\nZELCONV 7 C:\\FIDO\\JAM\\FIDOSYS\r\n"),
            std::string::npos);
  const std::string after = conversion.areaFile();
  EXPECT_EQ(wordIn(after, conversion.offsets[0] + 224), 201);
  EXPECT_EQ(after.substr(conversion.offsets[0] + 112, 51),
            "C:\\FIDO\\JAM\\FIDOSYS" + std::string(51 - 19, '\0'));
  EXPECT_EQ(wordIn(after, conversion.offsets[0] + 242), 3);
  // The untagged area is still a Hudson area on its board.
  EXPECT_EQ(wordIn(after, conversion.offsets[1] + 224), 150);
  EXPECT_EQ(wordIn(after, conversion.offsets[1] + 242), 1);
}

// Records of 300 bytes with a filled tail and connection entries: every byte
// outside the three fields of a tagged record is compared.
TEST(AreaUpdate, OnlyTheThreeFieldsOfTaggedRecordsChange) {
  ConversionWorld conversion;
  std::vector<AreaSpec> areas = numberedHudsonAreas(4);
  // This area stays untagged, so even a path left over in its Hudson record has to survive.
  areas[1].path = "C:\\HMB\\OLD\\PATH\\LEFT\\BY\\GECHO";
  areas.insert(areas.begin() + 2, jamArea("JAMMED", 12, "C:\\FIDO\\JAM\\JAMMED"));
  conversion.writeSetup(areas, 300);
  // Tag ALPHA01 and ALPHA03 (lines 1 and 3 of the list).
  ASSERT_EQ(conversion.run({kSpace, kDown, kSpace, kEnter}), 0);

  const std::string after = conversion.areaFile();
  // Equal sizes are required first, because the loop below indexes both texts with the same
  // position.
  ASSERT_EQ(after.size(), conversion.original.size());
  const std::vector<bool> tagged = {true, false, false, true, false};
  for (std::size_t at = 0; at < after.size(); ++at) {
    if (after[at] == conversion.original[at]) continue;
    bool allowed = false;
    for (std::size_t i = 0; i < tagged.size(); ++i) {
      const std::size_t offset = conversion.offsets[i];
      // Bytes outside the tagged records, the file header among them, never reach this assignment
      // and so may not change.
      if (tagged[i] && at >= offset && at < offset + 300) allowed = mayChange(at - offset);
    }
    EXPECT_TRUE(allowed) << "byte " << at << " changed";
  }
  // The loop would also pass if nothing had been written; this proves that ALPHA03 was converted.
  EXPECT_EQ(wordIn(after, conversion.offsets[3] + 242), 3);
}

TEST(AreaUpdate, NoAreaTaggedLeavesEveryFileAsItWas) {
  ConversionWorld conversion;
  conversion.writeSetup(numberedHudsonAreas(3));
  conversion.world.root.writeFile(kBatchFile, "earlier run");
  ASSERT_EQ(conversion.runPhases({kEnter}), 0);

  EXPECT_EQ(conversion.areaFile(), conversion.original);
  EXPECT_EQ(conversion.batchFile(), "earlier run");
  for (const char* name : {"GECHO/AREAFILE.BAK", "GECHO/RIDARUZU.BAK", "GECHO/RIDARUZU.$$$"}) {
    EXPECT_FALSE(conversion.exists(name)) << name;
  }
  EXPECT_FALSE(conversion.world.program->gechoFiles.areaFileOpen);

  // The progress display is prepared: rows 2 to 22 and 24 blank, the title
  // rows and the lower line as the selection screen drew them.
  const ScreenBuffer& screen = conversion.world.console->screen();
  for (int row : {0, 1, 23}) {
    EXPECT_EQ(screen.rowText(row), conversion.selectionScreen.rowText(row)) << row;
  }
  for (int row = 2; row <= 24; ++row) {
    if (row == 23) continue;
    EXPECT_EQ(screen.rowText(row), std::string(80, ' ')) << row;
  }
}

std::string progressRow(const std::string& tag, const std::string& path) {
  // The tag is padded to 30 characters and the path cut to 10, which makes 16 + 30 + 10 = 56
  // before the blanks up to column 80. A tag must not exceed 30 characters, since the unsigned
  // subtraction would wrap.
  std::string line =
      "Converting area " + tag + std::string(30 - tag.size(), ' ') + path.substr(0, 10);
  return line + std::string(80 - line.size(), ' ');
}

TEST(AreaUpdate, ProgressLinesScrollWithinRows2To22) {
  ConversionWorld conversion;
  conversion.writeSetup(numberedHudsonAreas(25));
  ASSERT_EQ(conversion.runPhases({kF2, kEnter}), 0);

  // From the 21st line on each new line lands on row 22 and the rows move up:
  // the 25th line stands on row 21, the 6th on row 2, row 22 is blank.
  const ScreenBuffer& screen = conversion.world.console->screen();
  for (int row = 2; row <= 21; ++row) {
    // Row 2 shows area 2 + 4 = 6, hence ALPHA06; the extra zero is needed for rows 2 to 5.
    const std::string tag =
        "ALPHA" + std::string(row + 4 < 10 ? "0" : "") + std::to_string(row + 4);
    EXPECT_EQ(screen.rowText(row), progressRow(tag, jamPathOf(tag))) << row;
  }
  EXPECT_EQ(screen.rowText(22), std::string(80, ' '));
  EXPECT_EQ(screen.rowText(24), std::string(80, ' '));
  for (int row : {0, 1, 23}) {
    EXPECT_EQ(screen.rowText(row), conversion.selectionScreen.rowText(row)) << row;
    // Comparing the attributes too shows that scrolling left the colours of the fixed rows alone.
    EXPECT_EQ(screen.rowAttributes(row), conversion.selectionScreen.rowAttributes(row)) << row;
  }
}

TEST(AreaUpdate, AProgressLineEndsWithAShortPath) {
  ConversionWorld conversion;
  conversion.writeSetup({hudsonArea("AB", 1)});
  conversion.world.root.makeDirectory("J");
  conversion.jamDirectory = "C:\\J";
  ASSERT_EQ(conversion.runPhases({kSpace, kEnter}), 0);

  const std::string row2 = conversion.world.console->screen().rowText(2);
  // The path has 7 characters, fewer than the 10 the line shows, so blanks must follow it
  // directly.
  EXPECT_EQ(row2, progressRow("AB", "C:\\J\\AB"));
}

TEST(AreaUpdate, TagBytesReachTheProgressLineAsGlyphs) {
  ConversionWorld conversion;
  // The tag holds bell, tab and escape bytes, which must each fill one cell and not act as
  // controls: 16 + 6 = 22 characters are compared.
  conversion.writeSetup({hudsonArea("A\aB\tC\x1B", 1)});
  ASSERT_EQ(conversion.runPhases({kSpace, kEnter}), 0);
  const std::string row2 = conversion.world.console->screen().rowText(2);
  EXPECT_EQ(row2.substr(0, 22), "Converting area A\aB\tC\x1B");
}

}  // namespace
}  // namespace tolvex::test
