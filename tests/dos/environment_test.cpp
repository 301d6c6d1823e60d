/*
 * Looks up variables in two ways: environmentValue follows DOS rules and converts the value to
 * code page 437, while hostValue and isSet compare names exactly and leave the value alone.
 */
#include "dos/environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/code_page.h"

namespace tolvex {
namespace {

TEST(EnvironmentTest, DosRulesForVariableNames) {
  Environment environment({"GE=C:\\GECHO", "path=/usr/bin", "  PADDED=yes",
                           "EMPTY=", "WITH BLANK=tail", "UTF=voil\xC3\xA0",
                           "BAD=C:\\\xE2\x82\xAC\\X", "TOLVEX_DRIVE_C=/x"});
  HostEncoding encoding(true);
  struct Case {
    std::string name;
    std::string value;
  };
  // A requested name is cut at its equals sign, so GE=X asks for GE. A host name ends at its first
  // blank, so WITH BLANK answers to WITH. G finds nothing, because a prefix is not a match.
  const std::vector<Case> cases = {
      {"GE", "C:\\GECHO"},
      {"ge", "C:\\GECHO"},
      {"  GE", "C:\\GECHO"},
      {"GE=X", "C:\\GECHO"},
      {"PATH", "/usr/bin"},
      {"PADDED", "yes"},
      {"EMPTY", ""},
      {"WITH", "tail"},
      {"UTF", "voil\x85"},
      {"BAD", "C:\\?\\X"},  // the euro sign has no code
      {"MISSING", ""},
      {"", ""},
      {"G", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(environment.environmentValue(ShortString(c.name), encoding).str(), c.value) << c.name;
  }
}

TEST(EnvironmentTest, HostValuesMatchExactly) {
  Environment environment({"TOLVEX_DRIVE_C=/srv/fido", "NO_COLOR=", "lower=1"});
  EXPECT_EQ(environment.hostValue("TOLVEX_DRIVE_C"), "/srv/fido");
  EXPECT_EQ(environment.hostValue("TOLVEX_DRIVE"), "");
  // A variable with an empty value is still set.
  EXPECT_TRUE(environment.isSet("NO_COLOR"));
  EXPECT_FALSE(environment.isSet("LOWER"));
  EXPECT_FALSE(environment.isSet("NO"));
}

}  // namespace
}  // namespace tolvex
