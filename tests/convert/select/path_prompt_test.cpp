// The JAM base path prompt (F3), run from the selection screen.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "convert/select/selection_fixture.h"
#include "support/gecho_fixture.h"

namespace tolvex::test {
namespace {

const std::string kLabel = "JAM BASE path/name : ";
constexpr int kFieldColumn = 21;
constexpr int kFieldWidth = 58;  // columns 21 to 78

class PathPromptTest : public ::testing::Test, public SelectionWorld {
 protected:
  PathPromptTest() {
    addArea("FIDO.SYSOP", "C:\\JAM\\FIDOSYS");
    addArea("NETMAIL", "C:\\JAM\\NETMAIL");
    addArea("LOCAL", "C:\\JAM\\LOCAL");
    before = areas;
  }

  /// F3 on the current line, the field emptied and the text typed; returns
  /// the index of the screen at the Enter that ends the input.
  std::size_t enterPath(const std::string& text) {
    press({key::kF3});
    press(key::kDel, 72);
    type(text);
    return press({key::kEnter});
  }

  std::string field(const ScreenBuffer& s) {
    return s.rowText(24).substr(kFieldColumn, kFieldWidth);
  }
  static std::string filled(const std::string& text, std::size_t width = kFieldWidth) {
    std::string s = text;
    s.resize(width, ' ');
    return s;
  }

  /// Expects the screen to be back on the selection screen after the prompt.
  void expectPromptGone() {
    EXPECT_EQ(row(24).substr(4, 70),
              "<Space>-Tag/Untag area, <F2>-All, <F3>-Jam path, <Ent>-Go, <Esc>-Abort");
    EXPECT_EQ(attributes(24), std::string(80, '\x07'));
  }

  std::vector<HudsonArea> before;
};

TEST_F(PathPromptTest, TheFieldStartsWithThePathOnRow24) {
  press({key::kF3});
  const std::size_t atField = press({key::kEnter});
  const std::size_t afterPrompt = press({key::kEnter});
  runScreen();

  const ScreenBuffer& s = terminal.screens[atField];
  EXPECT_EQ(s.rowText(24), kLabel + filled("C:\\JAM\\FIDOSYS") + ' ');
  EXPECT_EQ(s.rowAttributes(24),
            std::string(21, '\x07') + std::string(kFieldWidth, '\x70') + '\x07');
  EXPECT_EQ(s.cursorRow, 24);
  EXPECT_EQ(s.cursorColumn, kFieldColumn);  // on the first character
  EXPECT_EQ(s.cursorShape, CursorShape::underline);
  // Back in the pick list: the key help returns and the cursor is hidden.
  EXPECT_EQ(terminal.screens[afterPrompt].rowText(24), row(24));
  EXPECT_EQ(terminal.screens[afterPrompt].cursorShape, CursorShape::hidden);
  EXPECT_EQ(console().currentColour, 0x07);
}

TEST_F(PathPromptTest, EnterWithoutEditingKeepsTheArea) {
  press({key::kF3, key::kEnter, key::kEnter});
  runScreen();
  EXPECT_EQ(areas, before);
  expectPromptGone();
}

// The area's own path, which is handed out already, is taken as it is: a
// claim of it would be refused.
TEST_F(PathPromptTest, ALowerCaseBaseNameIsStoredInUpperCaseWithoutAClaim) {
  SelectionWorld lower;
  lower.addArea("fido.sysop", "C:\\JAM\\fidosys");
  lower.press({key::kF3, key::kEnter, key::kEnter});
  lower.runScreen();
  EXPECT_EQ(lower.path(1), "C:\\JAM\\FIDOSYS");
  EXPECT_EQ(lower.areas[0].tag.str(), "fido.sysop");
}

TEST_F(PathPromptTest, ATypedPathIsCompletedClaimedAndStored) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  const Case cases[] = {
      {"c:\\jam\\test", "C:\\JAM\\TEST"},
      {"c:/jam/slashes", "C:\\JAM\\SLASHES"},
      {"jam\\relative", "C:\\JAM\\RELATIVE"},  // the current directory is the root of C:
      {"C:\\JAM\\ABCDEFGH", "C:\\JAM\\ABCDEFGH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SelectionWorld w;
    w.addArea("FIDO.SYSOP", "C:\\JAM\\FIDOSYS");
    w.addArea("NETMAIL", "C:\\JAM\\NETMAIL");
    w.press({key::kDown, key::kF3});
    w.press(key::kDel, 72);
    w.type(c.typed);
    w.press({key::kEnter, key::kEnter});
    w.runScreen();
    EXPECT_EQ(w.path(1), "C:\\JAM\\FIDOSYS");
    EXPECT_EQ(w.path(2), c.stored);
    EXPECT_FALSE(w.names->claim(c.stored)) << "handed out to the area";
    // The probe leaves nothing behind.
    EXPECT_FALSE(w.world.root.exists(std::string("JAM/") + (c.stored + 7)));
  }
}

TEST_F(PathPromptTest, RefusedValuesComeBackIntoTheField) {
  struct Case {
    const char* what;
    const char* typed;
    const char* message;
    const char* refused;
    std::map<char, std::string> drives = {};
  };
  const Case cases[] = {
      {"another area's path", "c:\\jam\\netmail", "Filename not valid !", "C:\\JAM\\NETMAIL"},
      {"another area's path on a drive mapped onto its directory",
       "d:\\netmail",
       "Filename not valid !",
       "D:\\NETMAIL",
       {{'D', "JAM"}}},
      {"a 9-character name", "C:\\JAM\\ABCDEFGHI", "Filename not valid !", "C:\\JAM\\ABCDEFGHI"},
      {"a name with a dot", "C:\\JAM\\AB.C", "Filename not valid !", "C:\\JAM\\AB.C"},
      {"a blank in the name", "C:\\JAM\\A B", "Filename not valid !", "C:\\JAM\\A B"},
      {"a missing directory", "c:\\nowhere\\", "Pathname not valid !", "C:\\NOWHERE\\"},
      {"a missing directory of the name", "C:\\NOWHERE\\X", "Filename not valid !",
       "C:\\NOWHERE\\X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorldOptions options;
    options.drives = c.drives;
    SelectionWorld w(options);
    w.addArea("FIDO.SYSOP", "C:\\JAM\\FIDOSYS");
    w.addArea("NETMAIL", "C:\\JAM\\NETMAIL");
    w.press({key::kF3});
    w.press(key::kDel, 72);
    w.type(c.typed);
    w.press({key::kEnter});
    const std::size_t atRefusal = w.press({KeyCode{'x'}});
    const std::size_t atSecondField = w.press({key::kEsc});
    w.press({key::kEnter});
    const std::vector<HudsonArea> listed = w.areas;
    w.runScreen();

    const std::string message = std::string(c.message) + ", press any key";
    const std::string expectedRow =
        filled(std::string((79 - message.size()) / 2, ' ') + message, 80);
    EXPECT_EQ(w.terminal.screens[atRefusal].rowText(24), expectedRow);
    EXPECT_EQ(w.terminal.screens[atSecondField].rowText(24), kLabel + filled(c.refused) + ' ');
    // Esc after the refusal leaves every area as it was.
    EXPECT_EQ(w.areas, listed);
    EXPECT_EQ(w.console().lastKey, key::kEnter);
  }
}

TEST_F(PathPromptTest, AnExistingDirectoryIsStoredAndNotHandedOut) {
  world.root.makeDirectory("MSGS");
  enterPath("c:\\msgs\\");
  press({key::kDown, key::kF3});  // the same directory for the next area
  press(key::kDel, 72);
  type("C:\\MSGS\\");
  press({key::kEnter, key::kEnter});
  runScreen();
  EXPECT_EQ(path(1), "C:\\MSGS\\");
  EXPECT_EQ(path(2), "C:\\MSGS\\");
}

TEST_F(PathPromptTest, ADirectoryWrittenWithSlashesIsADirectory) {
  world.root.makeDirectory("MSGS");
  enterPath("c:/msgs/");
  press({key::kEnter});
  runScreen();
  EXPECT_EQ(path(1), "C:\\MSGS\\");
}

// Minutes may pass at the screen: the prompt checks the disks as they are
// now, not as the run found them when it read the areas.
TEST_F(PathPromptTest, TheDisksAreLookedAtAsTheyAreNow) {
  ASSERT_TRUE(names->claim("C:\\JAM\\EARLIER"));
  EXPECT_FALSE(world.services->files.findFirstFile("C:\\LATER\\*.*", attribute::kAll));
  // Meanwhile another program makes a JAM base and a directory.
  world.root.writeFile("JAM/NEWBASE.JHR", "JAM base");
  world.root.makeDirectory("LATER");
  enterPath("c:\\jam\\newbase");
  press({key::kSpace});  // the key after "Filename not valid !"
  press({key::kEsc});
  press({key::kDown});
  enterPath("c:\\later\\");
  press({key::kEnter});
  runScreen();
  EXPECT_EQ(path(1), "C:\\JAM\\FIDOSYS");
  EXPECT_EQ(path(2), "C:\\LATER\\");
  EXPECT_EQ(world.root.readFile("JAM/NEWBASE.JHR"), "JAM base");
}

TEST_F(PathPromptTest, TrailingBlanksBeyondSeventyTwoCharactersAreDropped) {
  // 80 characters: the name, then blanks that are dropped before the check.
  enterPath("C:\\JAM\\LONG" + std::string(69, ' '));
  press({key::kEnter});
  runScreen();
  EXPECT_EQ(path(1), "C:\\JAM\\LONG");
}

TEST_F(PathPromptTest, LongInputScrollsSidewaysAndKeepsSeventyTwoCharacters) {
  std::string typed = "C:\\";
  while (typed.size() < 80) typed += "ABCDEFGH\\";
  typed.resize(80);
  const std::size_t atEnter = enterPath(typed);
  press({KeyCode{'x'}});
  const std::size_t atSecondField = press({key::kEnd});
  const std::size_t atSecondFieldEnd = press({key::kEsc});
  press({key::kEnter});
  runScreen();

  // While typing, the field shows the end of the text up to the cursor; the
  // last cell of the screen is never written.
  const ScreenBuffer& typing = terminal.screens[atEnter];
  EXPECT_EQ(typing.rowText(24).substr(0, 21), kLabel);
  EXPECT_EQ(typing.cursorRow, 24);
  ASSERT_GT(typing.cursorColumn, kFieldColumn);
  ASSERT_LE(typing.cursorColumn, 78);
  const std::string beforeCursor =
      typing.rowText(24).substr(kFieldColumn, typing.cursorColumn - kFieldColumn);
  EXPECT_EQ(typed.substr(typed.size() - beforeCursor.size()), beforeCursor);
  EXPECT_EQ(typing.at(24, 79), (Cell{' ', 0x07}));

  // More than 50 characters break the path rule; the field starts again with
  // the 72 characters kept, the cursor on the first.
  const ScreenBuffer& again = terminal.screens[atSecondField];
  EXPECT_EQ(again.rowText(24), kLabel + typed.substr(0, kFieldWidth) + ' ');
  EXPECT_EQ(again.cursorColumn, kFieldColumn);
  const ScreenBuffer& atEnd = terminal.screens[atSecondFieldEnd];
  const std::string kept = typed.substr(0, 72);
  const std::string keptBeforeCursor =
      atEnd.rowText(24).substr(kFieldColumn, atEnd.cursorColumn - kFieldColumn);
  ASSERT_FALSE(keptBeforeCursor.empty());
  EXPECT_EQ(kept.substr(kept.size() - keptBeforeCursor.size()), keptBeforeCursor);
  EXPECT_EQ(areas, before);
}

TEST_F(PathPromptTest, EscEndsOnlyThePrompt) {
  press({key::kF3});
  type("X");
  press({key::kEsc});
  press({key::kDown, key::kEnter});  // the pick list goes on
  const SelectionEnd end = runScreen();
  EXPECT_EQ(areas, before);
  EXPECT_EQ(end.position.currentIndex, 2);
  EXPECT_EQ(console().lastKey, key::kEnter);
  expectPromptGone();
  EXPECT_EQ(screen().cursorShape, CursorShape::underline);  // shown again as the screen ends
}

TEST_F(PathPromptTest, OnlyTheCurrentLineChanges) {
  // Tag line 2, back to it, and give it a new path.
  press({key::kDown, key::kSpace, key::kUp});
  enterPath("C:\\JAM\\NEWNAME");
  press({key::kEnter});
  runScreen();
  HudsonArea changed = before[1];
  changed.tagged = true;
  changed.jamBasePath = "C:\\JAM\\NEWNAME";
  EXPECT_EQ(areas, (std::vector<HudsonArea>{before[0], changed, before[2]}));
  EXPECT_EQ(windowRow(1),
            shown(std::string(1, kTagged) + displayLine("NETMAIL", "C:\\JAM\\NEWNAME").substr(1)));
  expectPromptGone();
}

// The prompt on the lines and names the area reader made from a real
// AREAFILE.GE: a lower-case tag, and a JAM base the file already names.
TEST(PathPromptAfterTheReader, ReaderPathsAndTheFilesJamBasesAreRespected) {
  TestWorld world(gechoWorldOptions());
  AreaFileBuilder areas;
  areas.add(hudsonArea("fido.sysop", 1))
      .add(hudsonArea("NETMAIL", 2))
      .add(jamArea("OLD.AREA", 3, "C:\\JAM\\OLDBASE"));
  installGecho(world, areas);
  FirstPhases phases(world);
  ASSERT_EQ(phases.readAreas(), -1);
  std::vector<HudsonArea>& read = phases.read.areas;
  ASSERT_EQ(read.size(), 2u);
  ASSERT_EQ(read[0].jamBasePath.str(), "C:\\JAM\\fidosys");
  const std::vector<HudsonArea> before = read;

  world.terminal.pushKeys({key::kF3, key::kEnter, key::kDown, key::kF3});
  for (int i = 0; i < 72; ++i) world.terminal.pushKey(key::kDel);
  world.terminal.pushText("c:\\jam\\oldbase");
  world.terminal.pushKeys({key::kEnter, KeyCode{'x'}, key::kEsc, key::kEnter});
  runSelectionScreen(*world.services, *world.console, phases.names, read);

  EXPECT_EQ(read[0].jamBasePath.str(), "C:\\JAM\\FIDOSYS");
  EXPECT_EQ(read[1], before[1]);
  EXPECT_EQ(directoryNames(world, kJamDirectory), std::set<std::string>{});
}

}  // namespace
}  // namespace tolvex::test
