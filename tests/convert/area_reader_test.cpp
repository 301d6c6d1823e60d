/*
 * Feeds area files to the reading phase and checks the areas listed, the JAM paths reserved for
 * them and the exit code. An AreaFileBuilder turns AreaSpecs into the bytes of a file,
 * installGecho puts it into a TestWorld, and FirstPhases::readAreas reads it, leaving its results
 * in read and names. The file must therefore be in place before readAreas is called. A result of
 * -1 comes with a filled area list, 7 with a damaged file and an empty list. Some tests go through
 * world.run instead, to see the exit code and messages of the whole program.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "screen/key_code.h"
#include "support/gecho_fixture.h"

namespace tolvex::test {
namespace {

// Works on its own copy and adds the flag to the options already set, so the rest of the area
// stays as the caller described it.
AreaSpec ignoredArea(AreaSpec area) {
  area.options |= area_layout::kIgnoredAreaFlag;
  return area;
}

// Whether the operator has been shown the text on some row.
bool presentedText(TestWorld& world, const std::string& text) {
  // Rows are searched one at a time, so a text that wraps onto the next row is not found.
  for (int row = 0; row < ScreenBuffer::kRows; ++row) {
    if (world.terminal.lastScreen().rowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(AreaReader, ListsHudsonAreasInFileOrderWithOffsetsBoardsAndPaths) {
  TestWorld world(gechoWorldOptions());
  AreaFileBuilder areas;
  areas.recordSize(300).connectionCount(2);
  areas.add(hudsonArea("FIDO.SYSOP", 12));
  areas.add(ignoredArea(hudsonArea("OLD.ECHO", 199)));
  areas.add(hudsonArea("NETMAIL", 0));
  installGecho(world, areas);

  FirstPhases phases(world);
  ASSERT_EQ(phases.readAreas(), -1) << world.standardError.text();
  // The third block's record lies at 6 + 2 x 318, although the second area is ignored.
  EXPECT_EQ(phases.read.areas,
            (std::vector<HudsonArea>{listedArea(6, 12, "FIDO.SYSOP", "C:\\JAM\\FIDOSYS"),
                                     listedArea(642, 0, "NETMAIL", "C:\\JAM\\NETMAIL")}));
  // claim refuses a path that is already taken, so false shows that reading has reserved the paths
  // it gave to the listed areas.
  for (const char* path : {"C:\\JAM\\FIDOSYS", "C:\\JAM\\NETMAIL"}) {
    EXPECT_FALSE(phases.names.claim(path)) << path << " is handed out";
  }
  const AreaFileAsRead& read = phases.read.areaFile;
  // Board 199 belongs to the ignored area and must not count, which leaves 12.
  EXPECT_EQ(read.highestBoard, 12);
  EXPECT_EQ(read.header.recordSize, 300);
  EXPECT_EQ(read.header.connectionCount, 2);
  // Six header bytes and three blocks, each a 300-byte record with two connection entries of 9
  // bytes: 960 bytes in all.
  EXPECT_EQ(read.length, 6 + 3 * 318);
  EXPECT_FALSE(world.program->gechoFiles.areaFileOpen);
  EXPECT_TRUE(presentedText(world, "Reading AREAFILE.GE ..."));
}

TEST(AreaReader, HighestBoardCountsEveryAreaThatIsNotIgnored) {
  TestWorld world(gechoWorldOptions());
  AreaFileBuilder areas;
  areas.add(hudsonArea("A", 200));
  areas.add(jamArea("B", 250, "C:\\JAM\\B"));
  areas.add(ignoredArea(hudsonArea("C", 300)));
  areas.add(ignoredArea(jamArea("D", 400, "C:\\JAM\\D")));
  areas.add(otherArea("E", 220, area_format::kMsg));
  installGecho(world, areas);
  FirstPhases phases(world);
  ASSERT_EQ(phases.readAreas(), -1) << world.standardError.text();
  // Boards 300 and 400 are on ignored areas. Of 200, 250 and 220 the JAM area's 250 is the
  // highest, although only the Hudson area is listed.
  EXPECT_EQ(phases.read.areaFile.highestBoard, 250);
  EXPECT_EQ(phases.read.areas, (std::vector<HudsonArea>{listedArea(6, 200, "A", "C:\\JAM\\A")}));
}

TEST(AreaReader, OnlyAWholeTypeWordOfOneIsHudson) {
  TestWorld world(gechoWorldOptions());
  AreaFileBuilder areas;
  AreaSpec extra = hudsonArea("NODUPES", 1);
  extra.extraOptions = 0x01;  // the type word reads 0x0101
  areas.add(extra);
  AreaSpec highBits = hudsonArea("HIGHBITS", 2);
  highBits.options = 0xEF00 | 0x0009;  // bits of the byte at 228 do not ignore the area
  areas.add(highBits);
  installGecho(world, areas);
  FirstPhases phases(world);
  ASSERT_EQ(phases.readAreas(), -1) << world.standardError.text();
  // NODUPES is passed over but still takes up its block, so HIGHBITS lies at 6 + 244 + 2 x 9 =
  // 268.
  EXPECT_EQ(phases.read.areas,
            (std::vector<HudsonArea>{listedArea(268, 2, "HIGHBITS", "C:\\JAM\\HIGHBITS")}));
}

TEST(AreaReader, TagsAreKeptWholeUpToTheirField) {
  TestWorld world(gechoWorldOptions());
  const std::string longTag = "A_VERY_LONG_AREA_TAG_OF_FORTY_CHARACTERS";
  const std::string oddTag = "R*34|X";
  installGecho(world, AreaFileBuilder().add(hudsonArea(longTag, 7)).add(hudsonArea(oddTag, 8)));
  FirstPhases phases(world);
  ASSERT_EQ(phases.readAreas(), -1) << world.standardError.text();
  const std::vector<HudsonArea>& areas = phases.read.areas;
  ASSERT_EQ(areas.size(), 2u);
  // The tag keeps all 40 characters; only the file name made from it is cut, to the eight
  // characters A_VERY_L.
  EXPECT_EQ(areas[0], listedArea(6, 7, longTag, "C:\\JAM\\A_VERY_L"));
  EXPECT_EQ(areas[1].tag.str(), oddTag);
  EXPECT_EQ(areas[1].recordOffset, 268u);
  EXPECT_EQ(areas[1].board, 8u);
  // The star and bar of this tag leave the exact file name open, so only its directory is checked.
  EXPECT_TRUE(areas[1].jamBasePath.str().starts_with("C:\\JAM\\"));
}

// The record offset, the board and the whole tag keep within the text limit
// together: 254 characters with a separator after each number.
TEST(AreaReader, AnAreaPastTheTextLimitIsTheEndOfTheRun) {
  // One digit and a separator for each number take 4 characters, and 4 + 250 = 254 just fits.
  EXPECT_TRUE(withinTheTextLimit(6, 1, ShortString(std::string(250, 'T'))));
  EXPECT_FALSE(withinTheTextLimit(6, 1, ShortString(std::string(251, 'T'))));
  // The largest offset has 10 digits and the largest board 5; with two separators that is 17,
  // which leaves 237 for the tag.
  EXPECT_TRUE(withinTheTextLimit(4294967295u, 65535, ShortString(std::string(237, 'T'))));
  EXPECT_FALSE(withinTheTextLimit(4294967295u, 65535, ShortString(std::string(238, 'T'))));
}

TEST(AreaReader, NothingToConvertEndsWithExitCodeZero) {
  struct Case {
    const char* name;
    AreaFileBuilder areas;
  };
  const Case cases[] = {
      {"header only", AreaFileBuilder()},
      {"other formats", AreaFileBuilder()
                            .add(jamArea("J", 1, "C:\\JAM\\J"))
                            .add(otherArea("P", 2, area_format::kPassthru))},
      {"ignored Hudson area", AreaFileBuilder().add(ignoredArea(hudsonArea("H", 3)))},
  };
  // The error text is compared as a whole, so every case gets a world of its own.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld world(gechoWorldOptions());
    installGecho(world, c.areas);
    EXPECT_EQ(world.run({"C:\\JAM"}), 0);
    EXPECT_EQ(world.standardError.text(), "\r\nNo (more) HMB area's definded !");
  }
}

TEST(AreaReader, DamagedFilesEndWithExitCode7BeforeAnythingIsListed) {
  const std::string twoAreas =
      AreaFileBuilder().add(hudsonArea("A", 1)).add(hudsonArea("B", 2)).bytes();
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The cases stop at different points: within the 6-byte header, at a record size one below the
  // 244 bytes of a default record, at a size of zero with data after the header, one byte short of
  // the second block's end, and after a whole record with 17 of its 18 connection bytes.
  const Case cases[] = {
      {"empty", ""},
      {"five bytes", twoAreas.substr(0, 5)},
      {"record size 243", AreaFileBuilder().recordSize(243).add(hudsonArea("A", 1)).bytes()},
      {"record size 0", AreaFileBuilder().recordSize(0).bytes() + "X"},
      {"incomplete last block", twoAreas.substr(0, twoAreas.size() - 1)},
      {"incomplete connection block", twoAreas.substr(0, 6 + 244 + 17)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld world(gechoWorldOptions());
    installGecho(world, AreaFileBuilder());
    // Replaces the area file just installed and keeps the rest of the installation, so the damaged
    // bytes are the only thing that can fail.
    world.root.writeFile("FIDO/AREAFILE.GE", c.bytes);
    FirstPhases phases(world);
    EXPECT_EQ(phases.readAreas(), 7);
    EXPECT_EQ(world.standardError.text(), "\r\nAREAFILE.GE is damaged !");
    EXPECT_FALSE(world.program->gechoFiles.areaFileOpen);
    EXPECT_TRUE(phases.read.areas.empty());
    EXPECT_TRUE(directoryNames(world, kJamDirectory).empty());
  }
}

TEST(AreaReader, RecordsLargerThanTheBufferAreReadWhole) {
  TestWorld world(gechoWorldOptions());
  AreaFileBuilder areas;
  areas.recordSize(2000).connectionCount(30);
  areas.add(hudsonArea("FIRST", 1)).add(hudsonArea("SECOND", 2));
  installGecho(world, areas);
  FirstPhases phases(world);
  ASSERT_EQ(phases.readAreas(), -1) << world.standardError.text();
  // A block has 2000 + 30 x 9 = 2270 bytes, so the second record starts at 2276. A wrong step past
  // the first record would show up in its offset or tag.
  EXPECT_EQ(phases.read.areas,
            (std::vector<HudsonArea>{listedArea(6, 1, "FIRST", "C:\\JAM\\FIRST"),
                                     listedArea(2276, 2, "SECOND", "C:\\JAM\\SECOND")}));
}

TEST(AreaReader, JamBasesOfTheFileCountAsHandedOut) {
  TestWorld world(gechoWorldOptions());
  AreaFileBuilder areas;
  // Lower case here, and forward slashes with a trailing blank in the next area, must still match
  // the plain upper-case paths claimed below.
  areas.add(jamArea("A", 1, "c:\\jam\\fidosys"));
  AreaSpec withExtra = jamArea("B", 2, "C:/JAM/OTHER ");
  withExtra.extraOptions = 0x04;  // still a JAM base, whatever the extra options
  areas.add(withExtra);
  areas.add(ignoredArea(jamArea("C", 3, "C:\\JAM\\DROPPED")));
  areas.add(hudsonArea("FIDO.SYSOP", 4));
  installGecho(world, areas);
  FirstPhases phases(world);
  ASSERT_EQ(phases.readAreas(), -1) << world.standardError.text();
  ASSERT_EQ(phases.read.areas.size(), 1u);
  // Without the JAM base already in the file this tag would get C:\JAM\FIDOSYS, so another name
  // has to be chosen.
  EXPECT_NE(phases.read.areas[0].jamBasePath.str(), "C:\\JAM\\FIDOSYS");
  EXPECT_FALSE(phases.names.claim("C:\\JAM\\FIDOSYS"));
  EXPECT_FALSE(phases.names.claim("C:\\JAM\\OTHER"));
  // An ignored area's base is no one's.
  EXPECT_TRUE(phases.names.claim("C:\\JAM\\DROPPED"));
}

TEST(AreaReader, ThousandsOfAreasReadInOnePass) {
  TestWorld world(gechoWorldOptions());
  AreaFileBuilder areas;
  areas.connectionCount(8);
  for (int i = 0; i < 6500; ++i)
    areas.add(hudsonArea("AREA" + std::to_string(i), static_cast<std::uint16_t>(i)));
  installGecho(world, areas);
  FirstPhases phases(world);
  ASSERT_EQ(phases.readAreas(), -1) << world.standardError.text();
  EXPECT_EQ(phases.read.areas.size(), 6500u);
  // The boards run from 0 to 6499, so the last area read sets the highest one.
  EXPECT_EQ(phases.read.areaFile.highestBoard, 6499);
  // Paths are only reserved while reading; no file may appear for them in the JAM directory yet.
  EXPECT_EQ(directoryNames(world, kJamDirectory).size(), 0u);
}

// More Hudson areas than the selection screen can number (32,767) is no
// GEcho area file: it is refused before anything is listed.
TEST(AreaReader, MoreAreasThanTheScreenCanNumberAreDamage) {
  // The two counts sit on either side of the limit: the first is listed in full, and one area more
  // turns the whole file down with an empty list.
  for (const int count : {32767, 32768}) {
    TestWorld world(gechoWorldOptions());
    AreaFileBuilder areas;
    areas.connectionCount(0);
    for (int i = 0; i < count; ++i) areas.add(hudsonArea("A" + std::to_string(i), 1));
    installGecho(world, areas);
    FirstPhases phases(world);
    if (count == 32767) {
      EXPECT_EQ(phases.readAreas(), -1) << world.standardError.text();
      EXPECT_EQ(phases.read.areas.size(), 32767u);
    } else {
      EXPECT_EQ(phases.readAreas(), 7);
      EXPECT_EQ(world.standardError.text(), "\r\nAREAFILE.GE is damaged !");
      EXPECT_TRUE(phases.read.areas.empty());
    }
  }
}

TEST(AreaReader, AWholeRunLeftWithEscChangesNothingOnDisk) {
  TestWorld world(gechoWorldOptions());
  AreaFileBuilder areas;
  areas.recordSize(300).connectionCount(3);
  // Tags that differ only in case, and one with a path in it, make the choice of file names
  // harder; even so nothing may be written.
  areas.add(hudsonArea("FIDO.SYSOP", 12))
      .add(hudsonArea("fido.sysop", 13))
      .add(hudsonArea("..\\X", 14));
  installGecho(world, areas);
  // The key is queued first, because run returns only after the program has ended.
  world.terminal.pushKey(key::kEsc);
  EXPECT_EQ(world.run({"c:/jam"}), 0);
  EXPECT_EQ(world.standardError.text(), "");
  EXPECT_EQ(world.root.readFile("FIDO/AREAFILE.GE"), areas.bytes());
  EXPECT_TRUE(directoryNames(world, kJamDirectory).empty());
  // The exact set of names also rules out a backup or temporary file left beside the area file.
  EXPECT_EQ(directoryNames(world, kGechoDirectory),
            (std::set<std::string>{"AREAFILE.GE", "SETUP.GE"}));
}

TEST(AreaReader, ArbitraryBytesEndTheReadingEveryTime) {
  // The fixed seed gives the same sequence on each run, so a failing round, named by the trace,
  // can be repeated.
  std::mt19937 random(20261222);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    // Headers with record sizes around the limit and small connection counts,
    // so that whole files and damaged ones both occur, then random records.
    std::string bytes(6, '\0');
    // Sizes run from 240 to 279, so a few fall below the 244 of a default record and most do not.
    const unsigned recordSize = 240 + static_cast<unsigned>(random() % 40);
    const unsigned connections = random() % 4;
    bytes[2] = static_cast<char>(recordSize & 0xFF);
    bytes[3] = static_cast<char>(recordSize >> 8);
    bytes[4] = static_cast<char>(connections);
    const unsigned blocks = random() % 4;
    // Whole blocks, and in about one round of three a tail of up to 299 bytes that can break off
    // inside a block. With a record size of 250, 2 connections and 3 blocks the length is 3 x 268
    // = 804 before the tail.
    const std::size_t length =
        blocks * (recordSize + 9 * connections) + (random() % 3 == 0 ? random() % 300 : 0);
    for (std::size_t i = 0; i < length; ++i) bytes += static_cast<char>(random() % 256);
    TestWorld world(gechoWorldOptions());
    installGecho(world, AreaFileBuilder());
    world.root.writeFile("FIDO/AREAFILE.GE", bytes);
    const int exitCode = FirstPhases(world).readAreas();
    // Random bytes may pass as areas, hold none, be damaged or break a limit, so the test accepts
    // each of these endings and insists only that the file is closed and nothing is created.
    EXPECT_TRUE(exitCode == -1 || exitCode == 0 || exitCode == 7 || exitCode == 254) << exitCode;
    EXPECT_FALSE(world.program->gechoFiles.areaFileOpen);
    EXPECT_TRUE(directoryNames(world, kJamDirectory).empty());
  }
}

}  // namespace
}  // namespace tolvex::test
