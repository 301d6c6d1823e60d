/*
 * Checks the two packed text forms of an area: the display line, with a mark, a tag and a path in
 * fixed columns, and the info entry, with record offset, board and tag joined by a star and a bar.
 * Each form is built from its parts, compared character by character and then taken apart again,
 * so building and reading must agree on the same columns and separators. The functions that join
 * texts take a TextServices, which needs a Failures that outlives it.
 */
#include "convert/area_entries.h"

#include <gtest/gtest.h>

#include <string>

#include "text/failure.h"

namespace tolvex::test {
namespace {

TEST(AreaEntries, DisplayLineHoldsTheTagInThirtyColumnsAndThePathFromColumn33) {
  Failures failures;
  TextServices text(failures);
  struct Case {
    std::string tag;
    std::string line;
  };
  // Two columns for the mark and 30 for the tag put the path at column 33. The 40-character tag is
  // cut to its first 30 and then touches the path with no blank between, so only the column tells
  // where the path starts.
  const Case cases[] = {
      {"FIDO.SYSOP", "  FIDO.SYSOP                    C:\\JAM\\FIDOSYS"},
      {"A_VERY_LONG_AREA_TAG_OF_FORTY_CHARACTERS",
       "  A_VERY_LONG_AREA_TAG_OF_FORTY_C:\\JAM\\FIDOSYS"},
      {"", "                                C:\\JAM\\FIDOSYS"},
  };
  for (const Case& c : cases) {
    const ShortString line = areaDisplayLine(text, ShortString(c.tag), "C:\\JAM\\FIDOSYS");
    EXPECT_EQ(line.str(), c.line) << c.tag;
    EXPECT_FALSE(isTagged(line));
    EXPECT_EQ(jamBasePathOf(line).str(), "C:\\JAM\\FIDOSYS");
  }
}

TEST(AreaEntries, TagMarkAndPathChangeOnlyTheirOwnColumns) {
  Failures failures;
  TextServices text(failures);
  const ShortString line = "  NETMAIL                       C:\\JAM\\NETMAIL";
  const ShortString tagged = withTagInverted(line);
  EXPECT_EQ(tagged.str(), "\xFB NETMAIL                       C:\\JAM\\NETMAIL");
  EXPECT_TRUE(isTagged(tagged));
  EXPECT_EQ(withTagInverted(tagged), line);

  const ShortString moved = withJamBasePath(text, tagged, "D:\\MSGS\\NM");
  EXPECT_EQ(moved.str(), "\xFB NETMAIL                       D:\\MSGS\\NM");
  EXPECT_EQ(withJamBasePath(text, tagged, "C:\\MSGS\\").str(),
            "\xFB NETMAIL                       C:\\MSGS\\");
  // The progress text drops the first two columns, and the tag mark with them.
  EXPECT_EQ(progressTextOf(moved).str(), "NETMAIL                       D:\\MSGS\\NM");
  EXPECT_FALSE(isTagged(ShortString()));
}

TEST(AreaEntries, PathIsReadUpTo72Characters) {
  const std::string path72 =
      "C:\\AAAAAAAAAA\\BBBBBBBBBB\\CCCCCCCCCC\\DDDDDDDDDD\\EEEEEEEEEE\\FFFFFFFFFF\\GGG";
  ASSERT_EQ(path72.size(), 72u);
  // The path field starts after 32 columns and holds 75 characters here; the last three, XYZ, must
  // be left out.
  const ShortString line("  X                             " + path72 + "XYZ");
  EXPECT_EQ(jamBasePathOf(line).str(), path72);
}

TEST(AreaEntries, InfoEntryNumbersEndAtTheFirstStarAndBar) {
  Failures failures;
  TextServices text(failures);
  struct Case {
    std::uint32_t offset;
    std::uint16_t board;
    std::string tag;
    std::string entry;
  };
  // A tag may hold both separators: in 268*65535|R*34|X the board ends at the first bar, and the
  // later star and bar belong to the tag.
  const Case cases[] = {
      {6, 12, "FIDO.SYSOP", "6*12|FIDO.SYSOP"},
      {642, 0, "NETMAIL", "642*0|NETMAIL"},
      {268, 65535, "R*34|X", "268*65535|R*34|X"},
      {4294967295u, 200, "", "4294967295*200|"},
  };
  for (const Case& c : cases) {
    const ShortString entry = areaInfoEntry(text, c.offset, c.board, ShortString(c.tag));
    EXPECT_EQ(entry.str(), c.entry);
    const AreaInfo info = areaInfoOf(entry);
    EXPECT_EQ(info.recordOffset, c.offset) << c.entry;
    EXPECT_EQ(info.hudsonBoard, c.board) << c.entry;
  }
}

TEST(AreaEntries, AnInfoEntryBeyondTheTextLimitIsAFailure) {
  Failures failures;
  TextServices text(failures);
  // "6*1|" and 250 characters make 254, the most a text operation gives.
  EXPECT_EQ(areaInfoEntry(text, 6, 1, ShortString(std::string(250, 'T'))).length(), 254u);
  // One more T makes 4 + 251 = 255 characters, which must throw and not come back cut.
  EXPECT_THROW(areaInfoEntry(text, 6, 1, ShortString(std::string(251, 'T'))), UnhandledFailure);
}

}  // namespace
}  // namespace tolvex::test
