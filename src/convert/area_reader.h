// The HMB area reader: one pass over AREAFILE.GE.
#pragma once

#include <cstdint>
#include <vector>

#include "convert/conversion.h"
#include "convert/gecho_files.h"
#include "convert/run_end.h"

namespace tolvex {

class Console;
class JamBaseNames;
struct Services;

/// AREAFILE.GE as read, and its Hudson areas with their JAM base paths.
struct AreasRead {
  AreaFileAsRead areaFile;
  std::vector<HudsonArea> areas;
};

/// Reads AREAFILE.GE, open in `open`, and closes it. The pass reads every
/// area block (the record, then a seek over its connection block), keeps the
/// greatest board number of the areas that are not ignored, the Hudson areas
/// in file order and the JAM bases the file already names. Only then does
/// every Hudson area get its JAM base path in the setup's JAM base directory,
/// so that a JAM area late in the file still counts as taken for a Hudson
/// area before it. A file that is damaged (short header, records too small
/// for their fields, an incomplete last block), a file without a Hudson
/// area, and an area without a name of its own end the run.
Result<AreasRead> readHudsonAreas(Services& services, Console& console, GechoFiles& open,
                                  const GechoSetup& setup, JamBaseNames& names);

/// The end of a run that finds no JAM base name to hand out in a directory:
/// "Unable to create unique filename in dir <directory>" (exit 6).
RunEnd noUniqueNameIn(const ShortString& directory);

/// Whether an area's record offset, board and whole tag (which runs on into
/// the record's other fields when its own field holds no NUL) keep together
/// within the text limit of 254 characters, as "offset*board|tag".
bool withinTheTextLimit(std::uint32_t recordOffset, std::uint16_t board, const ShortString& tag);

}  // namespace tolvex
