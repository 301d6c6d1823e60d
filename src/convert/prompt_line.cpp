// The centred message line and the key prompt on the bottom row.
#include "convert/program.h"

namespace tolvex {

namespace {
// Centred lines leave column 79 alone: a character in the last cell of the
// screen would scroll it.
constexpr unsigned kCentredWidth = 79;
constexpr int kPromptRow = 24;
}  // namespace

void Program::sayCentred(int row, const ShortString& text) {
  console.moveCursor(row, 0);
  console.writeText(centreText(text, kCentredWidth));
}

void Program::promptAnyKey(const ShortString& message) {
  console.pushRegion(kPromptRow, 0, kPromptRow, 79);
  sayCentred(kPromptRow, services.text.concatenate(message, ", press any key"));
  console.waitKey();
  console.popRegion();
}

}  // namespace tolvex
