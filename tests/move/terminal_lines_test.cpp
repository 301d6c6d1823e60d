#include "move/terminal_lines.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tolvex {
namespace {

const std::vector<std::string> kResult = {"Board",
                                          "10",
                                          "->",
                                          "C:\\JAM\\FIDOSYS:",
                                          "7 moved,",
                                          "3 left out (2 deleted, 1 damaged);",
                                          "after 2 messages of the base"};

// Rows end before the last column; a line breaks only between its pieces
// while a piece fits a row, then at the piece's own spaces, and a word
// wider than a row is cut.
TEST(TerminalLines, ALineBreaksBetweenItsPiecesBeforeTheLastColumn) {
  struct Case {
    std::vector<std::string> pieces;
    unsigned columns;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {kResult,
       120,
       {"Board 10 -> C:\\JAM\\FIDOSYS: 7 moved, 3 left out (2 deleted, 1 damaged); "
        "after 2 messages of the base"}},
      {kResult,
       80,
       {"Board 10 -> C:\\JAM\\FIDOSYS: 7 moved, 3 left out (2 deleted, 1 damaged);",
        "  after 2 messages of the base"}},
      {kResult,
       40,
       {"Board 10 -> C:\\JAM\\FIDOSYS: 7 moved,", "  3 left out (2 deleted, 1 damaged);",
        "  after 2 messages of the base"}},
      {kResult,
       30,
       {"Board 10 -> C:\\JAM\\FIDOSYS:", "  7 moved, 3 left out (2", "  deleted, 1 damaged); after",
        "  2 messages of the base"}},
      {{"C:\\FIDO\\JAM\\MIGRATED\\R34GENER:"},
       12,
       {"C:\\FIDO\\JAM", "  \\MIGRATED", "  \\R34GENER", "  :"}},
      // "Größe" in UTF-8 takes five columns, not seven.
      {{"Gr\xC3\xB6\xC3\x9F"
        "e",
        "1234"},
       11,
       {"Gr\xC3\xB6\xC3\x9F"
        "e 1234"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(terminalRows(c.pieces, c.columns, true), c.rows) << c.columns;
  }
}

TEST(TerminalLines, APathShortenedKeepsItsEnd) {
  EXPECT_EQ(keepingEnd("C:\\FIDO\\JAM\\FIDOSYS", 30, true), "C:\\FIDO\\JAM\\FIDOSYS");
  EXPECT_EQ(keepingEnd("C:\\FIDO\\JAM\\FIDOSYS", 12, true), "...M\\FIDOSYS");
  EXPECT_EQ(keepingEnd("C:\\JAM\\GR\xC3\x96\xC3\x9F"
                       "E",
                       7, true),
            "...R\xC3\x96\xC3\x9F"
            "E");
  // Outside UTF-8 every byte is a column.
  EXPECT_EQ(keepingEnd("C:\\JAM\\GR\x99\xE1"
                       "E",
                       6, false),
            "...\x99\xE1"
            "E");
}

// Redirected, a line stays whole however long, for logs and grep; on a
// terminal it comes out as its rows, at the width the terminal has now.
TEST(TerminalLines, AWriterBreaksLinesOnlyOnATerminal) {
  const std::string whole =
      "Board 10 -> C:\\JAM\\FIDOSYS: 7 moved, 3 left out (2 deleted, 1 damaged); after 2 "
      "messages of the base\n";
  std::ostringstream redirected;
  LineWriter file(redirected, {}, true);
  file.write(kResult);
  file.writeText("one  text\nof two lines");
  EXPECT_EQ(redirected.str(), whole + "one  text\nof two lines\n");

  unsigned columns = 80;
  std::ostringstream shown;
  LineWriter terminal(
      shown, [&] { return columns; }, true);
  terminal.write(kResult);
  columns = 40;
  terminal.writeText("tolvex-move: C:\\JAM\\FIDOSYS is locked by another program\nNothing moved.");
  EXPECT_EQ(shown.str(),
            "Board 10 -> C:\\JAM\\FIDOSYS: 7 moved, 3 left out (2 deleted, 1 damaged);\n"
            "  after 2 messages of the base\n"
            "tolvex-move: C:\\JAM\\FIDOSYS is locked\n"
            "  by another program\n"
            "Nothing moved.\n");
}

}  // namespace
}  // namespace tolvex
