/*
 * Builds, edits and takes apart two kinds of text entry: a display line with fixed columns, and an
 * info entry whose numbers end at separator characters. Each edit returns a new line, and the
 * readers depend on the exact layout the builders produce.
 */
#include "convert/area_entries.h"

#include <string>

namespace tolvex {

namespace {

constexpr unsigned kTagMarkColumn = 1;
constexpr unsigned kTagColumn = 3;
constexpr unsigned kTagColumns = 30;
constexpr unsigned kJamBasePathColumn = 33;
constexpr unsigned kProgressColumns = 40;
constexpr unsigned char kUntaggedMark = ' ';

}  // namespace

ShortString areaDisplayLine(TextServices& text, const ShortString& tag,
                            const ShortString& jamBasePath) {
  // Thirty blanks are added and the result is cut again, so a 5-character tag grows to 35 and ends
  // at 30.
  const ShortString tag30 =
      leftPart(text.concatenate(leftPart(tag, kTagColumns), spaces(kTagColumns)), kTagColumns);
  return text.concatenate(text.concatenate(spaces(kTagColumn - 1), tag30), jamBasePath);
}

bool isTagged(const ShortString& line) {
  // The emptiness test comes first because an empty line has no column 1 to read.
  return !line.empty() && line.at(kTagMarkColumn) == kTagMark;
}

ShortString withTagInverted(const ShortString& line) {
  return replacePart(line, kTagMarkColumn, 1, charText(isTagged(line) ? kUntaggedMark : kTagMark));
}

ShortString jamBasePathOf(const ShortString& line) {
  return substring(line, kJamBasePathColumn, area_entry::kMaxJamBasePathLength);
}

ShortString withJamBasePath(TextServices& text, const ShortString& line,
                            const ShortString& jamBasePath) {
  return text.concatenate(leftPart(line, kJamBasePathColumn - 1), jamBasePath);
}

ShortString progressTextOf(const ShortString& line) {
  return substring(line, kTagColumn, kProgressColumns);
}

ShortString areaInfoEntry(TextServices& text, std::uint32_t recordOffset, std::uint16_t hudsonBoard,
                          const ShortString& tag) {
  const ShortString numbers(std::to_string(recordOffset) + "*" + std::to_string(hudsonBoard) + "|");
  return text.concatenate(numbers, tag);
}

AreaInfo areaInfoOf(const ShortString& entry) {
  // Both marks must be present, as the builder writes them. In "1234*7|X" the star is at 5 and the
  // bar at 7, giving 4 characters for the offset and 7 - 5 - 1 = 1 for the board.
  const unsigned star = findFirst("*", entry);
  const unsigned bar = findFirst("|", entry);
  AreaInfo info;
  info.recordOffset = static_cast<std::uint32_t>(textToNumber(leftPart(entry, star - 1)));
  info.hudsonBoard =
      static_cast<std::uint16_t>(textToNumber(substring(entry, star + 1, bar - star - 1)));
  return info;
}

}  // namespace tolvex
