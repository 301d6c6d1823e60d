// CharacterDecoder: the characters of the locale's encoding in the bytes a
// terminal sends.
//
// Curses hands over what the terminal sent byte by byte (besides its own key
// codes); the characters are put together here by the locale's multibyte
// rules. A byte that cannot go on with the character begun drops that
// character and begins anew; a byte that begins none is dropped alone. So a
// byte that is no text in the locale (a Latin-1 letter pasted into a UTF-8
// terminal, 0xFF) never holds back the bytes after it: Esc, Enter and the end
// mark of a paste come through as themselves.
#pragma once

#include <cwchar>
#include <optional>

namespace tolvex {

class CharacterDecoder {
 public:
  /// The character (its Unicode code point) that the byte completes; nothing
  /// while a character is still incomplete, or when the byte is dropped.
  std::optional<char32_t> add(unsigned char byte);
  /// Drops a character begun.
  void reset();

 private:
  std::mbstate_t state_{};
  bool begun_ = false;
};

}  // namespace tolvex
