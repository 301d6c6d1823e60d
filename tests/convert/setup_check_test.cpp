/*
 * Checks how a run settles GEcho's directory and the directory for the JAM bases, and how it
 * refuses when it cannot. The tests lay out files in a TestWorld and then go one of two ways.
 * world.run makes a whole run and gives its exit code and standard error, which suits the
 * refusals. FirstPhases runs checkSetup alone, where -1 means that the run may go on, and its
 * setup then holds the paths found. The files have to be in place before either call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/gecho_fixture.h"

namespace tolvex::test {
namespace {

AreaFileBuilder oneHudsonArea() {
  return AreaFileBuilder().add(hudsonArea("FIDO.SYSOP", 12));
}

// setUp fills a world that is already built, before the run starts. message leaves out the line
// break that precedes it on standard error.
struct ExitCase {
  const char* name;
  std::function<void(TestWorld&)> setUp;
  std::string argument;
  int exitCode;
  std::string message;
};

TEST(SetupCheck, EveryRefusalEndsWithItsMessageAndExitCode) {
  const std::string tooLong(39, 'D');  // C:\ + 39 + \ is 43 characters
  // A case has to satisfy the checks that come before its own: "no AREAFILE.GE" needs its JAM
  // directory to get as far as exit code 5. The first case lacks AREAFILE.GE too and still ends
  // with 1, as the JAM path is looked at earlier.
  const ExitCase cases[] = {
      {"missing JAM directory", [](TestWorld& w) { writeSetup(w); }, "C:\\NOJAM", 1,
       "Invalid BASE JAM path"},
      {"JAM path names a file",
       [](TestWorld& w) {
         installGecho(w, oneHudsonArea());
         w.root.writeFile("JAMFILE", "x");
       },
       "C:\\JAMFILE", 1, "Invalid BASE JAM path"},
      {"JAM directory with a blank",
       [](TestWorld& w) {
         // The blank that counts is the one inside the name; blanks around an argument are
         // dropped, as the next test shows.
         installGecho(w, oneHudsonArea());
         w.root.makeDirectory("JAM BASE");
       },
       "c:\\jam base", 1, "Invalid BASE JAM path"},
      {"JAM directory leaves no room for a base name",
       [&](TestWorld& w) {
         installGecho(w, oneHudsonArea());
         w.root.makeDirectory(tooLong);
       },
       "C:\\" + tooLong, 1, "Invalid BASE JAM path"},
      {"no SETUP.GE and no GE", [](TestWorld& w) { w.root.makeDirectory(kJamDirectory); },
       "C:\\JAM", 2, "Path to GEcho not found or unable to open \\SETUP.GE"},
      {"empty SETUP.GE",
       [](TestWorld& w) {
         installGecho(w, oneHudsonArea());
         // Has to come after installGecho, which puts a good SETUP.GE in the same place.
         w.root.writeFile("FIDO/SETUP.GE", "");
       },
       "C:\\JAM", 3, "Read error in \\FIDO\\SETUP.GE"},
      {"one-byte SETUP.GE",
       [](TestWorld& w) {
         installGecho(w, oneHudsonArea());
         w.root.writeFile("FIDO/SETUP.GE", std::string(1, '\x02'));
       },
       "C:\\JAM", 3, "Read error in \\FIDO\\SETUP.GE"},
      {"revision 3",
       [](TestWorld& w) {
         installGecho(w, oneHudsonArea());
         writeSetup(w, kGechoDirectory, 3);
       },
       "C:\\JAM", 4, "Incorrect GEcho revision (3)"},
      {"revision 770",
       [](TestWorld& w) {
         installGecho(w, oneHudsonArea());
         // 770 is 3 * 256 + 2, so a check of the low byte alone would take it for revision 2.
         writeSetup(w, kGechoDirectory, 770);
       },
       "C:\\JAM", 4, "Incorrect GEcho revision (770)"},
      {"no AREAFILE.GE",
       [](TestWorld& w) {
         writeSetup(w);
         w.root.makeDirectory(kJamDirectory);
       },
       "C:\\JAM", 5, "Unable to open \\FIDO\\AREAFILE.GE"},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld world(gechoWorldOptions());
    c.setUp(world);
    EXPECT_EQ(world.run({c.argument}), c.exitCode);
    // The comparison is exact: nothing may follow the message here, not even a line end.
    EXPECT_EQ(world.standardError.text(), "\r\n" + c.message);
  }
}

TEST(SetupCheck, JamBaseDirectoryIsCompletedToAFullPathEndingWithABackslash) {
  struct Case {
    std::string argument;
    std::string directory;  // created, relative to C:\ (the root when empty)
    std::string jamBasePath;
  };
  // Letter case, slashes and outer blanks are evened out, and a missing backslash is added at the
  // end. With C:\FIDO as the current directory, ..\msgs climbs to the root and becomes C:\MSGS\.
  const Case cases[] = {
      {"C:\\JAM", "JAM", "C:\\JAM\\"},
      {"c:\\jam\\", "JAM", "C:\\JAM\\"},
      {"c:/fido/jam", "FIDO/JAM", "C:\\FIDO\\JAM\\"},
      {"  c:\\fido\\jam  ", "FIDO/JAM", "C:\\FIDO\\JAM\\"},
      {"jam", "FIDO/JAM", "C:\\FIDO\\JAM\\"},  // relative to the current directory C:\FIDO
      {"..\\msgs", "MSGS", "C:\\MSGS\\"},
      {"C:", "", "C:\\"},  // the root, not the current directory of C:
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    TestWorld world(gechoWorldOptions());
    installGecho(world, oneHudsonArea());
    if (!c.directory.empty()) world.root.makeDirectory(c.directory);
    FirstPhases phases(world);
    EXPECT_EQ(phases.checkSetup(c.argument), -1) << world.standardError.text();
    EXPECT_EQ(phases.setup.jamBaseDirectory.str(), c.jamBasePath);
  }
}

TEST(SetupCheck, ARelativeArgumentIsCompletedOnADriveMappedThroughALink) {
  // TOLVEX_DRIVE_C names a link to SRV; the host reports the current
  // directory by its real path, SRV/GECHO.
  WorldOptions options;
  // C: leads to LINK while the current directory lies under SRV, so comparing the path texts alone
  // would place it outside the drive. With the link resolved, SRV/GECHO becomes C:\GECHO.
  options.drives = {{'C', "LINK"}};
  options.currentDirectory = "SRV/GECHO";
  TestWorld world(options);
  std::filesystem::create_directory_symlink(world.root.at("SRV"), world.root.at("LINK"));
  writeSetup(world, "SRV/GECHO");
  writeAreaFile(world, oneHudsonArea(), "SRV/GECHO");
  world.root.makeDirectory("SRV/GECHO/JAM");
  FirstPhases phases(world);
  ASSERT_EQ(phases.checkSetup("jam"), -1) << world.standardError.text();
  EXPECT_EQ(phases.setup.jamBaseDirectory.str(), "C:\\GECHO\\JAM\\");
  // Found through the current directory, GEcho's path carries no drive letter, unlike the JAM
  // path.
  EXPECT_EQ(phases.setup.gechoDirectory.str(), "\\GECHO\\");
}

TEST(SetupCheck, GechoDirectoryIsTheCurrentOneWithSetupElseTheVariableGE) {
  struct Case {
    const char* name;
    std::string setupDirectory;  // where SETUP.GE and AREAFILE.GE lie
    std::string currentDirectory;
    std::vector<std::string> environment;
    std::string gechoPath;
  };
  // GE counts only up to its first blank: C:\GECHO /NOBEEP gives C:\GECHO\, while a blank at the
  // beginning leaves nothing, which means the root, just like a missing GE. SETUP.GE is put where
  // the expected path points, so checkSetup succeeds in every case.
  const Case cases[] = {
      {"current directory wins over GE", "FIDO", "FIDO", {"GE=C:\\OTHER"}, "\\FIDO\\"},
      {"GE with more words", "GECHO", "FIDO", {"GE=C:\\GECHO /NOBEEP"}, "C:\\GECHO\\"},
      {"GE ending with a backslash", "GECHO", "FIDO", {"GE=\\GECHO\\"}, "\\GECHO\\"},
      {"GE beginning with a blank", "", "FIDO", {"GE= C:\\GECHO"}, "\\"},
      {"no GE at all", "", "FIDO", {}, "\\"},
      {"the root as current directory", "", "", {"GE=C:\\OTHER"}, "\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorldOptions options = gechoWorldOptions(c.environment);
    options.currentDirectory = c.currentDirectory;
    TestWorld world(options);
    writeSetup(world, c.setupDirectory);
    writeAreaFile(world, oneHudsonArea(), c.setupDirectory);
    world.root.makeDirectory(kJamDirectory);
    FirstPhases phases(world);
    EXPECT_EQ(phases.checkSetup(), -1) << world.standardError.text();
    EXPECT_EQ(phases.setup.gechoDirectory.str(), c.gechoPath);
    // The area file lies only in the expected directory, so finding it open confirms that this
    // directory was used.
    EXPECT_TRUE(world.program->gechoFiles.areaFileOpen);
  }
}

TEST(SetupCheck, LongCurrentDirectoryIsKeptWholeUpTo192Characters) {
  // Components of 30 characters: "\" + 30 per level.
  const std::string component(30, 'G');
  std::string within;  // 6 levels: 186 characters, 187 with the backslash
  // Separators go between the components only: 6 * 30 + 5 is 185, and the leading backslash of the
  // DOS path makes it 186.
  for (int level = 0; level < 6; ++level) within += (level ? "/" : "") + component;
  {
    WorldOptions options = gechoWorldOptions();
    options.currentDirectory = within;
    TestWorld world(options);
    writeSetup(world, within);
    writeAreaFile(world, oneHudsonArea(), within);
    world.root.makeDirectory(kJamDirectory);
    FirstPhases phases(world);
    EXPECT_EQ(phases.checkSetup(), -1) << world.standardError.text();
    EXPECT_EQ(phases.setup.gechoDirectory.length(), 187u);
  }
  // 7 levels: 216 characters; 9 levels: more than a text holds.
  for (const int extraLevels : {1, 3}) {
    // With the leading backslash, 7 levels make 217 characters and 9 make 279, both over 192.
    std::string beyond = within;
    for (int level = 0; level < extraLevels; ++level) beyond += "/" + component;
    SCOPED_TRACE(beyond.size());
    WorldOptions options = gechoWorldOptions();
    options.currentDirectory = beyond;
    TestWorld world(options);
    writeSetup(world, beyond);
    writeAreaFile(world, oneHudsonArea(), beyond);
    world.root.makeDirectory(kJamDirectory);
    // Both files are in place, so the refusal comes from the length alone.
    EXPECT_EQ(world.run({"C:\\JAM"}), 2);
    // rfind from position 0 can match only at the very start, so this compares the beginning of
    // the message and leaves the rest of the long path open.
    EXPECT_EQ(
        world.standardError.text().rfind("\r\nPath to GEcho not found or unable to open \\GGG", 0),
        0u)
        << world.standardError.text();
  }
}

TEST(SetupCheck, ADirectoryWithoutACodePage437NameCannotBeTheGechoDirectory) {
  // The euro sign has no code. The root of drive C: holds another
  // installation, which must not be taken in its place.
  const std::string euro = "\xE2\x82\xAC";
  struct Case {
    const char* name;
    std::string currentDirectory;
    std::vector<std::string> environment;
    std::string setupDirectory;
    std::string message;
  };
  // The messages show ? for the euro sign, and the word after the blank in GE is dropped as
  // before.
  const Case cases[] = {
      {"the current directory",
       "FIDO/" + euro,
       {},
       "FIDO/" + euro,
       "Path to GEcho not found or unable to open \\FIDO\\?\\SETUP.GE"},
      {"the variable GE",
       "FIDO",
       {"GE=C:\\GECHO\\" + euro + " /NOBEEP"},
       "GECHO/" + euro,
       "Path to GEcho not found or unable to open C:\\GECHO\\?\\SETUP.GE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorldOptions options = gechoWorldOptions(c.environment);
    options.currentDirectory = c.currentDirectory;
    TestWorld world(options);
    writeSetup(world, c.setupDirectory);
    writeAreaFile(world, oneHudsonArea(), c.setupDirectory);
    writeSetup(world, "");
    writeAreaFile(world, oneHudsonArea(), "");
    world.root.makeDirectory(kJamDirectory);
    EXPECT_EQ(world.run({"C:\\JAM"}), 2);
    EXPECT_EQ(world.standardError.text(), "\r\n" + c.message);
  }
}

TEST(SetupCheck, SuccessLeavesTheAreaFileOpenForTheReader) {
  TestWorld world(gechoWorldOptions());
  installGecho(world, oneHudsonArea());
  FirstPhases phases(world);
  ASSERT_EQ(phases.checkSetup(), -1) << world.standardError.text();
  // Refers to the program's own state, so the expectations see the files as checkSetup left them.
  const GechoFiles& open = world.program->gechoFiles;
  EXPECT_FALSE(open.setupFileOpen);
  EXPECT_TRUE(open.areaFileOpen);
  EXPECT_TRUE(world.services->text.exactComparison());
  EXPECT_TRUE(world.console->directScreen());
}

}  // namespace
}  // namespace tolvex::test
