// The area listing and the sample setup, run as the sysop runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dos/host_file_system.h"
#include "fixtures/area_file_builder.h"
#include "formats/gecho/setup_layout.h"
#include "formats/hudson/hudson_reader.h"
#include "support/built_programs.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "text/code_page.h"

namespace tolvex::test {
namespace {

using Result = CommandResult;

/// Runs a built tool on one argument, in a directory when one is given;
/// its standard output and standard error together.
Result runTool(const std::string& program, const std::string& argument,
               const std::string& directory = "") {
  const std::string path = builtProgram(program);
  // A non-fatal check, because gtest's ASSERT macros return without a value and cannot be used in
  // a function that returns a Result.
  EXPECT_TRUE(std::filesystem::exists(path)) << path << " is not built";
  // LC_ALL=C.UTF-8 fixes the encoding of the output, so the tests can compare glyphs as UTF-8
  // bytes. The directory, path and argument stand in single quotes, so none of them may contain
  // one. The redirection belongs to the tool alone, and a failed cd keeps the tool from running.
  return runCommand((directory.empty() ? "" : "cd '" + directory + "' && ") + "LC_ALL=C.UTF-8 '" +
                    path + "' '" + argument + "' 2>&1");
}

TEST(TolvexAreas, ListsEveryAreaWithTagBoardFormatPathRemovalAndDisagreement) {
  TempDir dir;
  AreaSpec removed = hudsonArea("OLD.ECHO", 9);
  // Or-ed in so that the options hudsonArea set stay as they are.
  removed.options |= area_layout::kIgnoredAreaFlag;
  AreaSpec noDupes = hudsonArea("R34.TEST", 22);
  // Shown as the "+01" after the format in this area's row.
  noDupes.extraOptions = 0x01;
  AreaFileBuilder builder;
  // The rows come out in the order of these calls. Boards 200 and 201 stand on either side of the
  // Hudson limit: FULL passes, HALF.DONE is reported, and LINUX may have 201 because it is a JAM
  // area with a path.
  builder.add(hudsonArea("FIDO.SYSOP", 7))
      .add(jamArea("LINUX", 201, "C:\\FIDO\\JAM\\LINUX"))
      .add(removed)
      .add(noDupes)
      .add(hudsonArea("A\x1B[2J", 3))
      // Records whose rewrite was cut short between its fields.
      .add(hudsonArea("HALF.DONE", 201))
      .add(jamArea("NO.PATH", 202, ""))
      .add(hudsonArea("FULL", 200));
  dir.writeFile("AREAFILE.GE", builder.bytes());

  const Result result = runTool("tolvex-areas", dir.at("AREAFILE.GE"));
  EXPECT_EQ(result.exitCode, 0);
  // Compared whole, so column widths and the absence of trailing blanks count too. The ESC glyph
  // takes three bytes but one column: "A", the glyph and "[2J" fill 5 columns, and 11 blanks bring
  // the board digit to column 17, as in the other rows.
  EXPECT_EQ(result.output,
            "Tag         Board  Format      Removed  Check            Path\n"
            "FIDO.SYSOP      7  Hudson\n"
            "LINUX         201  JAM                                   C:\\FIDO\\JAM\\LINUX\n"
            "OLD.ECHO        9  Hudson      removed\n"
            "R34.TEST       22  Hudson +01\n"
            "A\xE2\x86\x90[2J           3  Hudson\n"  // ESC shown as its glyph
            "HALF.DONE     201  Hudson               board above 200\n"
            "NO.PATH       202  JAM                  no path\n"
            "FULL          200  Hudson\n");
}

TEST(TolvexAreas, AMissingOrDamagedFileEndsWithAClearMessage) {
  TempDir dir;
  // One byte short of the 6-byte header.
  dir.writeFile("SHORT.GE", std::string(5, '\0'));
  AreaFileBuilder builder;
  builder.add(hudsonArea("ALPHA", 1)).add(hudsonArea("BETA", 2));
  const std::string whole = builder.bytes();
  // Losing one byte leaves ALPHA's record whole and cuts BETA's, so a readable first area must not
  // hide the damage.
  dir.writeFile("CUT.GE", whole.substr(0, whole.size() - 1));
  struct Case {
    std::string file;
    std::string message;
  };
  const Case cases[] = {
      {"MISSING.GE", "cannot read " + dir.at("MISSING.GE") + ": No such file or directory\n"},
      {"SHORT.GE", dir.at("SHORT.GE") + " is damaged: it is shorter than its 6-byte header\n"},
      {"CUT.GE", dir.at("CUT.GE") + " is damaged: its last area block is incomplete\n"},
      {"", dir.at("") + " is a directory, not an area file\n"},
  };
  for (const Case& c : cases) {
    const Result result = runTool("tolvex-areas", dir.at(c.file));
    EXPECT_EQ(result.exitCode, 1) << c.file;
    // Only the end is compared, so the message must be the last thing printed.
    EXPECT_TRUE(result.output.ends_with("tolvex-areas: " + c.message)) << result.output;
  }
}

// Each tool answers --help with its usage and tolvex-areas --version with
// its version, writing nothing; gecho-sample takes no option for the
// directory to write into.
TEST(TolvexAreas, TheToolsAnswerHelpAndVersion) {
  struct Case {
    const char* program;
    const char* argument;
    int exitCode;
    std::string output;
  };
  const Case cases[] = {
      {"tolvex-areas", "--help", 0, "Usage: tolvex-areas AREAFILE.GE\n"},
      {"tolvex-areas", "--version", 0, "tolvex-areas 1.11 \xC3\x9F\n"},
      {"gecho-sample", "--help", 0, "Usage: gecho-sample DIRECTORY\n"},
      {"gecho-sample", "--bogus", 2, "Usage: gecho-sample DIRECTORY\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // Run inside the empty directory, so that a file written to a relative path, or a directory
    // named after the option, would show up in the check below.
    const Result result = runTool(c.program, c.argument, dir.path());
    EXPECT_EQ(result.exitCode, c.exitCode) << c.program << " " << c.argument;
    // Only the beginning is fixed; more help text may follow.
    EXPECT_TRUE(result.output.starts_with(c.output)) << c.program << ": " << result.output;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << c.program << " " << c.argument;
  }
}

TEST(GechoSample, WritesASetupOfEveryKindOfArea) {
  TempDir dir;
  ASSERT_EQ(runTool("gecho-sample", dir.path()).exitCode, 0);
  EXPECT_TRUE(dir.exists("FIDO/JAM/LINUX.JHR"));
  EXPECT_GE(dir.readFile("GECHO/SETUP.GE").size(), 4096u);
  const DecodedAreaFile file = decodeAreaFile(dir.readFile("GECHO/AREAFILE.GE"));
  ASSERT_FALSE(file.damaged);
  EXPECT_GE(file.areas.size(), 28u);
  int hudson = 0, removed = 0, jam = 0;
  for (const DecodedArea& area : file.areas) {
    // Each bool adds 0 or 1. Removed areas are left out of the Hudson count but not out of the JAM
    // count.
    hudson += area.hudson() && !area.ignored();
    removed += area.ignored();
    jam += area.format == area_format::kJam;
  }
  EXPECT_GE(hudson, 15);
  EXPECT_EQ(removed, 1);
  EXPECT_GE(jam, 2);
}

TEST(GechoSample, HoldsAHudsonBaseWithMessagesOnEveryHudsonBoard) {
  TempDir dir;
  ASSERT_EQ(runTool("gecho-sample", dir.path()).exitCode, 0);
  const std::string setup = dir.readFile("GECHO/SETUP.GE");
  // Keeps the pointer below inside the string; the path is then read up to its first NUL.
  ASSERT_GE(setup.size(), setup_layout::kHudsonPathOffset + setup_layout::kHudsonPathSize);
  EXPECT_EQ(std::string(setup.c_str() + setup_layout::kHudsonPathOffset), "C:\\FIDO\\HUDSON\\");

  PosixFileSystem host;
  const HostEncoding encoding(true);
  std::string error;
  const auto base = HudsonBase::open(host, encoding, dir.at("FIDO/HUDSON"), error);
  ASSERT_NE(base, nullptr) << error;
  std::size_t movable = 0, deleted = 0, replies = 0, longest = 0;
  // The loop keeps the temporary result alive because areas is a data member of it.
  for (const DecodedArea& area : decodeAreaFile(dir.readFile("GECHO/AREAFILE.GE")).areas) {
    // Removed areas are not skipped, so a removed Hudson area needs messages on its board too.
    if (!area.hudson()) continue;
    std::vector<HudsonMessageEntry> messages;
    ASSERT_TRUE(base->boardMessages(area.board, messages, error)) << error;
    std::size_t onBoard = 0;
    for (const HudsonMessageEntry& message : messages) {
      EXPECT_EQ(message.damage, HudsonDamage::none) << message.number;
      // Counted before the movable() filter, so that filter cannot hide deleted messages from the
      // total.
      deleted += message.deleted;
      if (!message.movable()) continue;
      ++onBoard;
      replies += message.header.prevReply != 0;
      longest = std::max<std::size_t>(longest, message.header.numBlocks);
    }
    EXPECT_GT(onBoard, 0u) << area.tag.str();
    movable += onBoard;
  }
  // A sum over areas: a board shared by two areas would be counted twice.
  EXPECT_GE(movable, 200u);
  EXPECT_LE(movable, 600u);
  EXPECT_GE(deleted, 3u);
  EXPECT_GE(replies, 50u);
  EXPECT_GE(longest, 10u);
}

}  // namespace
}  // namespace tolvex::test
