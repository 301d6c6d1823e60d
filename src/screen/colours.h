// The screen's colours, named by the part they play.
//
// Every colour the program draws with is a PC attribute byte (high nibble
// background, low nibble foreground) looked up here by its role, so that a
// screen says what a cell shows and this table alone says how it looks.
#pragma once

#include <array>
#include <cstddef>

namespace tolvex {

enum class ColourRole : std::size_t {
  /// Texts, frames and the cleared screen: light grey on black.
  plain,
  /// The current item of a list and the field being edited: black on light
  /// grey.
  highlight,
  count
};

inline constexpr std::array<unsigned char, static_cast<std::size_t>(ColourRole::count)>
    kColourOfRole = {
        0x07,  // plain
        0x70,  // highlight
};

constexpr unsigned char colourOf(ColourRole role) {
  return kColourOfRole[static_cast<std::size_t>(role)];
}

}  // namespace tolvex
