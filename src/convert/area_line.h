// The line a Hudson area is shown by, made from the area when it is drawn.
//
// By 1-based column: the tag mark in column 1 (a blank while untagged), a
// blank, the area tag in columns 3 to 32 (cut or filled up with blanks to
// 30), and the area's JAM base path from column 33. The selection screen
// shows these lines; the update's progress lines show their columns 3 to 42.
#pragma once

#include "convert/conversion.h"
#include "text/short_string.h"

namespace tolvex {

/// The byte column 1 of a line holds for a tagged area (the check mark of
/// code page 437).
inline constexpr unsigned char kTagMark = 0xFB;

namespace area_line {
/// A JAM base path the operator types holds at most this many characters.
inline constexpr unsigned kMaxJamBasePathLength = 72;
}  // namespace area_line

/// The line of an area.
ShortString areaLine(const HudsonArea& area);

/// Columns 3 to 42 of the area's line: the tag and the start of the path.
ShortString progressText(const HudsonArea& area);

}  // namespace tolvex
