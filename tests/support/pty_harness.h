// PtyHarness: a program run on a pseudo-terminal, with an emulated terminal
// (libvterm) reading what it draws.
//
// The program gets the pty as its controlling terminal (a session of its own,
// so /dev/tty is the pty) and as standard input; its standard output and
// standard error are separate pipes, so tests can tell the banner from what
// the full screen shows. Keys are sent as the strings a real terminal of the
// chosen type sends in keypad mode. Every wait is for a condition, with a
// time-out: the harness pumps the program's output until the condition holds.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/key_code.h"

struct VTerm;
struct VTermScreen;

namespace tolvex::test {

struct PtyOptions {
  /// The program to start, an absolute path.
  std::string program;
  std::vector<std::string> arguments;
  int rows = 25;
  int columns = 80;
  /// TERM; empty leaves it unset.
  std::string terminalType = "xterm-256color";
  /// LANG and LC_ALL.
  std::string locale = "C.UTF-8";
  /// The working directory; empty keeps the test's.
  std::string workingDirectory;
  /// Environment entries NAME=value added to (or replacing) the test's own.
  std::vector<std::string> environment;
  /// Starts the program with SIGHUP ignored, as under nohup.
  bool ignoreHangup = false;
  /// Leaves standard output on the terminal, as when it is not redirected;
  /// `standardOutput()` then stays empty.
  bool standardOutputToTerminal = false;
  /// The same for standard error and `standardError()`.
  bool standardErrorToTerminal = false;
  /// The largest file the program may write (`ulimit -f`, in bytes), with
  /// SIGXFSZ at its default; 0 for no limit.
  long fileSizeLimit = 0;
  /// Standard input from /dev/null, the pty staying the controlling terminal
  /// (`tolvex ... </dev/null`). Standard output or error must stay on the
  /// terminal with it: a pty that no process holds open hangs up.
  bool standardInputRedirected = false;
  /// The program keeps the pty as its standard files but has no controlling
  /// terminal, so /dev/tty cannot be opened (`setsid tolvex ...`).
  bool controllingTerminal = true;
  /// Lets the program leave a core file (in its working directory) when a
  /// signal ends it, as far as the test's own limits allow.
  bool coreDumps = false;
};

/// How the program ended.
struct ProgramEnd {
  bool exited = false;  // by exit(); otherwise by a signal
  int exitCode = 0;
  int signal = 0;
  bool coreDumped = false;
};

/// A colour as the emulated terminal holds it: a palette index, or
/// kDefaultColour for the terminal's default.
inline constexpr int kDefaultColour = -1;

class PtyHarness {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kDefaultTimeout{5000};

  explicit PtyHarness(PtyOptions options);
  /// Kills the program when it still runs.
  ~PtyHarness();
  PtyHarness(const PtyHarness&) = delete;
  PtyHarness& operator=(const PtyHarness&) = delete;

  // Input.
  void sendBytes(std::string_view bytes);
  /// Text in the locale's encoding (UTF-8).
  void sendText(std::string_view text) { sendBytes(text); }
  /// A key as the terminal sends it: terminfo's keypad string for extended
  /// keys and Backspace, the character for Enter, Tab and Esc.
  void sendKey(KeyCode code);
  /// Alt with a letter, as terminals send it: Esc and the letter.
  void sendAltLetter(char letter);
  /// Whether the terminal type's entry names a string for the key.
  bool hasKeyString(KeyCode code) const;
  void sendSignal(int signal);
  /// Changes the pty's size; the program receives SIGWINCH.
  void resize(int rows, int columns);
  /// Closes the terminal's side of the pty: the terminal goes away.
  void closeTerminal();

  // Waiting.
  /// Pumps output until the predicate holds; false on time-out.
  bool waitFor(const std::function<bool()>& predicate,
               std::chrono::milliseconds timeout = kDefaultTimeout);
  /// Waits until a row's text contains the text (UTF-8).
  bool waitForText(int row, std::string_view text,
                   std::chrono::milliseconds timeout = kDefaultTimeout);
  /// Sends a key again and again, waiting a while after each, until the
  /// predicate holds; false on time-out. For a key whose second press
  /// changes nothing (Home, End), sent where an earlier key may still be
  /// taken in by the program.
  bool sendKeyUntil(KeyCode code, const std::function<bool()>& predicate,
                    std::chrono::milliseconds timeout = kDefaultTimeout);
  /// Waits until the program ends; nothing on time-out.
  std::optional<ProgramEnd> waitExit(std::chrono::milliseconds timeout = kDefaultTimeout);
  /// Whether the program is stopped (by SIGSTOP or a stop signal) now.
  bool stopped();
  /// The program's process id, while it runs.
  pid_t pid() const { return pid_; }

  // The emulated terminal.
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  /// The characters of a row as UTF-8, one per cell, empty cells as blanks.
  std::string rowText(int row) const;
  /// Every row, each followed by a newline, for failure messages.
  std::string screenText() const;
  /// The rows that scrolled off the top of the screen, oldest first.
  const std::vector<std::string>& scrolledOff() const { return scrolledOff_; }
  char32_t character(int row, int column) const;
  int foreground(int row, int column) const;
  int background(int row, int column) const;
  bool bold(int row, int column) const;
  bool reverse(int row, int column) const;
  int cursorRow() const;
  int cursorColumn() const;
  bool cursorVisible() const { return cursorVisible_; }
  /// VTERM_PROP_CURSORSHAPE: 1 block, 2 underline, 3 bar.
  int cursorShape() const { return cursorShape_; }
  bool alternateScreen() const { return alternateScreen_; }
  /// Whether the pty's modes (line editing, echo, line ends) were those it
  /// started with when the program ended; false before the end is seen.
  bool modesGivenBack() const;
  int titlesSet() const { return titlesSet_; }
  int bells() const { return bells_; }

  // The program's other outputs, as received so far.
  const std::string& standardOutput() const { return standardOutput_; }
  const std::string& standardError() const { return standardError_; }
  /// Every byte the program wrote to the terminal.
  const std::string& terminalOutput() const { return terminalOutput_; }

 private:
  friend struct HarnessCallbacks;

  void start(const PtyOptions& options);
  void pump(std::chrono::milliseconds timeout);
  bool finished() const;
  void reap(int options);
  /// Closes the pty once the program has let its side go, noting the modes
  /// it left.
  void letTerminalGo();

  int rows_;
  int columns_;
  pid_t pid_ = -1;
  int master_ = -1;
  int outputPipe_ = -1;
  int errorPipe_ = -1;
  int pidDescriptor_ = -1;
  std::optional<ProgramEnd> end_;
  bool stopped_ = false;
  bool lookForStops_ = false;

  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::map<KeyCode, std::string> keyStrings_;
  bool cursorVisible_ = true;
  int cursorShape_ = 1;
  bool alternateScreen_ = false;
  int titlesSet_ = 0;
  int bells_ = 0;
  std::vector<std::string> scrolledOff_;

  std::optional<termios> startModes_;
  std::optional<termios> endModes_;

  std::string standardOutput_;
  std::string standardError_;
  std::string terminalOutput_;
};

}  // namespace tolvex::test
