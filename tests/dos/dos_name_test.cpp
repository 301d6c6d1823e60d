/*
 * Checks the rules for DOS names that work on text alone, without a file system: which names may
 * be created, which names a pattern matches, and how a path splits into parts. Matching is wider
 * than creating, since a pattern also has to deal with host names that DOS could not create.
 */
#include "dos/dos_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvex {
namespace {

TEST(DosNameTest, ValidNamesForCreating) {
  struct Case {
    std::string name;
    bool valid;
  };
  // The limits are eight characters, a dot and three more: ABCDEFGH.JHR just fits, while ABCDEFGHI
  // and ABC.DEFG are one too long. A dot needs text on both sides.
  const std::vector<Case> cases = {
      {"RIDARUZU.BAT", true},
      {"A", true},
      {"ABCDEFGH.JHR", true},
      {"fidosys", true},
      {"K3J9ZQ2A", true},
      {"!#$%&'()", true},
      {"-@^_`{}~.A", true},
      {"\x8E\x99\x9A.\xE1", true},
      {"", false},
      {"ABCDEFGHI", false},
      {"ABC.DEFG", false},
      {"ABC.", false},
      {".ABC", false},
      {"A.B.C", false},
      {".", false},
      {"..", false},
      {"A B", false},
      {"A\tB", false},
      {std::string("A\x01", 2), false},
      {"A\x7F", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isValidDosFileName(c.name), c.valid) << c.name;
  for (char c : std::string("\"*+,/:;<=>?[\\]|")) {
    EXPECT_FALSE(isValidDosFileName(std::string("AB") + c)) << c;
  }
}

TEST(DosNameTest, WildcardMatching) {
  struct Case {
    std::string pattern;
    std::string name;
    bool matches;
  };
  // A question mark at the end of a part may stand for nothing, so AB? matches AB, but A?C does
  // not match AC. Text after a star in the same part is ignored, so A*Z.TXT matches ABC.TXT.
  const std::vector<Case> cases = {
      {"*.*", "AREAFILE.GE", true},
      {"*.*", "README", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*.*", "archive.tar.gz", true},
      {"*", "README", true},
      {"*", "AREAFILE.GE", false},
      {"*.GE", "areafile.ge", true},
      {"*.GE", "AREAFILE.BAK", false},
      {"SETUP.GE", "setup.ge", true},
      {"SETUP.GE", "SETUP.GEX", false},
      {"SETUP", "SETUP.GE", false},
      {"A?C", "ABC", true},
      {"A?C", "AC", false},
      {"AB?", "AB", true},
      {"AB?", "ABCD", false},
      {"A*Z.TXT", "ABC.TXT", true},
      {"FIDOSYS.J*", "FIDOSYS.JHR", true},
      {"FIDOSYS.J??", "FIDOSYS.JDX", true},
      {"FIDOSYS.J??", "FIDOSYS", false},
      {"*.?", "A", true},
      {"VOILA", "VOIL\x85", true},
      {"\x84*",
       "\x8E"
       "RGER",
       true},
      {".", ".", true},
      {".", "..", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchesDosPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  }
}

TEST(DosNameTest, PathParts) {
  // Both separators count and a doubled one adds no empty component.
  DosPath path = parseDosPath("c:\\fido/jam\\\\x\\");
  EXPECT_EQ(path.drive, 'C');
  EXPECT_TRUE(path.absolute);
  EXPECT_EQ(path.components, (std::vector<std::string>{"fido", "jam", "x"}));
  EXPECT_TRUE(path.trailingSeparator);

  DosPath relative = parseDosPath("..\\JAM");
  // Zero means that no drive was named.
  EXPECT_EQ(relative.drive, 0);
  EXPECT_FALSE(relative.absolute);
  EXPECT_EQ(relative.components, (std::vector<std::string>{"..", "JAM"}));
  EXPECT_FALSE(relative.trailingSeparator);

  DosPath driveRelative = parseDosPath("D:JAM");
  EXPECT_EQ(driveRelative.drive, 'D');
  EXPECT_FALSE(driveRelative.absolute);

  DosPath root = parseDosPath("C:\\");
  EXPECT_TRUE(root.absolute);
  EXPECT_TRUE(root.components.empty());
}

}  // namespace
}  // namespace tolvex
