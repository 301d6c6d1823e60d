#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "screen/key_code.h"
#include "support/gecho_fixture.h"

namespace tolvex::test {
namespace {

AreaSpec ignoredArea(AreaSpec area) {
  area.options |= area_layout::kIgnoredAreaFlag;
  return area;
}

// The display line as the reader builds it: two blanks, the tag in 30
// columns, the JAM base path.
std::string displayLine(const std::string& tag, const std::string& path) {
  std::string tag30 = tag.substr(0, 30);
  tag30.resize(30, ' ');
  return "  " + tag30 + path;
}

// Whether the operator has been shown the text on some row.
bool presentedText(TestWorld& world, const std::string& text) {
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

  ASSERT_EQ(readAreas(world), -1) << world.standardError.text();
  const ProgramVariables& vars = world.program->vars;
  // The third block's record lies at 6 + 2 x 318, although the second area is ignored.
  EXPECT_EQ(listItems(world, vars.areaInfoList),
            (std::vector<std::string>{"6*12|FIDO.SYSOP", "642*0|NETMAIL"}));
  EXPECT_EQ(listItems(world, vars.areaDisplayList),
            (std::vector<std::string>{displayLine("FIDO.SYSOP", "C:\\JAM\\FIDOSYS"),
                                      displayLine("NETMAIL", "C:\\JAM\\NETMAIL")}));
  EXPECT_EQ(listItems(world, vars.uniqueNameList),
            (std::vector<std::string>{"C:\\JAM\\FIDOSYS", "C:\\JAM\\NETMAIL"}));
  EXPECT_EQ(vars.highestBoard, 12);
  EXPECT_EQ(vars.areaHeader.recordSize, 300);
  EXPECT_EQ(vars.areaHeader.connectionCount, 2);
  EXPECT_EQ(vars.connectionBytes, 18u);
  EXPECT_EQ(vars.areaStride, 318u);
  EXPECT_EQ(vars.areaFileLength, 6 + 3 * 318);
  EXPECT_FALSE(vars.areaFileOpen);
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
  ASSERT_EQ(readAreas(world), -1) << world.standardError.text();
  EXPECT_EQ(world.program->vars.highestBoard, 250);
  EXPECT_EQ(listItems(world, world.program->vars.areaInfoList),
            (std::vector<std::string>{"6*200|A"}));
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
  ASSERT_EQ(readAreas(world), -1) << world.standardError.text();
  EXPECT_EQ(listItems(world, world.program->vars.areaInfoList),
            (std::vector<std::string>{"268*2|HIGHBITS"}));
}

TEST(AreaReader, TagsAreCutInTheLineButWholeInTheInfoEntry) {
  TestWorld world(gechoWorldOptions());
  const std::string longTag = "A_VERY_LONG_AREA_TAG_OF_FORTY_CHARACTERS";
  const std::string oddTag = "R*34|X";
  installGecho(world, AreaFileBuilder().add(hudsonArea(longTag, 7)).add(hudsonArea(oddTag, 8)));
  ASSERT_EQ(readAreas(world), -1) << world.standardError.text();
  const std::vector<std::string> info = listItems(world, world.program->vars.areaInfoList);
  const std::vector<std::string> lines = listItems(world, world.program->vars.areaDisplayList);
  ASSERT_EQ(info.size(), 2u);
  EXPECT_EQ(info[0], "6*7|" + longTag);
  EXPECT_EQ(lines[0], displayLine(longTag, "C:\\JAM\\A_VERY_L"));
  // The numbers end at the first "*" and the first "|", whatever the tag holds.
  EXPECT_EQ(info[1], "268*8|" + oddTag);
  EXPECT_EQ(lines[1].substr(0, 32), displayLine(oddTag, ""));
  EXPECT_EQ(lines[1].substr(32, 7), "C:\\JAM\\");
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
    world.root.writeFile("FIDO/AREAFILE.GE", c.bytes);
    prepareForPhases(world);
    EXPECT_EQ(exitCodeOf([&] {
                world.program->checkGechoSetup();
                world.program->readHudsonAreas();
              }),
              7);
    EXPECT_EQ(world.standardError.text(), "\r\nAREAFILE.GE is damaged !");
    EXPECT_FALSE(world.program->vars.areaFileOpen);
    EXPECT_EQ(world.services->lists.listCount(world.program->vars.areaInfoList), 0u);
    EXPECT_TRUE(directoryNames(world, kJamDirectory).empty());
  }
}

TEST(AreaReader, RecordsLargerThanTheBufferAreReadWhole) {
  TestWorld world(gechoWorldOptions());
  AreaFileBuilder areas;
  areas.recordSize(2000).connectionCount(30);
  areas.add(hudsonArea("FIRST", 1)).add(hudsonArea("SECOND", 2));
  installGecho(world, areas);
  ASSERT_EQ(readAreas(world), -1) << world.standardError.text();
  EXPECT_EQ(listItems(world, world.program->vars.areaInfoList),
            (std::vector<std::string>{"6*1|FIRST", "2276*2|SECOND"}));
}

TEST(AreaReader, JamBasesOfTheFileCountAsHandedOut) {
  TestWorld world(gechoWorldOptions());
  AreaFileBuilder areas;
  areas.add(jamArea("A", 1, "c:\\jam\\fidosys"));
  AreaSpec withExtra = jamArea("B", 2, "C:/JAM/OTHER ");
  withExtra.extraOptions = 0x04;  // still a JAM base, whatever the extra options
  areas.add(withExtra);
  areas.add(ignoredArea(jamArea("C", 3, "C:\\JAM\\DROPPED")));
  areas.add(hudsonArea("FIDO.SYSOP", 4));
  installGecho(world, areas);
  ASSERT_EQ(readAreas(world), -1) << world.standardError.text();
  Program& program = *world.program;
  EXPECT_NE(listItems(world, program.vars.uniqueNameList)[0], "C:\\JAM\\FIDOSYS");
  EXPECT_FALSE(program.claimJamBaseName("C:\\JAM\\FIDOSYS"));
  EXPECT_FALSE(program.claimJamBaseName("C:\\JAM\\OTHER"));
  // An ignored area's base is no one's.
  EXPECT_TRUE(program.claimJamBaseName("C:\\JAM\\DROPPED"));
}

TEST(AreaReader, ThousandsOfAreasReadInOnePass) {
  TestWorld world(gechoWorldOptions());
  AreaFileBuilder areas;
  areas.connectionCount(8);
  for (int i = 0; i < 6500; ++i)
    areas.add(hudsonArea("AREA" + std::to_string(i), static_cast<std::uint16_t>(i)));
  installGecho(world, areas);
  ASSERT_EQ(readAreas(world), -1) << world.standardError.text();
  EXPECT_EQ(world.services->lists.listCount(world.program->vars.areaDisplayList), 6500u);
  EXPECT_EQ(world.program->vars.highestBoard, 6499);
  EXPECT_EQ(directoryNames(world, kJamDirectory).size(), 0u);
}

// More Hudson areas than the selection screen can number (32,767) is no
// GEcho area file: it is refused before anything is listed.
TEST(AreaReader, MoreAreasThanTheScreenCanNumberAreDamage) {
  for (const int count : {32767, 32768}) {
    TestWorld world(gechoWorldOptions());
    AreaFileBuilder areas;
    areas.connectionCount(0);
    for (int i = 0; i < count; ++i) areas.add(hudsonArea("A" + std::to_string(i), 1));
    installGecho(world, areas);
    if (count == 32767) {
      EXPECT_EQ(readAreas(world), -1) << world.standardError.text();
      EXPECT_EQ(world.services->lists.listCount(world.program->vars.areaDisplayList), 32767u);
    } else {
      EXPECT_EQ(readAreas(world), 7);
      EXPECT_EQ(world.standardError.text(), "\r\nAREAFILE.GE is damaged !");
      EXPECT_EQ(world.services->lists.listCount(world.program->vars.areaDisplayList), 0u);
    }
  }
}

TEST(AreaReader, AWholeRunLeftWithEscChangesNothingOnDisk) {
  TestWorld world(gechoWorldOptions());
  AreaFileBuilder areas;
  areas.recordSize(300).connectionCount(3);
  areas.add(hudsonArea("FIDO.SYSOP", 12))
      .add(hudsonArea("fido.sysop", 13))
      .add(hudsonArea("..\\X", 14));
  installGecho(world, areas);
  world.terminal.pushKey(key::kEsc);
  EXPECT_EQ(world.run({"c:/jam"}), 0);
  EXPECT_EQ(world.standardError.text(), "");
  EXPECT_EQ(world.root.readFile("FIDO/AREAFILE.GE"), areas.bytes());
  EXPECT_TRUE(directoryNames(world, kJamDirectory).empty());
  EXPECT_EQ(directoryNames(world, kGechoDirectory),
            (std::set<std::string>{"AREAFILE.GE", "SETUP.GE"}));
}

TEST(AreaReader, ArbitraryBytesEndTheReadingEveryTime) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    // Headers with record sizes around the limit and small connection counts,
    // so that whole files and damaged ones both occur, then random records.
    std::string bytes(6, '\0');
    const unsigned recordSize = 240 + static_cast<unsigned>(random() % 40);
    const unsigned connections = random() % 4;
    bytes[2] = static_cast<char>(recordSize & 0xFF);
    bytes[3] = static_cast<char>(recordSize >> 8);
    bytes[4] = static_cast<char>(connections);
    const unsigned blocks = random() % 4;
    const std::size_t length =
        blocks * (recordSize + 9 * connections) + (random() % 3 == 0 ? random() % 300 : 0);
    for (std::size_t i = 0; i < length; ++i) bytes += static_cast<char>(random() % 256);
    TestWorld world(gechoWorldOptions());
    installGecho(world, AreaFileBuilder());
    world.root.writeFile("FIDO/AREAFILE.GE", bytes);
    const int exitCode = readAreas(world);
    EXPECT_TRUE(exitCode == -1 || exitCode == 0 || exitCode == 7 || exitCode == 254) << exitCode;
    EXPECT_FALSE(world.program->vars.areaFileOpen);
    EXPECT_TRUE(directoryNames(world, kJamDirectory).empty());
  }
}

}  // namespace
}  // namespace tolvex::test
