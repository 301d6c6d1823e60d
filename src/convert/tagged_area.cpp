#include "convert/tagged_area.h"

#include "driver/program.h"

namespace tolvex {

namespace {
constexpr int kTagColumn = 3;
constexpr unsigned kProgressWidth = 40;
constexpr int kJamBasePathColumn = 33;
constexpr unsigned kMaxJamBasePathLength = 72;
}  // namespace

unsigned selectionCount(Program& program) {
  return program.services.lists.listCount(program.vars.areaDisplayList);
}

std::optional<TaggedArea> taggedAreaAt(Program& program, unsigned index) {
  StringLists& lists = program.services.lists;
  const ShortString line = lists.listGet(program.vars.areaDisplayList, index);
  if (line.empty() || line.at(1) != kTagMark) return std::nullopt;

  // The reader wrote both numbers as plain digits, so the first "*" and the
  // first "|" end them whatever the tag holds.
  const ShortString info = lists.listGet(program.vars.areaInfoList, index);
  const unsigned star = findFirst("*", info);
  const unsigned bar = findFirst("|", info);
  TaggedArea area;
  area.recordOffset = static_cast<std::uint32_t>(textToNumber(leftPart(info, star - 1)));
  area.hudsonBoard =
      static_cast<std::uint16_t>(textToNumber(substring(info, star + 1, bar - star - 1)));
  area.jamBasePath = substring(line, kJamBasePathColumn, kMaxJamBasePathLength);
  area.progressText = substring(line, kTagColumn, kProgressWidth);
  return area;
}

}  // namespace tolvex
