// The tagged areas of the selection, as the conversion needs them.
//
// Area i of the run's conversion, when the operator tagged it, with what the
// update needs of it.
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

/// The area `index` (1-based) when the operator tagged it.
std::optional<TaggedArea> taggedAreaAt(Program& program, unsigned index);

/// The number of areas in the selection.
unsigned selectionCount(Program& program);

}  // namespace tolvex
