// KeyCode: the code of one key press, as the PC keyboard reports it.
//
// A key that produces a character code from 1 to 255 gives that code; any
// other key gives 0x8000 ORed with its keyboard scan code.
#pragma once

#include <cstdint>

namespace tolvex {

using KeyCode = std::uint16_t;

namespace key {
inline constexpr KeyCode kExtended = 0x8000;

inline constexpr KeyCode kBackspace = 0x0008;
inline constexpr KeyCode kTab = 0x0009;
inline constexpr KeyCode kEnter = 0x000D;
inline constexpr KeyCode kEsc = 0x001B;
inline constexpr KeyCode kSpace = 0x0020;

inline constexpr KeyCode kF1 = 0x803B;
inline constexpr KeyCode kF2 = 0x803C;
inline constexpr KeyCode kF3 = 0x803D;
inline constexpr KeyCode kF4 = 0x803E;
inline constexpr KeyCode kF5 = 0x803F;
inline constexpr KeyCode kF6 = 0x8040;
inline constexpr KeyCode kF7 = 0x8041;
inline constexpr KeyCode kF8 = 0x8042;
inline constexpr KeyCode kF9 = 0x8043;
inline constexpr KeyCode kF10 = 0x8044;
inline constexpr KeyCode kF11 = 0x8085;
inline constexpr KeyCode kF12 = 0x8086;
inline constexpr KeyCode kHome = 0x8047;
inline constexpr KeyCode kUp = 0x8048;
inline constexpr KeyCode kPgUp = 0x8049;
inline constexpr KeyCode kLeft = 0x804B;
inline constexpr KeyCode kRight = 0x804D;
inline constexpr KeyCode kEnd = 0x804F;
inline constexpr KeyCode kDown = 0x8050;
inline constexpr KeyCode kPgDn = 0x8051;
inline constexpr KeyCode kIns = 0x8052;
inline constexpr KeyCode kDel = 0x8053;

/// The code of Alt with a letter (a to z or A to Z), by the letter's scan code;
/// 0 for any other character.
KeyCode altLetter(char letter);
/// Whether a code is an extended key (no character code).
inline constexpr bool isExtended(KeyCode code) {
  return (code & kExtended) != 0;
}
/// Whether a code is a character the line input enters (0x20 and above).
inline constexpr bool isTypedCharacter(KeyCode code) {
  return !isExtended(code) && code >= 0x20 && code <= 0xFF;
}
}  // namespace key

/// A key as the terminal delivered it: its code, and whether it came inside
/// text the operator pasted (which never acts as a key of its own).
struct KeyPress {
  KeyCode code = 0;
  bool pasted = false;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

}  // namespace tolvex
