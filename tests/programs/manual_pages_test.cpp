// The manual pages as the package installs them (compressed, in the build's
// doc/), read by man as a sysop reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/built_programs.h"
#include "support/child_process.h"

namespace tolvex::test {
namespace {

const std::vector<std::string> kPages = {"tolvex", "tolvex-move", "tolvex-areas"};

std::string pagePath(const std::string& page) {
  return (std::filesystem::path(builtProgram("tolvex")).parent_path() / "doc" / (page + ".1.gz"))
      .string();
}

/// A section of a page as man shows it: from its heading to the next, the
/// only lines that start in the first column.
std::string sectionOf(const std::string& text, const std::string& heading) {
  const std::size_t start = text.find("\n" + heading + "\n");
  if (start == std::string::npos) return "";
  std::size_t end = start + heading.size() + 2;
  while ((end = text.find('\n', end)) != std::string::npos && end + 1 < text.size() &&
         (text[end + 1] == ' ' || text[end + 1] == '\n')) {
    ++end;
  }
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// man finds nothing to warn of (groff's warnings, a failed .so), and each
// page has the sections a sysop looks for, the variables of the migration
// and the other two pages under SEE ALSO.
TEST(ManualPages, EachPageIsCleanAndHasItsSections) {
  if (runCommand("command -v man >/dev/null").exitCode != 0) GTEST_SKIP() << "man is not installed";
  for (const std::string& page : kPages) {
    const std::string locale = "LC_ALL=C.UTF-8 MANWIDTH=80 ";
    const CommandResult warnings =
        runCommand(locale + "man --warnings -l '" + pagePath(page) + "' 2>&1 >/dev/null");
    EXPECT_EQ(warnings.output, "") << page;
    const std::string text = runCommand(locale + "man -l '" + pagePath(page) + "'").output;
    for (const char* section :
         {"\nNAME\n", "\nSYNOPSIS\n", "\nDESCRIPTION\n", "\nOPTIONS\n", "\nEXIT STATUS\n",
          "\nENVIRONMENT\n", "\nFILES\n", "\nEXAMPLES\n", "\nSEE ALSO\n"}) {
      EXPECT_NE(text.find(section), std::string::npos) << page << " lacks" << section;
    }
    const std::string environment = sectionOf(text, "ENVIRONMENT");
    for (const char* variable : {"GE", "TOLVEX_DRIVE_", "TERM", "LANG", "LC_ALL"}) {
      EXPECT_NE(environment.find(variable), std::string::npos) << page << ": " << variable;
    }
    const std::string seeAlso = sectionOf(text, "SEE ALSO");
    for (const std::string& other : kPages) {
      if (other == page) continue;
      EXPECT_NE(seeAlso.find(other + "(1)"), std::string::npos) << page << ": " << other;
    }
  }
}

}  // namespace
}  // namespace tolvex::test
