// The two list entries the program keeps for every Hudson area.
//
// An area display line (`areaDisplayList`) is what the operator picks from:
// by 1-based column, the tag mark in column 1 (a blank while untagged), a
// blank, the area tag in columns 3 to 32 (cut or filled up with blanks to
// 30), and the area's JAM base path from column 33. An area info entry
// (`areaInfoList`) is what the update needs to find and rewrite the record:
// the record offset, "*", the Hudson board number, "|" and the whole tag.
// This module alone builds, reads and changes them; the reader, the
// selection screen, the path prompt and the update reach their columns and
// pieces only through it.
#pragma once

#include <cstdint>

#include "text/short_string.h"
#include "text/text_services.h"

namespace tolvex {

/// The byte column 1 of a display line holds for a tagged area (the check
/// mark of code page 437).
inline constexpr unsigned char kTagMark = 0xFB;

namespace area_entry {
/// A JAM base path in a display line holds at most this many characters.
inline constexpr unsigned kMaxJamBasePathLength = 72;
}  // namespace area_entry

/// The display line of an untagged area with its tag and JAM base path.
ShortString areaDisplayLine(TextServices& text, const ShortString& tag,
                            const ShortString& jamBasePath);

/// Whether the line carries the tag mark.
bool isTagged(const ShortString& line);
/// The line with its tag mark set when it was clear and cleared when it was
/// set; every other column stays.
ShortString withTagInverted(const ShortString& line);
/// The JAM base path of the line: at most 72 characters from column 33.
ShortString jamBasePathOf(const ShortString& line);
/// The line with another JAM base path; columns 1 to 32 stay.
ShortString withJamBasePath(TextServices& text, const ShortString& line,
                            const ShortString& jamBasePath);
/// Columns 3 to 42 of the line: the tag and the start of the path, as the
/// update's progress lines show an area.
ShortString progressTextOf(const ShortString& line);

/// What an info entry tells of its area's record.
struct AreaInfo {
  std::uint32_t recordOffset = 0;
  std::uint16_t hudsonBoard = 0;
};

/// The info entry of an area: both numbers in decimal, "*" and "|" after
/// them, then the whole tag. Raises the text services' failure when the entry
/// would pass their limit (only a tag of more than 237 characters can).
ShortString areaInfoEntry(TextServices& text, std::uint32_t recordOffset, std::uint16_t hudsonBoard,
                          const ShortString& tag);
/// The numbers of an info entry. They hold neither "*" nor "|", so the first
/// "*" and the first "|" end them whatever the tag holds.
AreaInfo areaInfoOf(const ShortString& entry);

}  // namespace tolvex
