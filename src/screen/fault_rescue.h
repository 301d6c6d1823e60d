// FaultRescue: the terminal given back when the program dies of a fault of
// its own.
//
// A fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP) has no
// safe point after it, and its handler cannot call curses. So while the
// screen is up the terminal keeps what gives it back ready: the bytes that
// leave full-screen output and the terminal's modes from before. The handler
// writes the bytes with write(2), sets the modes with tcsetattr, puts the
// signal's default action back and raises the signal again, which ends the
// process as the fault would have, core dump included. The handlers run on a
// stack of their own, so a stack overflow reaches them too. Only one rescue
// may be installed at a time: what the handler uses lives in the process's
// static storage, as its signal dispositions do.
#pragma once

#include <termios.h>

#include <cstddef>
#include <string_view>

namespace tolvex {

class FaultRescue {
 public:
  /// The most bytes `arm` keeps; the rest of a longer text is not sent.
  static constexpr std::size_t kMaxBytes = 512;

  FaultRescue() = default;
  /// Puts the handlers and the signal stack found at `install` back.
  ~FaultRescue();
  FaultRescue(const FaultRescue&) = delete;
  FaultRescue& operator=(const FaultRescue&) = delete;

  /// Installs the handlers of the fault signals, saving the old ones;
  /// harmless twice. They give nothing back until `arm`.
  void install();
  /// Puts the saved handlers back; harmless when not installed.
  void uninstall();

  /// From here a fault writes the bytes to the descriptor and sets its modes
  /// before it ends the process; a second call replaces both.
  void arm(int descriptor, const termios& modes, std::string_view bytes);
  /// From here a fault leaves the terminal alone: it was given back.
  void disarm();

 private:
  bool installed_ = false;
};

}  // namespace tolvex
