// KeyDecoder: the PC keys in what the terminal delivered.
//
// Curses delivers characters, and key codes of its own (KEY_UP, KEY_F(13))
// for the sequences the terminal type's entry names. The decoder turns them
// into the PC's key codes: curses' key codes by a table, Esc followed at once
// by a letter as Alt with it, the rest of a CSI or SS3 sequence the entry does
// not name by the common VT and xterm forms. A value after Esc that belongs to
// no sequence is kept for the next key, so nothing typed is lost; a sequence
// of no known key is dropped whole, never taken for Esc. The keys between
// the marks of a bracketed paste (Esc "[200~" and Esc "[201~") are pasted.
//
// It works on values only, so it runs without a terminal: the source hands it
// the values that have arrived, one at a time, without waiting.
#pragma once

#include <functional>
#include <optional>

#include "screen/key_code.h"

namespace tolvex {

/// One value curses delivered: a character (its Unicode code point), or one
/// of curses' own key codes.
struct TerminalInput {
  int value = 0;
  bool keyCode = false;
};

class KeyDecoder {
 public:
  /// The next value that has arrived, or nothing when none is waiting now.
  using Source = std::function<std::optional<TerminalInput>()>;

  explicit KeyDecoder(Source source);

  /// The next key in the values that have arrived; nothing once they are
  /// used up. Values that make no key (a character without a code page 437
  /// code, a sequence of no known key) are taken and dropped on the way.
  std::optional<KeyPress> next();
  /// Forgets what the decoder had begun (a value kept for the next key, an
  /// open paste), when what follows it was dropped.
  void reset();

 private:
  std::optional<TerminalInput> take();
  std::optional<KeyCode> keyOf(const TerminalInput& input);
  std::optional<KeyCode> keyAfterEscape();

  Source source_;
  std::optional<TerminalInput> pending_;
  bool pasting_ = false;
};

}  // namespace tolvex
