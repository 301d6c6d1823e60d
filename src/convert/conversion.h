// What a run of tolvex knows of the conversion, as values: the GEcho setup
// the setup check found, AREAFILE.GE as the area reader read it, and the
// Hudson areas the operator picks from, each with its tag, board, record,
// JAM base path and whether it is tagged.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "formats/gecho/area_layout.h"
#include "text/short_string.h"

namespace tolvex {

/// Where the conversion takes place.
struct GechoSetup {
  /// The directory that receives the new JAM bases: a full DOS path with
  /// its "\".
  ShortString jamBaseDirectory;
  /// The GEcho directory, which holds SETUP.GE and AREAFILE.GE, with its "\".
  ShortString gechoDirectory;
};

/// AREAFILE.GE as the reader read it, so that the update sees whether it is
/// still that file before it changes a byte.
struct AreaFileAsRead {
  AreaHeader header;
  std::int64_t length = 0;
  /// The digest of every area record.
  std::uint64_t recordsDigest = 0;
  /// The greatest board number of the areas that are not ignored.
  std::uint16_t highestBoard = 0;
};

/// A Hudson area of AREAFILE.GE.
struct HudsonArea {
  /// Where its record lies in AREAFILE.GE.
  std::uint32_t recordOffset = 0;
  std::uint16_t board = 0;
  /// Its tag as the record holds it: up to its NUL, which a damaged record
  /// may hold only past the tag's field.
  ShortString tag;
  /// The JAM base it becomes: a full DOS path without extension, or the
  /// directory the operator gave for it, with its "\".
  ShortString jamBasePath;
  bool tagged = false;

  friend bool operator==(const HudsonArea&, const HudsonArea&) = default;
};

/// What the run knows of the conversion once the areas are read.
struct Conversion {
  GechoSetup setup;
  AreaFileAsRead areaFile;
  /// In file order.
  std::vector<HudsonArea> areas;
};

/// The number of areas the operator tagged: the areas to convert.
inline unsigned taggedCount(const Conversion& conversion) {
  return static_cast<unsigned>(std::count_if(conversion.areas.begin(), conversion.areas.end(),
                                             [](const HudsonArea& area) { return area.tagged; }));
}

}  // namespace tolvex
