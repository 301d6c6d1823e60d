// Key sequences that terminfo does not name.
//
// Terminals send cursor, editing and function keys as CSI (Esc "[") or SS3
// (Esc "O") sequences. Curses decodes the ones the terminal type's entry
// names; a terminal that sends another form (tmux or screen under an xterm
// TERM sends End as Esc "[4~") would otherwise reach the program as Esc
// followed by stray characters, and Esc ends the selection screen. So the
// rest of such a sequence is decoded here by the common VT and xterm forms,
// and a sequence that is still unknown is dropped: it is never taken for Esc.
#pragma once

#include <optional>
#include <string_view>

#include "screen/key_code.h"

namespace tolvex {

/// The final bytes of the keypad's application forms after SS3 that
/// `keyOfEscapeSequence` decodes: Enter, "=", the operators and the digits.
inline constexpr char kKeypadFinals[] = "MXjklmnopqrstuvwxy";

/// Whether the bytes that followed Esc form a whole CSI or SS3 sequence.
bool escapeSequenceComplete(std::string_view afterEscape);

/// The key a whole sequence stands for ("[4~" is End, "OP" F1, the keypad's
/// "OM" Enter and "Ow" the digit 7); nothing for a sequence of no key the
/// program knows, modified keys ("[1;5A") included.
std::optional<KeyCode> keyOfEscapeSequence(std::string_view afterEscape);

}  // namespace tolvex
