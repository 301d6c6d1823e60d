// The scripted terminal: keys from a queue, screens kept, signals simulated.
#include "support/scripted_terminal.h"

#include <csignal>

#include "text/failure.h"

namespace tolvex::test {

void ScriptedTerminal::pushKey(KeyCode code) {
  keys_.push_back(KeyPress{code, false});
}

void ScriptedTerminal::pushKeys(std::initializer_list<KeyCode> codes) {
  for (const KeyCode code : codes) pushKey(code);
}

void ScriptedTerminal::pushText(std::string_view text) {
  // The cast keeps characters above 0x7F positive where char is signed: byte 0x84 becomes key 132,
  // not -124.
  for (const char c : text) pushKey(static_cast<unsigned char>(c));
}

void ScriptedTerminal::pushPaste(std::string_view text) {
  for (const char c : text) keys_.push_back(KeyPress{static_cast<unsigned char>(c), true});
}

void ScriptedTerminal::present(const ScreenBuffer& screen) {
  ++presents_;
  lastScreen_ = screen;
}

KeyPress ScriptedTerminal::readKey(const ScreenBuffer&) {
  // A script that runs out is a terminal that went away.
  if (keys_.empty()) endRun(SIGHUP);
  const KeyPress press = keys_.front();
  keys_.pop_front();
  return press;
}

void ScriptedTerminal::releaseSignals() {
  held_ = false;
  if (pendingSignal_ == 0) return;
  const int signal = pendingSignal_;
  // Cleared before endRun throws, so a later release does not end the run a second time for the
  // same signal.
  pendingSignal_ = 0;
  endRun(signal);
}

// Hands the held signal to the caller instead of throwing; 0 means none came.
int ScriptedTerminal::releaseSignalsTakingEnding() {
  held_ = false;
  const int signal = pendingSignal_;
  pendingSignal_ = 0;
  return signal;
}

void ScriptedTerminal::deliverSignal(int signal) {
  if (held_) {
    // Only one signal is kept: a second one arriving while held replaces the first.
    pendingSignal_ = signal;
    return;
  }
  endRun(signal);
}

void ScriptedTerminal::endRun(int signal) {
  // Counted before the throw, so stops() shows it after the run. SIGTERM, 15, gives exit code 143.
  stop();
  throw ProgramExit{128 + signal};
}

}  // namespace tolvex::test
