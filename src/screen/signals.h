// SignalWatch: the signals that end, suspend or resize the run, recorded for
// the terminal to act on at its next safe point.
//
// The handlers do nothing but record the signal and write one byte to a
// self-pipe, so a poll() on the terminal and the pipe wakes when one arrives;
// everything else (curses, output, the end of the run) happens outside the
// handler. A signal that was ignored when the handlers were installed (as
// under nohup) stays ignored. Only one watch may be installed at a time: the
// handlers record into the process's signal state, which is one per process.
#pragma once

namespace tolvex {

/// What arrived since the signals were last taken.
struct ArrivedSignals {
  /// The first signal to arrive whose default action ends the process
  /// (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGPIPE, SIGALRM, a real-time
  /// signal, ...), or 0.
  int ending = 0;
  bool suspend = false;    // SIGTSTP
  bool resized = false;    // SIGWINCH
  bool continued = false;  // SIGCONT

  bool any() const { return ending != 0 || suspend || resized || continued; }
};

/// Makes a write past the file size limit (`ulimit -f`) fail with its error,
/// as any failed write does, instead of ending the process: SIGXFSZ is
/// ignored from here on, for the whole run.
void ignoreFileSizeSignal();

class SignalWatch {
 public:
  SignalWatch();
  /// Restores the handlers that were in place before `install`.
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  /// Installs the recording handlers, saving the old ones; harmless twice.
  void install();
  /// Puts the saved handlers back; harmless when not installed.
  void uninstall();
  bool installed() const { return installed_; }

  /// The read end of the self-pipe: readable when a signal has arrived.
  int wakeDescriptor() const { return wakeRead_; }

  /// Takes what arrived so far and empties the self-pipe.
  ArrivedSignals take();
  /// Whether anything arrived since the last `take`, told without a system
  /// call, for a loop that looks after every step of its work.
  bool pending() const;

  /// Stops the process as SIGTSTP's default action would (SIGSTOP cannot be
  /// caught), and returns when it is continued.
  static void stopProcess();

 private:
  int wakeRead_ = -1;
  bool installed_ = false;
};

}  // namespace tolvex
