/*
 * Checks joining and comparing short strings through TextServices, which reports an overlong
 * result through Failures and holds the comparison mode as state. The fixture's handler records
 * codes and returns, so a refused join still ends in UnhandledFailure. Comparison is by prefix
 * until setExactComparison(true) is called.
 */
#include "text/text_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/failure.h"

namespace tolvex {
namespace {

std::string repeat(char c, std::size_t n) {
  return std::string(n, c);
}
ShortString textOf(const std::string& s) {
  return ShortString(std::string_view(s));
}

class TextServicesTest : public ::testing::Test {
 protected:
  TextServicesTest() {
    failures.install([this](const Failure& f) { raised.push_back(f.code); });
  }
  Failures failures;
  TextServices text{failures};
  std::vector<FailureCode> raised;
};

TEST_F(TextServicesTest, ConcatenateKeeps254CharactersAndRaisesBeyond) {
  EXPECT_EQ(text.concatenate("AB", "CD").str(), "ABCD");
  EXPECT_EQ(text.concatenate(textOf(repeat('a', 100)), textOf(repeat('b', 154))).length(), 254u);
  EXPECT_TRUE(raised.empty());

  // 100 + 155 is 255, which a ShortString could hold, yet the join refuses it: its limit is 254.
  EXPECT_THROW(text.concatenate(textOf(repeat('a', 100)), textOf(repeat('b', 155))),
               UnhandledFailure);
  EXPECT_EQ(raised, std::vector<FailureCode>{failure::kCharacterSizeOutOfBounds});
}

TEST_F(TextServicesTest, ConcatenateWithoutHandlerDoesNotGoOn) {
  Failures bare;
  TextServices lone(bare);
  EXPECT_THROW(lone.concatenate(textOf(repeat('a', 200)), textOf(repeat('b', 100))),
               UnhandledFailure);
}

TEST_F(TextServicesTest, ExactComparison) {
  text.setExactComparison(true);
  struct Case {
    std::string left;
    std::string right;
    bool equal;
  };
  // Trailing blanks are ignored, tabs are not. The order of the operands matters when one is
  // empty: "" against " " differs, " " against "" is equal.
  const std::vector<Case> cases = {
      {"ABC  ", "ABC", true}, {"ABC", "ABC ", true}, {"", " ", false},     {" ", "", true},
      {"abc", "ABC", false},  {"", "", true},        {"AB", "ABC", false}, {"ABC", "AB", false},
      {"A\t", "A", false},    {"ABC", "ABD", false}, {"\\", "\\", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text.textEquals(ShortString(c.left), ShortString(c.right)), c.equal)
        << "'" << c.left << "' '" << c.right << "'";
  }
}

TEST_F(TextServicesTest, PrefixComparisonWhenExactIsOff) {
  EXPECT_FALSE(text.exactComparison());
  EXPECT_TRUE(text.textEquals("ABC", "AB"));
  // The right text must be a prefix of the left, so an empty right text matches.
  EXPECT_TRUE(text.textEquals("ABC", ""));
  EXPECT_FALSE(text.textEquals("AB", "ABC"));
  // Blanks count in this mode: the right text is one blank longer than the left and cannot be its
  // prefix.
  EXPECT_FALSE(text.textEquals("ABC ", "ABC  "));
}

}  // namespace
}  // namespace tolvex
