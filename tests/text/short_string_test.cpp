/*
 * Pins the edge cases of ShortString, a text of at most 255 characters that ends at the first NUL,
 * and of the free functions working on it. Positions count from 1, and 0 from a search means not
 * found. Lengths and counts that reach too far are cut to what is there instead of failing, and
 * number arithmetic wraps at 32 bits. Most tests are tables of inputs with the exact result
 * expected.
 */
#include "text/short_string.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvex {
namespace {

std::string repeat(char c, std::size_t n) {
  return std::string(n, c);
}
ShortString textOf(const std::string& s) {
  return ShortString(std::string_view(s));
}

TEST(ShortStringTest, HoldsAtMost255CharactersAndStopsAtNul) {
  EXPECT_EQ(ShortString(repeat('x', 300)).length(), 255u);
  // The explicit length 5 carries the NUL and "CD" into the constructor, so it is the constructor
  // that stops at "AB".
  EXPECT_EQ(ShortString(std::string_view("AB\0CD", 5)).str(), "AB");
  ShortString s("ABC");
  // at counts from 1 while data() is a plain array from 0, so data()[3] is the terminator after
  // "ABC".
  EXPECT_EQ(s.at(1), 'A');
  EXPECT_EQ(s.data()[3], '\0');
}

TEST(ShortStringTest, LeftAndRightParts) {
  struct Case {
    std::string s;
    unsigned n;
    std::string left;
    std::string right;
  };
  const std::vector<Case> cases = {
      {"ABCDEF", 0, "", ""},
      {"ABCDEF", 2, "AB", "EF"},
      {"ABCDEF", 6, "ABCDEF", "ABCDEF"},
      {"ABCDEF", 100, "ABCDEF", "ABCDEF"},
      {"", 3, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(leftPart(ShortString(c.s), c.n).str(), c.left) << c.s << " " << c.n;
    EXPECT_EQ(rightPart(ShortString(c.s), c.n).str(), c.right) << c.s << " " << c.n;
  }
  // A full text of 255 characters tells the two apart: leftPart gives at most 254, losing the Z,
  // while rightPart can return all 255.
  ShortString full(repeat('a', 254) + "Z");
  EXPECT_EQ(leftPart(full, 255).str(), repeat('a', 254));
  EXPECT_EQ(leftPart(full, 0xFFFFFFFFu).str(), repeat('a', 254));
  EXPECT_EQ(rightPart(full, 255).length(), 255u);
}

TEST(ShortStringTest, Substring) {
  struct Case {
    std::string s;
    int start;
    unsigned n;
    std::string expected;
  };
  // A start below 1 gives nothing at all; it is not moved up to 1, or {-1, 5} would return some of
  // the text.
  const std::vector<Case> cases = {
      {"ABCDEF", 3, 2, "CD"}, {"ABCDEF", 0, 2, ""}, {"ABCDEF", -1, 5, ""}, {"ABC", 2, 100, "BC"},
      {"ABC", 3, 1, "C"},     {"ABC", 4, 1, ""},    {"ABC", 1, 0, ""},     {"", 1, 1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(substring(ShortString(c.s), c.start, c.n).str(), c.expected)
        << c.s << " " << c.start << " " << c.n;
  }
}

TEST(ShortStringTest, CentreTextAndSpaces) {
  // Of the 5 spare columns 2 go left and 3 right: an odd blank goes to the right. Text wider than
  // the field is cut to it.
  EXPECT_EQ(centreText("AB", 7).str(), "  AB   ");
  EXPECT_EQ(centreText("AB", 2).str(), "AB");
  EXPECT_EQ(centreText("AB", 1).str(), "A");
  EXPECT_EQ(centreText("", 79).str(), repeat(' ', 79));
  EXPECT_EQ(centreText(textOf(repeat('x', 78)), 79).str(), repeat('x', 78) + " ");
  EXPECT_EQ(centreText(textOf(repeat('x', 90)), 79).str(), repeat('x', 79));
  EXPECT_EQ(spaces(0).str(), "");
  EXPECT_EQ(spaces(3).str(), "   ");
  EXPECT_EQ(spaces(1000).length(), 255u);
}

TEST(ShortStringTest, CharText) {
  EXPECT_EQ(charText(0).str(), "");
  EXPECT_EQ(charText(0xFB).str(), "\xFB");
}

TEST(ShortStringTest, ReplacePart) {
  struct Case {
    std::string s;
    unsigned start;
    unsigned count;
    std::string r;
    std::string expected;
  };
  // A start of 0 acts as 1, a count of 0 inserts, and a start past the end appends without
  // padding, so 10 in "ABC" gives "ABC!". With start 5 and count 10, "ABCD" is kept and the rest
  // replaced.
  const std::vector<Case> cases = {
      {"ABCDEF", 3, 2, "xy", "ABxyEF"},
      {"ABCDEF", 1, 1, "\xFB",
       "\xFB"
       "BCDEF"},
      {"ABCDEF", 0, 1, "z", "zBCDEF"},
      {"ABCDEF", 3, 0, "--", "AB--CDEF"},
      {"ABCDEF", 5, 10, "!", "ABCD!"},
      {"ABCDEF", 7, 1, "!", "ABCDEF!"},
      {"ABC", 10, 1, "!", "ABC!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(replacePart(ShortString(c.s), c.start, c.count, ShortString(c.r)).str(), c.expected)
        << c.s << " " << c.start;
  }
}

// trimRight removes blanks only, while trimLeft removes blanks and tabs.
TEST(ShortStringTest, TrimmingTellsBlanksFromTabs) {
  EXPECT_EQ(trimRight("  A B  ").str(), "  A B");
  EXPECT_EQ(trimRight("A\t").str(), "A\t");
  EXPECT_EQ(trimRight("   ").str(), "");
  EXPECT_EQ(trimLeft(" \t A ").str(), "A ");
  EXPECT_EQ(trimLeft("\t\t").str(), "");
}

TEST(ShortStringTest, UpperCaseByCodePage437Table) {
  struct Case {
    unsigned char from;
    unsigned char to;
  };
  // Accented letters whose capital is in the code page map to it (0x84 to 0x8E); the others lose
  // the accent, as 0x85 becomes a plain A. '{' directly follows 'z' and guards the end of the
  // range.
  const std::vector<Case> cases = {
      {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'{', '{'},   {0x84, 0x8E}, {0x94, 0x99},
      {0x81, 0x9A}, {0x87, 0x80}, {0x82, 0x90}, {0x86, 0x8F}, {0x91, 0x92}, {0xA4, 0xA5},
      {0x83, 'A'},  {0x85, 'A'},  {0xA0, 'A'},  {0x88, 'E'},  {0x89, 'E'},  {0x8A, 'E'},
      {0x8B, 'I'},  {0x8C, 'I'},  {0x8D, 'I'},  {0xA1, 'I'},  {0x93, 'O'},  {0x95, 'O'},
      {0xA2, 'O'},  {0x96, 'U'},  {0x97, 'U'},  {0xA3, 'U'},  {0x98, 'Y'},  {0xE1, 0xE1},
      {0x8E, 0x8E}, {0xFB, 0xFB},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(upperCaseChar(c.from), c.to) << std::hex << int(c.from);
  }
  EXPECT_EQ(upperCase("c:\\fido\\jam \x84").str(), "C:\\FIDO\\JAM \x8E");
}

TEST(ShortStringTest, FindFirstAndLast) {
  EXPECT_EQ(findFirst("*", "6*12|A*B"), 2u);
  EXPECT_EQ(findLast("*", "6*12|A*B"), 7u);
  EXPECT_EQ(findFirst("|", "6*12|A*B"), 5u);
  EXPECT_EQ(findFirst("12", "6*12|A*B"), 3u);
  EXPECT_EQ(findFirst("#", "6*12|A*B"), 0u);
  EXPECT_EQ(findFirst("", "ABC"), 0u);
  EXPECT_EQ(findLast("", "ABC"), 0u);
  EXPECT_EQ(findFirst("A", ""), 0u);
  // Overlapping matches count: "AA" is found at 1 and at 2.
  EXPECT_EQ(findLast("AA", "AAA"), 2u);
}

TEST(ShortStringTest, NumbersToTextAndBack) {
  EXPECT_EQ(numberToText(-5).str(), "-5");
  EXPECT_EQ(numberToText(0).str(), "0");
  EXPECT_EQ(numberToText(2147483647).str(), "2147483647");
  // Written as a subtraction because 2147483648 does not fit an int, so its negation would not be
  // an int constant.
  EXPECT_EQ(numberToText(-2147483647 - 1).str(), "-2147483648");
  EXPECT_EQ(numberToText(65535).str(), "65535");

  struct Case {
    std::string text;
    std::int32_t value;
  };
  // Leading blanks, though not tabs, are skipped, then a sign and digits are read up to the first
  // other character. Values wrap modulo 2^32: 4294967297 is 2^32 + 1 and gives 1.
  const std::vector<Case> cases = {
      {"  42|X", 42},   {"-7", -7},        {"+12", 12},
      {"abc", 0},       {"", 0},           {"-", 0},
      {" \t5", 0},      {"4294967297", 1}, {"2147483648", -2147483647 - 1},
      {"6*12|FIDO", 6}, {"007", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(textToNumber(ShortString(c.text)), c.value) << c.text;
}

TEST(ShortStringTest, ArithmeticHelpers) {
  EXPECT_EQ(multiplyLong(65536, 65536), 0);
  EXPECT_EQ(multiplyLong(-3, 7), -21);
  // 10^10 less twice 2^32 leaves 1410065408.
  EXPECT_EQ(multiplyLong(100000, 100000), static_cast<std::int32_t>(1410065408));
  EXPECT_EQ(bitAnd(0x1234, 0x0010), 0x0010);
  EXPECT_EQ(bitAnd(0x00EF, 0x0010), 0);
}

}  // namespace
}  // namespace tolvex
