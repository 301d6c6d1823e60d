// The fault handlers and what they give back.
//
// What the handler writes lives in this file's static storage, copied there
// by `arm` while the fault signals are blocked, so a handler never sees it
// half-written.
#include "screen/fault_rescue.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace tolvex {
namespace {

constexpr std::array kFaultSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
// Room for the handler and the frames the system puts on the stack before it.
constexpr std::size_t kHandlerStackSize = 64 * 1024;

alignas(16) char handlerStack[kHandlerStackSize];
volatile std::sig_atomic_t armed = 0;
int rescueDescriptor = -1;
termios rescueModes{};
char rescueBytes[FaultRescue::kMaxBytes];
std::size_t rescueLength = 0;
// By signal number.
std::array<struct sigaction, NSIG> savedActions{};
std::array<bool, NSIG> replaced{};
stack_t savedStack{};

sigset_t faultSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kFaultSignals) sigaddset(&set, signal);
  return set;
}

void writeAll(int descriptor, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(descriptor, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

void giveTerminalBackAndEnd(int signal) {
  if (armed != 0) {
    writeAll(rescueDescriptor, rescueBytes, rescueLength);
    tcsetattr(rescueDescriptor, TCSANOW, &rescueModes);
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  // The signal is blocked while its handler runs: raised again, it ends the
  // process with its default action (and core dump) as the handler returns,
  // also when it came from kill() and no instruction would fault again.
  raise(signal);
}

}  // namespace

FaultRescue::~FaultRescue() {
  disarm();
  uninstall();
}

void FaultRescue::install() {
  if (installed_) return;
  stack_t stack{};
  stack.ss_sp = handlerStack;
  stack.ss_size = sizeof handlerStack;
  sigaltstack(&stack, &savedStack);
  struct sigaction action {};
  action.sa_handler = giveTerminalBackAndEnd;
  // One fault at a time: another that arrives meanwhile waits its turn.
  action.sa_mask = faultSignalSet();
  action.sa_flags = SA_ONSTACK;
  for (const int signal : kFaultSignals) {
    sigaction(signal, nullptr, &savedActions[signal]);
    // A signal the caller chose to ignore stays ignored (a fault the
    // system raises ends the process all the same).
    replaced[signal] = savedActions[signal].sa_handler != SIG_IGN;
    if (replaced[signal]) sigaction(signal, &action, nullptr);
  }
  installed_ = true;
}

void FaultRescue::uninstall() {
  if (!installed_) return;
  for (const int signal : kFaultSignals) {
    if (replaced[signal]) sigaction(signal, &savedActions[signal], nullptr);
    replaced[signal] = false;
  }
  sigaltstack(&savedStack, nullptr);
  installed_ = false;
}

void FaultRescue::arm(int descriptor, const termios& modes, std::string_view bytes) {
  const sigset_t faults = faultSignalSet();
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &faults, &previous);
  rescueDescriptor = descriptor;
  rescueModes = modes;
  rescueLength = std::min(bytes.size(), sizeof rescueBytes);
  std::memcpy(rescueBytes, bytes.data(), rescueLength);
  armed = 1;
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void FaultRescue::disarm() {
  armed = 0;
}

}  // namespace tolvex
