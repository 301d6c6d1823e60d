// The screen model's row views, for the terminal and for golden screens.
#include "screen/screen_buffer.h"

namespace tolvex {

std::string ScreenBuffer::rowText(int row) const {
  std::string text(kColumns, ' ');
  for (int column = 0; column < kColumns; ++column) {
    text[column] = static_cast<char>(at(row, column).character);
  }
  return text;
}

std::string ScreenBuffer::rowAttributes(int row) const {
  std::string attributes(kColumns, '\0');
  for (int column = 0; column < kColumns; ++column) {
    attributes[column] = static_cast<char>(at(row, column).attribute);
  }
  return attributes;
}

}  // namespace tolvex
