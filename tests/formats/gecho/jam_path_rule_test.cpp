/*
 * Pins down which DOS paths may name a JAM message base, which directories may hold one, and how a
 * typed path is completed. Validity is judged on the text alone, and only for full paths with
 * backslashes. Completion needs a simulated machine, because relative input depends on the current
 * directory. It turns slashes into backslashes, resolves dot entries and converts to upper case,
 * which gives the form the validity rules expect.
 */
#include "formats/gecho/jam_path_rule.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_world.h"

namespace tolvex::test {
namespace {

// A full path is at most 50 characters, which with its NUL fills the 51-byte path field of an area
// record. The last part has up to 8 characters and no extension, while directories may have one.
TEST(JamPathRule, BasePaths) {
  struct Case {
    std::string path;
    bool valid;
  };
  // Some strings are split in two because a hex escape takes in every hex digit that follows:
  // "\xFF1" would be read as one escape and not as a byte and a "1".
  const Case cases[] = {
      {"C:\\JAM\\FIDOSYS", true},
      {"C:\\FIDO.V2\\JAM\\R34ADV", true},
      {"C:\\JAM\\fidosys", true},
      {"D:\\X", true},
      {"C:\\JAM\\!#$'()-@", true},
      {"C:\\JAM\\_`{}~\x80\xFF"
       "1",
       true},
      {"C:\\JAM\\ABCDEFGH", true},
      {"C:\\JAM\\ABCDEFGHI", false},  // 9 characters
      {"C:\\JAM\\AB.C", false},       // "." in the base name
      {"C:\\JAM\\", false},           // no base name
      {"C:\\JAM\\NET MAIL", false},
      {"C:\\JAM\\A%B", false},
      {"C:\\JAM\\A&B", false},
      {"C:\\JAM\\A|B", false},
      {"C:\\JAM\\A*B", false},
      {"C:\\JAM\\A?B", false},
      {"C:\\JAM\\A+B", false},
      {"C:\\JAM\\A;B", false},
      {"C:\\JAM\\A=B", false},
      {"C:\\JAM\\A[B", false},
      {"C:\\JAM\\A\"B", false},
      {"C:\\JAM\\A^B", false},
      {"C:\\JAM\\A\x01"
       "B",
       false},
      {"C:\\JAM\\A:B", false},
      {"C:\\JAM\\NUL", false},  // DOS device names, in any case and with any extension
      {"C:\\JAM\\com1", false},
      {"C:\\JAM\\CLOCK$", false},
      {"C:\\LPT1.DIR\\X", false},
      {"C:\\JAM\\NULL", true},
      {"C:\\JAM\\COM10", true},
      {"C:\\JAM\\..\\X", false},  // "." only inside directory names
      {"C:\\.JAM\\X", false},
      {"C:\\JAM.\\X", false},
      {"C:\\JAM\\\\X", false},  // empty directory name
      {"C:JAM\\X", false},      // not a full path
      {"\\JAM\\X", false},
      {"JAM\\X", false},
      {"1:\\JAM\\X", false},
      {"C:/JAM/X", false},                                    // "/" must have become "\"
      {"C:\\" + std::string(38, 'D') + "\\ABCDEFGH", true},   // 50 characters
      {"C:\\" + std::string(39, 'D') + "\\ABCDEFGH", false},  // 51
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isValidJamBasePath(ShortString(c.path)), c.valid) << c.path;
  }
}

// Both limits leave the closing backslash counted. The base directory stops at 42 because 8 more
// characters for the base name bring the path to 50; a directory of 43 may still be typed, for a
// shorter name.
TEST(JamPathRule, DirectoriesWithinThePathFieldAndForTheJamBaseDirectory) {
  struct Case {
    std::string directory;
    bool typed;    // a directory the operator may type (50 characters)
    bool jamBase;  // the command line's JAM base directory (42 characters)
  };
  const Case cases[] = {
      {"C:\\", true, true},
      {"C:\\FIDO.V2\\JAM\\", true, true},
      {"C:\\JAM", false, false},  // no "\" at the end
      {"C:\\JAM BASE\\", false, false},
      {"C:\\JAM\\..\\", false, false},
      {"C:\\" + std::string(38, 'D') + "\\", true, true},   // 42
      {"C:\\" + std::string(39, 'D') + "\\", true, false},  // 43
      {"C:\\" + std::string(46, 'D') + "\\", true, false},  // 50
      {"C:\\" + std::string(47, 'D') + "\\", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isValidJamDirectoryPath(ShortString(c.directory)), c.typed) << c.directory;
    EXPECT_EQ(isValidJamBaseDirectory(ShortString(c.directory)), c.jamBase) << c.directory;
  }
}

TEST(JamPathRule, CompletionGivesAFullUpperCasePath) {
  WorldOptions options;
  // Relative input is completed from C:\FIDO\GECHO, so "..\jam\area" climbs one level and becomes
  // C:\FIDO\JAM\AREA.
  options.currentDirectory = "FIDO/GECHO";
  TestWorld world(options);
  DosFiles& files = world.services->files;
  struct Case {
    std::string typed;
    std::string completed;
  };
  // A backslash at the end is kept, so a directory stays recognisable as one. "C:JAM\" names a
  // drive but no root, and therefore also starts from the current directory.
  const Case cases[] = {
      {"c:/msgs/jam/test", "C:\\MSGS\\JAM\\TEST"},
      {"C:\\JAM\\x", "C:\\JAM\\X"},
      {"jam\\", "C:\\FIDO\\GECHO\\JAM\\"},
      {"..\\jam\\area", "C:\\FIDO\\JAM\\AREA"},
      {"\\JAM\\", "C:\\JAM\\"},
      {"C:JAM\\", "C:\\FIDO\\GECHO\\JAM\\"},
      {"C:\\FIDO\\..\\JAM\\.\\x", "C:\\JAM\\X"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(completeJamPath(files, ShortString(c.typed)).str(), c.completed) << c.typed;
  }
}

}  // namespace
}  // namespace tolvex::test
