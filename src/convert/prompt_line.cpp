#include "convert/prompt_line.h"

#include <string>

#include "screen/console.h"

namespace tolvex {

namespace {
// Centred lines leave column 79 alone: a character in the last cell of the
// screen would scroll it.
constexpr unsigned kCentredWidth = 79;
constexpr int kPromptRow = 24;
}  // namespace

void sayCentred(Console& console, int row, const ShortString& text) {
  console.moveCursor(row, 0);
  console.writeText(centreText(text, kCentredWidth));
}

void promptAnyKey(Console& console, const ShortString& message) {
  console.pushRegion(kPromptRow, 0, kPromptRow, 79);
  sayCentred(console, kPromptRow, ShortString(message.str() + ", press any key"));
  console.waitKey();
  console.popRegion();
}

}  // namespace tolvex
