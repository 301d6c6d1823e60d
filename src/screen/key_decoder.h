// KeyDecoder: the PC keys in what the terminal delivered.
//
// Curses delivers characters, and key codes of its own (KEY_UP, KEY_F(13))
// for the sequences the terminal type's entry names. The decoder turns them
// into the PC's key codes: curses' key codes by a table, Esc followed at once
// by a letter as Alt with it, the rest of a CSI or SS3 sequence the entry does
// not name by the common VT and xterm forms. A value after Esc that belongs to
// no sequence is kept for the next key, so nothing typed is lost; a sequence
// of no known key is dropped whole, never taken for Esc.
//
// The keys between the marks of a bracketed paste (Esc "[200~" and Esc
// "[201~") are pasted. A terminal sends a paste in one go with its end mark
// last, but it does not look inside the text: pasted text may hold an end
// mark of its own, followed by more text that must not act as keys. So what
// follows an end mark at once is pasted still, and the paste ends at the
// first pause after an end mark (`kPasteTail` without a value).
//
// It works on values only, so it runs without a terminal: the source hands it
// the values that have arrived, one at a time, and waits for one only as long
// as the decoder asks.
#pragma once

#include <chrono>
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
  /// How long a paste waits after an end mark for more of itself: far
  /// longer than the gaps inside what a terminal sends at once, far shorter
  /// than the operator's next key.
  static constexpr std::chrono::milliseconds kPasteTail{100};

  /// The next value, waiting at most the given time for one to arrive (zero:
  /// only one that has arrived already); nothing when none came.
  using Source = std::function<std::optional<TerminalInput>(std::chrono::milliseconds)>;

  explicit KeyDecoder(Source source);

  /// The next key in the values that have arrived; nothing once they are
  /// used up. Values that make no key (a character without a code page 437
  /// code, a sequence of no known key) are taken and dropped on the way.
  /// After a paste's end mark it waits up to `kPasteTail` for more.
  std::optional<KeyPress> next();
  /// Forgets what the decoder had begun (a value kept for the next key, an
  /// open paste), when what follows it was dropped.
  void reset();

 private:
  std::optional<TerminalInput> take(std::chrono::milliseconds patience);
  std::optional<KeyCode> keyOf(const TerminalInput& input);
  std::optional<KeyCode> keyAfterEscape();

  Source source_;
  std::optional<TerminalInput> pending_;
  bool pasting_ = false;
  /// An end mark came while pasting: the paste ends at the next pause.
  bool pasteEnding_ = false;
};

}  // namespace tolvex
