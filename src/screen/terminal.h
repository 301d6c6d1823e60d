// Terminal: what shows the screen model and delivers keys.
//
// The real terminal (curses on the controlling terminal) and the scripted
// terminal of the tests both implement it. A terminal may end the run from
// any of its calls (a signal, a terminal that went away, Esc on a terminal
// too small to show the screen): it then gives the terminal back as it was
// and throws `ProgramExit`.
#pragma once

#include "screen/key_code.h"
#include "screen/screen_buffer.h"

namespace tolvex {

class Terminal {
 public:
  virtual ~Terminal() = default;

  /// Makes sure, before the run reads anything, that the terminal can show
  /// the screen; one that cannot is raised as a failure.
  virtual void checkUsable() = 0;
  /// Shows the screen; the first call starts full-screen output. Only the
  /// cells that changed since the last call reach the terminal.
  virtual void present(const ScreenBuffer& screen) = 0;
  /// Waits without time-out for the next key; a resize shows the screen anew
  /// and delivers no key. Keys of text the operator pasted say so.
  virtual KeyPress readKey(const ScreenBuffer& screen) = 0;
  /// Drops every key the operator typed that was not read yet: what waits
  /// in the terminal's input.
  virtual void dropTypedKeys() = 0;
  /// Sounds the bell.
  virtual void bell() = 0;
  /// Gives the terminal back as it was before full-screen output started;
  /// harmless when it never started or was stopped already.
  virtual void stop() = 0;
  /// From here until `releaseSignals`, the signals that end or suspend the run
  /// only wait; `releaseSignals` then acts on one that arrived.
  virtual void holdSignals() = 0;
  virtual void releaseSignals() = 0;
  /// Ends the hold as `releaseSignals` does, but an ending signal that came
  /// while the signals were held, also one that came before the terminal
  /// was given back, does not end the run: its number is the result (0 for
  /// none), for a run that completed what it held them for and tells it.
  virtual int releaseSignalsTakingEnding() = 0;
};

}  // namespace tolvex
