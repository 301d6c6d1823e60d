// CharacterDecoder on mbrtowc, in the current locale. The C library's wide
// characters are Unicode code points in every locale (__STDC_ISO_10646__).
#include "screen/typed_characters.h"

#include <utility>

namespace tolvex {

std::optional<char32_t> CharacterDecoder::add(unsigned char byte) {
  const char text = static_cast<char>(byte);
  for (;;) {
    wchar_t character = 0;
    const std::size_t used = std::mbrtowc(&character, &text, 1, &state_);
    if (used == static_cast<std::size_t>(-2)) {
      begun_ = true;
      return std::nullopt;
    }
    if (used == static_cast<std::size_t>(-1)) {
      // The state is undefined after an invalid sequence: it starts afresh.
      state_ = {};
      // The byte did not go on with the character begun; it may begin one.
      if (std::exchange(begun_, false)) continue;
      return std::nullopt;
    }
    begun_ = false;
    return static_cast<char32_t>(character);
  }
}

void CharacterDecoder::reset() {
  state_ = {};
  begun_ = false;
}

}  // namespace tolvex
