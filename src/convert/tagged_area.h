// The tagged areas of the selection, as the conversion needs them.
//
// Entry i of `areaDisplayList` and entry i of `areaInfoList` describe one
// Hudson area. A display line holds the tag mark in column 1, the tag in
// columns 3 to 32 and the JAM base path from column 33; an info entry holds
// the record offset, "*", the Hudson board number, "|" and the whole tag,
// of which the conversion needs the two numbers.
#pragma once

#include <cstdint>
#include <optional>

#include "console/text/short_string.h"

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
