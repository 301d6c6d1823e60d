// The recording signal handlers and their self-pipe.
//
// What a handler records lives in this file's static storage: a signal
// handler can reach nothing else, and the process has only one set of
// signal dispositions anyway. The SignalWatch object owns the installation.
#include "console/screen/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace tolvex {
namespace {

constexpr std::array kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::array kWatchedSignals = {SIGINT,  SIGTERM,  SIGHUP, SIGQUIT,
                                        SIGTSTP, SIGWINCH, SIGCONT};

volatile std::sig_atomic_t endingArrived = 0;
volatile std::sig_atomic_t suspendArrived = 0;
volatile std::sig_atomic_t resizeArrived = 0;
volatile std::sig_atomic_t continueArrived = 0;
int wakeWrite = -1;
std::array<struct sigaction, kWatchedSignals.size()> savedActions{};
std::array<bool, kWatchedSignals.size()> replaced{};

bool isEnding(int signal) {
  for (int ending : kEndingSignals) {
    if (signal == ending) return true;
  }
  return false;
}

void recordSignal(int signal) {
  const int savedErrno = errno;
  if (isEnding(signal)) {
    if (endingArrived == 0) endingArrived = signal;
  } else if (signal == SIGTSTP) {
    suspendArrived = 1;
  } else if (signal == SIGWINCH) {
    resizeArrived = 1;
  } else if (signal == SIGCONT) {
    continueArrived = 1;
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
  for (std::size_t i = 0; i < kWatchedSignals.size(); ++i) {
    const int signal = kWatchedSignals[i];
    sigaction(signal, nullptr, &savedActions[i]);
    replaced[i] = !keepsIgnored(signal, savedActions[i]);
    if (replaced[i]) sigaction(signal, &action, nullptr);
  }
  installed_ = true;
}

void SignalWatch::uninstall() {
  if (!installed_) return;
  for (std::size_t i = 0; i < kWatchedSignals.size(); ++i) {
    if (replaced[i]) sigaction(kWatchedSignals[i], &savedActions[i], nullptr);
  }
  installed_ = false;
}

ArrivedSignals SignalWatch::take() {
  // Blocked while the flags are read and cleared, so none is lost between.
  sigset_t watched, previous;
  sigemptyset(&watched);
  for (int signal : kWatchedSignals) sigaddset(&watched, signal);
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

void SignalWatch::stopProcess() {
  raise(SIGSTOP);
}

}  // namespace tolvex
