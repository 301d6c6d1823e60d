// The recording signal handlers and their self-pipe.
//
// What a handler records lives in this file's static storage: a signal
// handler can reach nothing else, and the process has only one set of
// signal dispositions anyway. The SignalWatch object owns the installation.
#include "screen/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <vector>

namespace tolvex {
namespace {

// The signals whose default action ends the process and that come from
// outside it, besides the real-time signals. The program's own faults
// (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS, SIGABRT) are not
// recorded: no safe point comes after them, so a FaultRescue gives the
// terminal back and lets them end the process. SIGXFSZ is ignored for the
// whole run instead (`ignoreFileSizeSignal`).
constexpr std::array kEndingSignals = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGUSR1,
                                       SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF,
                                       SIGIO,   SIGXCPU, SIGPWR,  SIGSTKFLT};
constexpr std::array kOtherWatchedSignals = {SIGTSTP, SIGWINCH, SIGCONT};

// Every watched signal: the ending ones, the real-time signals (they end the
// process too), and suspend, resize and continue.
const std::vector<int>& watchedSignals() {
  static const std::vector<int> signals = [] {
    std::vector<int> all(kEndingSignals.begin(), kEndingSignals.end());
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) all.push_back(signal);
    all.insert(all.end(), kOtherWatchedSignals.begin(), kOtherWatchedSignals.end());
    return all;
  }();
  return signals;
}

volatile std::sig_atomic_t endingArrived = 0;
volatile std::sig_atomic_t suspendArrived = 0;
volatile std::sig_atomic_t resizeArrived = 0;
volatile std::sig_atomic_t continueArrived = 0;
int wakeWrite = -1;
// By signal number.
std::array<struct sigaction, NSIG> savedActions{};
std::array<bool, NSIG> replaced{};

void recordSignal(int signal) {
  const int savedErrno = errno;
  if (signal == SIGTSTP) {
    suspendArrived = 1;
  } else if (signal == SIGWINCH) {
    resizeArrived = 1;
  } else if (signal == SIGCONT) {
    continueArrived = 1;
  } else if (endingArrived == 0) {
    endingArrived = signal;
  }
  const char byte = 0;
  // A full pipe already wakes the reader; the byte may be dropped.
  [[maybe_unused]] ssize_t written = write(wakeWrite, &byte, 1);
  errno = savedErrno;
}

// A terminating or stopping signal the caller chose to ignore stays ignored,
// as a program started under nohup or in the background expects.
bool keepsIgnored(int signal, const struct sigaction& old) {
  return old.sa_handler == SIG_IGN && signal != SIGWINCH && signal != SIGCONT;
}

}  // namespace

void ignoreFileSizeSignal() {
  signal(SIGXFSZ, SIG_IGN);
}

SignalWatch::SignalWatch() {
  int ends[2];
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
    wakeRead_ = ends[0];
    wakeWrite = ends[1];
  }
}

SignalWatch::~SignalWatch() {
  uninstall();
  if (wakeRead_ >= 0) close(wakeRead_);
  if (wakeWrite >= 0) close(wakeWrite);
  wakeWrite = -1;
}

void SignalWatch::install() {
  if (installed_) return;
  take();
  struct sigaction action {};
  action.sa_handler = recordSignal;
  sigemptyset(&action.sa_mask);
  // File services go on undisturbed; poll() is woken by the pipe regardless.
  action.sa_flags = SA_RESTART;
  for (const int signal : watchedSignals()) {
    sigaction(signal, nullptr, &savedActions[signal]);
    replaced[signal] = !keepsIgnored(signal, savedActions[signal]);
    if (replaced[signal]) sigaction(signal, &action, nullptr);
  }
  installed_ = true;
}

void SignalWatch::uninstall() {
  if (!installed_) return;
  for (const int signal : watchedSignals()) {
    if (replaced[signal]) sigaction(signal, &savedActions[signal], nullptr);
    replaced[signal] = false;
  }
  installed_ = false;
}

ArrivedSignals SignalWatch::take() {
  // Blocked while the flags are read and cleared, so none is lost between.
  sigset_t watched, previous;
  sigemptyset(&watched);
  for (const int signal : watchedSignals()) sigaddset(&watched, signal);
  sigprocmask(SIG_BLOCK, &watched, &previous);
  char drain[64];
  while (wakeRead_ >= 0 && read(wakeRead_, drain, sizeof drain) > 0) {
  }
  ArrivedSignals arrived;
  arrived.ending = endingArrived;
  arrived.suspend = suspendArrived != 0;
  arrived.resized = resizeArrived != 0;
  arrived.continued = continueArrived != 0;
  endingArrived = 0;
  suspendArrived = 0;
  resizeArrived = 0;
  continueArrived = 0;
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return arrived;
}

bool SignalWatch::pending() const {
  return endingArrived != 0 || suspendArrived != 0 || resizeArrived != 0 || continueArrived != 0;
}

void SignalWatch::stopProcess() {
  raise(SIGSTOP);
}

}  // namespace tolvex
