// The tagged areas of the selection, as the conversion needs them.
//
// Entry i of `areaDisplayList` and entry i of `areaInfoList` describe one
// Hudson area (convert/area_entries.h): the display line tells whether it is
// tagged and its JAM base path, the info entry its record and board.
#pragma once

#include <cstdint>
#include <optional>

#include "text/short_string.h"

namespace tolvex {

class Program;

struct TaggedArea {
  std::uint32_t recordOffset = 0;
  std::uint16_t hudsonBoard = 0;
  /// Directory and base name, no extension.
  ShortString jamBasePath;
  /// Columns 3 to 42 of the display line: the tag and the start of the path.
  ShortString progressText;
};

/// The area of list entry `index` (1-based) when the operator tagged it.
std::optional<TaggedArea> taggedAreaAt(Program& program, unsigned index);

/// The number of entries in the selection (taken anew on every call).
unsigned selectionCount(Program& program);

}  // namespace tolvex
