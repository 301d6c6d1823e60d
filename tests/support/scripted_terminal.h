// A terminal for tests: keys from a script, screens kept instead of shown.
#pragma once

#include <deque>
#include <string_view>

#include "screen/key_code.h"
#include "screen/screen_buffer.h"
#include "screen/terminal.h"

namespace tolvex::test {

class ScriptedTerminal : public Terminal {
 public:
  /// Queues keys for later reads.
  void pushKey(KeyCode code);
  void pushKeys(std::initializer_list<KeyCode> codes);
  /// Queues one key per character of a code page 437 text.
  void pushText(std::string_view text);
  /// Queues a code page 437 text as the operator's paste, one pasted key per
  /// character.
  void pushPaste(std::string_view text);

  void checkUsable() override {}
  void present(const ScreenBuffer& screen) override;
  /// The next scripted key; when the script is used up the run ends as for a
  /// terminal that went away (exit code 129), so a short script fails clearly.
  KeyPress readKey(const ScreenBuffer& screen) override;
  /// The script is what the operator types once the screen shows: it stays.
  void dropTypedKeys() override { ++drops_; }
  void bell() override { ++bells_; }
  void stop() override { ++stops_; }
  void holdSignals() override { held_ = true; }
  void releaseSignals() override;
  int releaseSignalsTakingEnding() override;

  /// Delivers a signal as the real terminal would see it: when signals are not
  /// held the run ends now (stop, then exit code 128 + signal); when held it
  /// waits for `releaseSignals`.
  void deliverSignal(int signal);

  int presents() const { return presents_; }
  int bells() const { return bells_; }
  int drops() const { return drops_; }
  int stops() const { return stops_; }
  bool signalsHeld() const { return held_; }
  std::size_t keysLeft() const { return keys_.size(); }
  /// The screen as last presented.
  const ScreenBuffer& lastScreen() const { return lastScreen_; }

 private:
  [[noreturn]] void endRun(int signal);

  std::deque<KeyPress> keys_;
  ScreenBuffer lastScreen_;
  int presents_ = 0;
  int bells_ = 0;
  int drops_ = 0;
  int stops_ = 0;
  bool held_ = false;
  int pendingSignal_ = 0;
};

}  // namespace tolvex::test
