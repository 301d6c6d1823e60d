#include "convert/tagged_area.h"

#include "convert/area_entries.h"
#include "convert/program.h"

namespace tolvex {

unsigned selectionCount(Program& program) {
  return program.services.lists.listCount(program.vars.areaDisplayList);
}

std::optional<TaggedArea> taggedAreaAt(Program& program, unsigned index) {
  StringLists& lists = program.services.lists;
  const ShortString line = lists.listGet(program.vars.areaDisplayList, index);
  if (!isTagged(line)) return std::nullopt;

  const AreaInfo info = areaInfoOf(lists.listGet(program.vars.areaInfoList, index));
  TaggedArea area;
  area.recordOffset = info.recordOffset;
  area.hudsonBoard = info.hudsonBoard;
  area.jamBasePath = jamBasePathOf(line);
  area.progressText = progressTextOf(line);
  return area;
}

}  // namespace tolvex
