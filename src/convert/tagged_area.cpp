#include "convert/tagged_area.h"

#include "convert/area_line.h"
#include "convert/program.h"

namespace tolvex {

unsigned selectionCount(Program& program) {
  return static_cast<unsigned>(program.conversion.areas.size());
}

std::optional<TaggedArea> taggedAreaAt(Program& program, unsigned index) {
  const HudsonArea& listed = program.conversion.areas[index - 1];
  if (!listed.tagged) return std::nullopt;
  TaggedArea area;
  area.recordOffset = listed.recordOffset;
  area.hudsonBoard = listed.board;
  area.jamBasePath = listed.jamBasePath;
  area.progressText = progressText(listed);
  return area;
}

}  // namespace tolvex
