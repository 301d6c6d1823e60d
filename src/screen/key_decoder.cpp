// KeyDecoder on the values curses delivers.
#include "screen/key_decoder.h"

#include <string>
#include <string_view>
#include <utility>

#include "screen/escape_sequences.h"
#include "text/code_page.h"

// curses.h must come after the standard headers: it defines macros such as
// `clear` and `erase` that collide with standard member names.
#include <curses.h>

namespace tolvex {
namespace {

// The PC scan codes of the shifted and control function keys, which curses
// reports as F13 to F24 and F25 to F36.
constexpr KeyCode kShiftF1 = 0x8054;
constexpr KeyCode kShiftF11 = 0x8087;
constexpr KeyCode kCtrlF1 = 0x805E;
constexpr KeyCode kCtrlF11 = 0x8089;
constexpr KeyCode kKeypadCentre = 0x804C;
constexpr KeyCode kShiftTab = 0x800F;
constexpr KeyCode kCtrlSpace = 0x8003;

constexpr int kEscape = 0x1B;
constexpr std::chrono::milliseconds kNoWait{0};
// The marks a terminal in bracketed paste mode puts around pasted text.
constexpr std::string_view kPasteStart = "[200~";
constexpr std::string_view kPasteEnd = "[201~";

// The function key of a row of twelve (F1 to F12 and its shifted and control
// forms): the first ten run on, the last two have codes of their own.
KeyCode functionKey(int index, KeyCode first, KeyCode eleventh) {
  return index < 10 ? static_cast<KeyCode>(first + index)
                    : static_cast<KeyCode>(eleventh + index - 10);
}

std::optional<KeyCode> keyOfCursesCode(int code) {
  switch (code) {
    case KEY_UP:
      return key::kUp;
    case KEY_DOWN:
      return key::kDown;
    case KEY_LEFT:
      return key::kLeft;
    case KEY_RIGHT:
      return key::kRight;
    case KEY_HOME:
    case KEY_FIND:
    case KEY_A1:
      return key::kHome;
    case KEY_END:
    case KEY_SELECT:
    case KEY_C1:
    case KEY_LL:
      return key::kEnd;
    case KEY_PPAGE:
    case KEY_A3:
      return key::kPgUp;
    case KEY_NPAGE:
    case KEY_C3:
      return key::kPgDn;
    case KEY_IC:
      return key::kIns;
    case KEY_DC:
      return key::kDel;
    case KEY_BACKSPACE:
      return key::kBackspace;
    case KEY_ENTER:
      return key::kEnter;
    case KEY_B2:
      return kKeypadCentre;
    case KEY_BTAB:
      return kShiftTab;
    default:
      break;
  }
  if (code >= KEY_F(1) && code <= KEY_F(12))
    return functionKey(code - KEY_F(1), key::kF1, key::kF11);
  if (code >= KEY_F(13) && code <= KEY_F(24))
    return functionKey(code - KEY_F(13), kShiftF1, kShiftF11);
  if (code >= KEY_F(25) && code <= KEY_F(36))
    return functionKey(code - KEY_F(25), kCtrlF1, kCtrlF11);
  return std::nullopt;
}

bool isAsciiLetter(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether a value can go on a CSI or SS3 sequence: a printable ASCII byte.
bool continuesSequence(const TerminalInput& input) {
  return !input.keyCode && input.value >= 0x20 && input.value <= 0x7E;
}

}  // namespace

KeyDecoder::KeyDecoder(Source source) : source_(std::move(source)) {}

std::optional<KeyPress> KeyDecoder::next() {
  for (;;) {
    const std::optional<TerminalInput> input = take(pasteEnding_ ? kPasteTail : kNoWait);
    if (!input) {
      // A pause after an end mark: that mark was the terminal's.
      if (std::exchange(pasteEnding_, false)) pasting_ = false;
      return std::nullopt;
    }
    if (const std::optional<KeyCode> code = keyOf(*input)) return KeyPress{*code, pasting_};
  }
}

void KeyDecoder::reset() {
  pending_.reset();
  pasting_ = false;
  pasteEnding_ = false;
}

std::optional<TerminalInput> KeyDecoder::take(std::chrono::milliseconds patience) {
  if (pending_) return std::exchange(pending_, std::nullopt);
  return source_(patience);
}

std::optional<KeyCode> KeyDecoder::keyOf(const TerminalInput& input) {
  if (input.keyCode) return keyOfCursesCode(input.value);
  const int c = input.value;
  switch (c) {
    case 0:
      return kCtrlSpace;
    case '\b':
    case 0x7F:
      return key::kBackspace;
    case '\r':
    case '\n':
      return key::kEnter;
    case '\t':
      return key::kTab;
    case kEscape:
      return keyAfterEscape();
    default:
      break;
  }
  // Other control characters are the PC's Ctrl+letter codes.
  if (c < 0x20) return static_cast<KeyCode>(c);
  // A picture character typed or pasted (♪ is the glyph of 0x0D) is no key:
  // it must not act as Enter or Esc. Control codes came as themselves above.
  const std::optional<unsigned char> code = codeOfCharacter(static_cast<char32_t>(c));
  if (!code || *code < 0x20) return std::nullopt;
  return *code;
}

std::optional<KeyCode> KeyDecoder::keyAfterEscape() {
  // What follows Esc at once came with it: Alt with a letter, or the rest of
  // a key sequence that the terminal type's entry does not name.
  const std::optional<TerminalInput> next = take(kNoWait);
  if (next && !next->keyCode && (next->value == '[' || next->value == 'O')) {
    std::string sequence(1, static_cast<char>(next->value));
    while (!escapeSequenceComplete(sequence)) {
      const std::optional<TerminalInput> more = take(kNoWait);
      if (!more) break;
      if (!continuesSequence(*more)) {
        pending_ = more;
        break;
      }
      sequence += static_cast<char>(more->value);
    }
    if (sequence == "O") return key::altLetter('O');
    if (sequence == kPasteStart) {
      pasting_ = true;
      pasteEnding_ = false;
      return std::nullopt;
    }
    if (sequence == kPasteEnd) {
      pasteEnding_ = pasting_;
      return std::nullopt;
    }
    return keyOfEscapeSequence(sequence);
  }
  if (next && !next->keyCode && isAsciiLetter(next->value)) {
    return key::altLetter(static_cast<char>(next->value));
  }
  pending_ = next;
  return key::kEsc;
}

}  // namespace tolvex
