#include "move/progress_bar.h"

#include <gtest/gtest.h>

#include <sstream>

#include "move/terminal_lines.h"

namespace tolvex {
namespace {

const BarLabel kShort{"Board 10 -> ", "C:\\JAM\\FIDOSYS"};
// A JAM base path of the longest kind, 50 characters.
const BarLabel kLong{"Board 200 -> ", "C:\\FIDO\\JAM\\MIGRATED\\FROMHMB\\AREA0014\\OLD\\R34GENER"};

// The bar takes what the label leaves, up to its full width; where the
// label leaves too little, its path gives way from the front, and the row
// never reaches the terminal's last column.
TEST(ProgressBar, TheRowIsSizedFromTheTerminalsWidth) {
  struct Case {
    const BarLabel& label;
    unsigned columns;
    std::string row;
  };
  const Case cases[] = {
      {kShort, 120,
       "Board 10 -> C:\\JAM\\FIDOSYS [" + std::string(20, '#') + std::string(20, '.') + "] 50%"},
      {kShort, 60,
       "Board 10 -> C:\\JAM\\FIDOSYS [" + std::string(12, '#') + std::string(13, '.') + "] 50%"},
      {kLong, 80,
       "Board 200 -> ...IDO\\JAM\\MIGRATED\\FROMHMB\\AREA0014\\OLD\\R34GENER [#####.....] 50%"},
      {kLong, 60, "Board 200 -> ...MHMB\\AREA0014\\OLD\\R34GENER [#####.....] 50%"},
      {kLong, 20, "...[#####.....] 50%"},
  };
  for (const Case& c : cases) {
    const std::string row = progressRow(c.label, 500, 1000, c.columns, true);
    EXPECT_EQ(row, c.row) << c.columns;
    EXPECT_LT(columnsOf(row, true), c.columns);
  }
  EXPECT_EQ(waitingRow(kLong, "10 s", 80, true),
            "Board 200 -> ...014\\OLD\\R34GENER: locked by another program, waiting up to 10 s");
}

// Each draw goes back to the row's start and blanks what is left of a
// longer row before it; after the terminal narrowed, the blanks reach its
// last column, which the row drawn before may still fill.
TEST(ProgressBar, ARedrawAndTheEraseCoverTheRowDrawnBefore) {
  unsigned columns = 80;
  std::ostringstream stream;
  ProgressBar bar(
      stream, [&] { return columns; }, true, true);
  bar.show(kLong, 1, 2);
  const std::string wide = progressRow(kLong, 1, 2, 80, true);
  EXPECT_EQ(stream.str(), "\r" + wide);
  stream.str("");
  bar.show(kLong, 1, 2);
  EXPECT_EQ(stream.str(), "") << "nothing changed, nothing drawn";
  columns = 60;
  bar.show(kLong, 2, 2);
  const std::string narrow = progressRow(kLong, 2, 2, 60, true);
  EXPECT_EQ(stream.str(), "\r" + narrow + std::string(60 - narrow.size(), ' '));
  stream.str("");
  bar.clear();
  EXPECT_EQ(stream.str(), "\r" + std::string(narrow.size(), ' ') + "\r");

  std::ostringstream quiet;
  ProgressBar hidden(
      quiet, [] { return 80u; }, true, false);
  hidden.show(kShort, 1, 2);
  hidden.clear();
  EXPECT_EQ(quiet.str(), "");
}

}  // namespace
}  // namespace tolvex
