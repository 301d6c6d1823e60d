/*
 * Checks the texts made directly from a HudsonArea: the list line with its mark, and the progress
 * text, which leaves the mark out and shortens the path.
 */
#include "convert/area_line.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvex::test {
namespace {

// Record offset and board are not set, as neither shows up in the texts compared.
HudsonArea area(const std::string& tag, const std::string& path, bool tagged = false) {
  HudsonArea made;
  made.tag = ShortString(tag);
  made.jamBasePath = ShortString(path);
  made.tagged = tagged;
  return made;
}

TEST(AreaLine, HoldsTheMarkTheTagInThirtyColumnsAndThePathFromColumn33) {
  struct Case {
    HudsonArea area;
    std::string line;
  };
  const Case cases[] = {
      {area("FIDO.SYSOP", "C:\\JAM\\FIDOSYS"), "  FIDO.SYSOP                    C:\\JAM\\FIDOSYS"},
      {area("A_VERY_LONG_AREA_TAG_OF_FORTY_CHARACTERS", "C:\\JAM\\FIDOSYS"),
       "  A_VERY_LONG_AREA_TAG_OF_FORTY_C:\\JAM\\FIDOSYS"},
      {area("", "C:\\JAM\\FIDOSYS"), "                                C:\\JAM\\FIDOSYS"},
      {area("NETMAIL", "C:\\MSGS\\", true), "\xFB NETMAIL                       C:\\MSGS\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(areaLine(c.area).str(), c.line) << c.area.tag.str();
}

TEST(AreaLine, ProgressTextIsTheTagAndTheStartOfThePath) {
  // The tagged area yields no mark here. Its path has exactly 10 characters and stays whole,
  // whereas C:\AAAAAAAAAA\BBB is cut to its first 10, C:\AAAAAAA.
  EXPECT_EQ(progressText(area("NETMAIL", "D:\\MSGS\\NM", true)).str(),
            "NETMAIL                       D:\\MSGS\\NM");
  EXPECT_EQ(progressText(area("FIDO", "C:\\AAAAAAAAAA\\BBB")).str(),
            "FIDO                          C:\\AAAAAAA");
}

}  // namespace
}  // namespace tolvex::test
