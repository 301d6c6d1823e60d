// CursesTerminal: the screen model shown on the user's controlling terminal.
//
// It opens /dev/tty itself and drives it through curses (newterm), never
// through standard output, so the banner and closing hints on standard output
// can be redirected while the full-screen phases appear on the terminal.
// Full-screen output starts at the first `present`: the terminal's state is
// saved, the alternate screen entered and the size checked. `stop` gives the
// terminal back as it was. While the screen is up the terminal marks pasted
// text (bracketed paste), so that a paste never acts as keys. The 80x25 model sits at the
// terminal's top left; a terminal of exactly 24 rows shows it without row 23, which the program
// only ever uses for a horizontal line. Signals are recorded by a SignalWatch and acted on here, at
// the next safe point (readKey, present, releaseSignals); a fault of the program's own, which has
// no safe point after it, gives the terminal back through a FaultRescue.
#pragma once

#include <termios.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "dos/environment.h"
#include "screen/fault_rescue.h"
#include "screen/key_decoder.h"
#include "screen/screen_buffer.h"
#include "screen/signals.h"
#include "screen/terminal.h"
#include "screen/terminfo.h"
#include "screen/typed_characters.h"
#include "text/code_page.h"
#include "text/failure.h"

struct screen;  // curses' SCREEN

namespace tolvex {

class CursesTerminal : public Terminal {
 public:
  /// The fewest rows and columns that show the model.
  static constexpr int kMinimumRows = 24;
  static constexpr int kMinimumColumns = 80;

  CursesTerminal(const Environment& environment, const HostEncoding& encoding, Failures& failures);
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  /// The terminal type must be known and able to address the cursor and
  /// clear the screen.
  void checkUsable() override;
  void present(const ScreenBuffer& screen) override;
  KeyPress readKey(const ScreenBuffer& screen) override;
  void dropTypedKeys() override;
  void bell() override;
  void stop() override;
  void holdSignals() override;
  void releaseSignals() override;
  int releaseSignalsTakingEnding() override;

 private:
  /// Starts full-screen output once; a terminal that cannot show the screen
  /// is raised as a failure.
  void start();
  void openTerminal();
  bool setUpScreen();
  /// Raises the failure for a terminal type that cannot show the screen.
  [[noreturn]] void refuseType(terminfo::TypeFinding finding);
  void decodeKeypadByItsBytes();
  void choosePasteMarks();
  void chooseColours();
  /// The bytes that give the terminal back from full-screen output at once,
  /// for a fault (the cursor shape's reset aside).
  std::string bytesThatLeaveFullScreen() const;
  /// Keeps the terminal's modes as the shell has them, before curses takes it.
  void saveShellModes();
  /// Makes what a fault gives back match what the terminal shows now.
  void prepareRescue();
  /// Gives the terminal back; an ending signal that arrived too late for a
  /// safe point is delivered afterwards when asked.
  void giveBack(bool deliverLateSignal);
  [[noreturn]] void endRun(int exitCode);
  /// Takes the signals that arrived: an ending or a suspend waits for the
  /// next safe point, a resize is taken at once.
  void collectSignals();
  void actOnSignals(const ScreenBuffer& screen);
  void suspend(const ScreenBuffer& screen);
  void takeNewSize();
  bool sizeFits() const;
  void showTooSmallNotice();
  void paint(const ScreenBuffer& screen);
  void paintCell(int row, int column, const Cell& cell);
  void placeCursor(const ScreenBuffer& screen);
  void setCursorShape(CursorShape shape);
  void resetShapeIfChanged();
  int terminalRowOf(int modelRow) const;
  short colourPair(short foreground, short background);
  /// The next value for the decoder, waiting at most the given time for it.
  std::optional<TerminalInput> nextInput(std::chrono::milliseconds patience);
  void waitForInput();
  /// Leaves full-screen output: curses' own modes, the cursor, the screen.
  void leaveFullScreen();
  /// Writes a string capability of the terminal type, padding expanded.
  void sendCapability(const std::string& value);
  void writeToTerminal(const std::string& bytes);

  const Environment& environment_;
  HostEncoding encoding_;
  Failures& failures_;
  SignalWatch signals_;
  FaultRescue rescue_;
  CharacterDecoder characters_;
  KeyDecoder keys_;

  int tty_ = -1;
  std::FILE* ttyIn_ = nullptr;
  std::FILE* ttyOut_ = nullptr;
  ::screen* curses_ = nullptr;
  termios shellModes_{};
  bool shellModesKnown_ = false;
  std::string leavingBytes_;
  bool started_ = false;
  bool held_ = false;
  int heldEnding_ = 0;
  bool heldSuspend_ = false;

  int rows_ = 0;
  int columns_ = 0;
  bool repaintWhole_ = true;
  ScreenBuffer shown_;
  std::optional<CursorShape> shownShape_;

  bool alternateScreen_ = false;
  std::string clearScreen_;
  bool colours_ = false;
  bool sixteenColours_ = false;
  /// The entry's Ss and Se; both empty where the shape is not changed.
  std::string setCursorShape_;
  std::string resetCursorShape_;
  /// Whether the terminal shows a shape of the program's, which Se undoes.
  bool shapeChanged_ = false;
  /// What turns the marks around pasted text on and off; empty where the
  /// terminal has no such mode.
  std::string pasteMarksOn_;
  std::string pasteMarksOff_;
  std::map<std::pair<short, short>, short> pairs_;
};

}  // namespace tolvex
