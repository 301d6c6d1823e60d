// Console: the PC text screen and keyboard the program draws on and reads.
//
// Output goes either into the cells of the screen model (direct screen
// output) or to standard output (standard-output mode, which can be
// redirected). The program's own texts follow the PC's control characters
// (CR, LF, Tab, BEL, wrap after column 79, scroll after the last cell); text
// that comes from files is written by `writeGlyphs`, one cell per byte, each
// byte shown as its glyph. The terminal receives the model when a key is
// awaited, when `flush` is called and at the end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/colours.h"
#include "screen/key_code.h"
#include "screen/screen_buffer.h"
#include "text/short_string.h"

namespace tolvex {

class Failures;
class Terminal;
class TextOutput;

enum class FrameStyle { single, double_ };
enum class ScrollDirection { up, down };

/// A saved copy of a screen rectangle, from `saveRegion`.
struct SavedRegion {
  int top = 0, left = 0, bottom = 0, right = 0;
  std::vector<Cell> cells;
};

class Console {
 public:
  static constexpr unsigned kTypeAheadSize = 255;

  Console(Failures& failures, Terminal& terminal, TextOutput& standardOutput);

  // Program-wide console state; callers may assign the colours directly.
  unsigned char currentColour = colourOf(ColourRole::plain);
  unsigned char enhancedColour = colourOf(ColourRole::highlight);
  KeyCode lastKey = 0;

  // Output mode.
  /// Direct screen output; a terminal that cannot show the screen is raised
  /// as a failure here, before anything else happens.
  void useDirectScreen();
  void useStandardOutput();
  bool directScreen() const { return directScreen_; }
  /// Whether standard output is a terminal (not redirected).
  bool standardOutputIsTerminal() const;

  // Text output, following the output mode.
  /// Width -1 writes the whole text; otherwise exactly width characters, cut
  /// or filled with blanks; widths above 255 and other negative widths count
  /// as 255.
  void writeText(int width, const ShortString& text);
  void writeText(const ShortString& text) { writeText(-1, text); }
  /// A 16-bit value in decimal, right-aligned in width columns.
  void writeNumber(int width, int value);
  void newLine();
  void writeBlank();
  /// Text from a file: exactly as writeText with a width, but each byte goes
  /// into one cell as its glyph, with no control meaning. Cells past column
  /// 79 are cut and the screen never scrolls; it writes the screen whatever
  /// the output mode.
  void writeGlyphs(int width, const ShortString& text);

  // The screen.
  void clearScreen();
  void moveCursor(int row, int column);
  int cursorRow() const { return screen_.cursorRow; }
  int cursorColumn() const { return screen_.cursorColumn; }
  void showCursor();
  void hideCursor();
  /// The cursor shape in effect at start (the common exit path restores it).
  void restoreCursorShape();
  void drawFrame(int top, int left, int bottom, int right, FrameStyle style);
  void clearRegion(int top, int left, int bottom, int right);
  void scrollRegion(int top, int left, int bottom, int right, ScrollDirection direction);
  void swapColours();
  SavedRegion saveRegion(int top, int left, int bottom, int right);
  void restoreRegion(SavedRegion& region);
  void pushRegion(int top, int left, int bottom, int right);
  /// Raises "Unable to RESTORE screen." when the stack is empty.
  void popRegion();

  // The keyboard.
  /// Shows the screen, then waits for a key; stores it in lastKey. Pasted
  /// text is passed over.
  KeyCode waitKey();
  /// Drops the keys the operator typed before the screen next shows: what
  /// waits in the terminal's input when a key is next awaited.
  void dropKeysTypedBeforeNextShow() { dropTypedKeys_ = true; }
  /// Queues the text's characters (those beyond the free room are dropped).
  void stuffText(const ShortString& text);
  /// Queues one key (3 bytes); a key that does not fit is dropped.
  void stuffKey(KeyCode code);
  /// One-line input at the cursor keeping at most `keep` characters, shown
  /// within a field that ends at `fieldEndColumn` (longer text scrolls
  /// sideways); the entered text, or nothing when cancelled with Esc. Pasted
  /// text enters its characters but no line end or control character. A
  /// visible cursor shows the Insert state meanwhile (underline off, block on).
  std::optional<ShortString> readLine(unsigned keep, int fieldEndColumn);
  /// The keyboard's Insert state, toggled by every Ins press.
  bool insertState() const { return insertState_; }

  /// Sends the screen to the terminal now (progress output).
  void flush();
  /// Gives the terminal back as it was before full-screen output started (on
  /// a terminal, that restores the screen the run found); harmless when it
  /// never started or was given back already.
  void giveTerminalBack();
  /// From here until `releaseSignals`, the signals that end or suspend the run
  /// only wait; `releaseSignals` then acts on one that arrived.
  void holdSignals();
  void releaseSignals();
  /// The end of the hold for a run that completed what it held the signals
  /// for: an ending signal that came meanwhile is the result (0 for none)
  /// instead of ending the run.
  int releaseSignalsTakingEnding();
  /// The screen model, for the terminal and for tests.
  const ScreenBuffer& screen() const { return screen_; }

 private:
  void writeOut(std::string_view text);
  void putDirect(unsigned char c);
  void putCell(unsigned char c);
  void followStandardOutput(unsigned char c);
  void advanceFollowingCursor();
  void scrollScreenUp();
  /// The next key, queued keys first; it is not yet the last key.
  KeyPress readKeyPress();
  /// Takes a key as read: it becomes lastKey, and Ins toggles the Insert state.
  KeyCode takeKey(KeyCode code);
  KeyCode takeQueuedKey();

  Failures& failures_;
  Terminal& terminal_;
  TextOutput& standardOutput_;
  ScreenBuffer screen_;
  bool directScreen_ = true;
  bool insertState_ = false;
  bool dropTypedKeys_ = false;
  std::vector<SavedRegion> saveStack_;
  std::vector<unsigned char> typeAhead_;
};

}  // namespace tolvex
