#include "screen/escape_sequences.h"

#include <cstddef>

namespace tolvex {

namespace {

bool isFinalByte(char c) {
  return c >= 0x40 && c <= 0x7E;
}

// The final letter of a cursor-key sequence, the same after CSI and SS3.
std::optional<KeyCode> keyOfFinalLetter(char c) {
  switch (c) {
    case 'A':
      return key::kUp;
    case 'B':
      return key::kDown;
    case 'C':
      return key::kRight;
    case 'D':
      return key::kLeft;
    case 'H':
      return key::kHome;
    case 'F':
      return key::kEnd;
    case 'P':
      return key::kF1;
    case 'Q':
      return key::kF2;
    case 'R':
      return key::kF3;
    case 'S':
      return key::kF4;
    default:
      return std::nullopt;
  }
}

// The keypad's own keys in application keypad mode, by the final byte after
// SS3: Enter, and the digits and operators as NumLock gives them on a PC,
// which starts with NumLock on.
std::optional<KeyCode> keyOfKeypadFinal(char c) {
  if (c == 'M') return key::kEnter;
  if (c >= 'p' && c <= 'y') return static_cast<KeyCode>('0' + (c - 'p'));
  switch (c) {
    case 'j':
      return '*';
    case 'k':
      return '+';
    case 'l':
      return ',';
    case 'm':
      return '-';
    case 'n':
      return '.';
    case 'o':
      return '/';
    case 'X':
      return '=';
    default:
      return std::nullopt;
  }
}

// The first number of "n~" and "n;m~" sequences, by the VT220 key numbers.
std::optional<KeyCode> keyOfTildeNumber(int number) {
  switch (number) {
    case 1:
    case 7:
      return key::kHome;
    case 2:
      return key::kIns;
    case 3:
      return key::kDel;
    case 4:
    case 8:
      return key::kEnd;
    case 5:
      return key::kPgUp;
    case 6:
      return key::kPgDn;
    case 11:
      return key::kF1;
    case 12:
      return key::kF2;
    case 13:
      return key::kF3;
    case 14:
      return key::kF4;
    case 15:
      return key::kF5;
    case 17:
      return key::kF6;
    case 18:
      return key::kF7;
    case 19:
      return key::kF8;
    case 20:
      return key::kF9;
    case 21:
      return key::kF10;
    case 23:
      return key::kF11;
    case 24:
      return key::kF12;
    default:
      return std::nullopt;
  }
}

// The leading decimal number of the parameters; nothing when there is none.
std::optional<int> firstNumber(std::string_view parameters) {
  int number = 0;
  std::size_t digits = 0;
  while (digits < parameters.size() && parameters[digits] >= '0' && parameters[digits] <= '9' &&
         digits < 4) {
    number = number * 10 + (parameters[digits] - '0');
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return number;
}

}  // namespace

bool escapeSequenceComplete(std::string_view afterEscape) {
  if (afterEscape.size() < 2) return false;
  // SS3 takes parameters too ("O2P" is Shift+F1 on older terminals).
  if (afterEscape.front() == 'O') return isFinalByte(afterEscape.back());
  return afterEscape.front() == '[' && isFinalByte(afterEscape.back()) &&
         !(afterEscape.size() == 2 && afterEscape.back() == '[');  // "[[A": the Linux console's F1
}

std::optional<KeyCode> keyOfEscapeSequence(std::string_view afterEscape) {
  if (!escapeSequenceComplete(afterEscape)) return std::nullopt;
  const char final = afterEscape.back();
  const std::string_view parameters = afterEscape.substr(1, afterEscape.size() - 2);
  // A modifier ("1;5A" is Ctrl+Up, "O2P" Shift+F1) makes another key on the
  // PC, which the program does not use.
  if (afterEscape.front() == 'O') {
    if (!parameters.empty()) return std::nullopt;
    if (const std::optional<KeyCode> keypad = keyOfKeypadFinal(final)) return keypad;
    return keyOfFinalLetter(final);
  }
  if (parameters.find(';') != std::string_view::npos) return std::nullopt;
  if (final == '~') {
    const std::optional<int> number = firstNumber(parameters);
    return number ? keyOfTildeNumber(*number) : std::nullopt;
  }
  // "[[A" to "[[E" are the Linux console's F1 to F5.
  if (parameters == "[" && final >= 'A' && final <= 'E') {
    return static_cast<KeyCode>(key::kF1 + (final - 'A'));
  }
  return keyOfFinalLetter(final);
}

}  // namespace tolvex
