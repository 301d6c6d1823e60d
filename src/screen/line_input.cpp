// The one-line input: editing keys on a text of at most 254 characters,
// shown within a field of the cursor's row.
//
// The field runs from the cursor's column at the start to its end column.
// When the text is longer than the field, the field shows a window of it that
// follows the cursor sideways; nothing is ever written past the field's end,
// so a field ending at column 78 of row 24 can never scroll the screen.
// While a visible cursor stands in the field it shows the Insert state as a
// PC program does: the underline when typing replaces, a block when it
// inserts.
#include <algorithm>
#include <string>

#include "screen/console.h"

namespace tolvex {
namespace {

constexpr std::size_t kMaxEntered = 254;

// The text being entered, the cursor's place in it and the first character
// the field shows.
struct LineEdit {
  std::string text;
  std::size_t cursor = 0;
  std::size_t firstShown = 0;

  // Applies one editing key; whether the text or the cursor changed.
  bool apply(KeyCode code, bool insert) {
    if (key::isTypedCharacter(code)) {
      return enter(static_cast<char>(code), insert);
    }
    switch (code) {
      case key::kBackspace:
        if (cursor == 0) return false;
        text.erase(--cursor, 1);
        return true;
      case key::kDel:
        if (cursor == text.size()) return false;
        text.erase(cursor, 1);
        return true;
      case key::kLeft:
        return moveTo(cursor == 0 ? 0 : cursor - 1);
      case key::kRight:
        return moveTo(std::min(cursor + 1, text.size()));
      case key::kHome:
        return moveTo(0);
      case key::kEnd:
        return moveTo(text.size());
      default:
        return false;
    }
  }

  bool enter(char c, bool insert) {
    if (!insert && cursor < text.size()) {
      text[cursor++] = c;
      return true;
    }
    if (text.size() == kMaxEntered) return false;
    text.insert(cursor++, 1, c);
    return true;
  }

  bool moveTo(std::size_t place) {
    if (place == cursor) return false;
    cursor = place;
    return true;
  }

  // Chooses the window so that the cursor stays inside the field and the
  // field shows as much of the text as it can.
  void keepCursorVisible(std::size_t width) {
    if (width == 0) {
      firstShown = cursor;
      return;
    }
    const std::size_t cellsNeeded = text.size() + 1;  // the cursor may stand past the end
    firstShown = std::min(firstShown, cellsNeeded > width ? cellsNeeded - width : 0);
    if (cursor < firstShown) firstShown = cursor;
    if (cursor >= firstShown + width) firstShown = cursor - width + 1;
  }
};

}  // namespace

std::optional<ShortString> Console::readLine(unsigned keep, int fieldEndColumn) {
  const int row = screen_.cursorRow;
  const int startColumn = screen_.cursorColumn;
  const std::size_t width = std::max(fieldEndColumn - startColumn + 1, 0);
  LineEdit edit;
  const CursorShape shapeBefore = screen_.cursorShape;
  const auto showInsertState = [&] {
    if (shapeBefore == CursorShape::hidden) return;
    screen_.cursorShape = insertState_ ? CursorShape::block : CursorShape::underline;
  };
  for (;;) {
    showInsertState();
    // Pasted text is entered as typed characters; its line ends and control
    // characters are dropped, so a paste never acts as Enter or Esc.
    const KeyPress press = readKeyPress();
    if (press.pasted && !key::isTypedCharacter(press.code)) continue;
    const KeyCode code = takeKey(press.code);
    if (code == key::kEnter || code == key::kEsc) {
      screen_.cursorShape = shapeBefore;
      moveCursor(row, 0);
      if (code == key::kEsc) return std::nullopt;
      return ShortString(std::string_view(edit.text).substr(0, keep));
    }
    if (!edit.apply(code, insertState_)) continue;
    edit.keepCursorVisible(width);
    for (std::size_t i = 0; i < width; ++i) {
      const std::size_t shown = edit.firstShown + i;
      const char c = shown < edit.text.size() ? edit.text[shown] : ' ';
      screen_.at(row, startColumn + static_cast<int>(i)) =
          Cell{static_cast<unsigned char>(c), currentColour};
    }
    moveCursor(row, startColumn + static_cast<int>(edit.cursor - edit.firstShown));
  }
}

}  // namespace tolvex
