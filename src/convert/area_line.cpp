/*
 * Formats an area as a fixed-column line on each call, and cuts the progress text out of that same
 * line so the two agree.
 */
#include "convert/area_line.h"

#include <string>

namespace tolvex {

namespace {

constexpr unsigned kTagColumn = 3;
constexpr unsigned kTagColumns = 30;
constexpr unsigned kProgressColumns = 40;
constexpr char kUntaggedMark = ' ';

}  // namespace

ShortString areaLine(const HudsonArea& area) {
  std::string tag30 = leftPart(area.tag, kTagColumns).str();
  tag30.resize(kTagColumns, ' ');
  const char mark = area.tagged ? static_cast<char>(kTagMark) : kUntaggedMark;
  // Mark, blank and 30 tag characters fill 32 columns, which puts the path at 33.
  return ShortString(std::string{mark, ' '} + tag30 + area.jamBasePath.str());
}

ShortString progressText(const HudsonArea& area) {
  return substring(areaLine(area), kTagColumn, kProgressColumns);
}

}  // namespace tolvex
