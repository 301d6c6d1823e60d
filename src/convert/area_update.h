// Area file update: the tagged Hudson areas become JAM areas.
//
// `updateAreaFile` opens AREAFILE.GE, checks that it is still the file that
// was read and prepares the progress display without changing the disk;
// the commit of the conversion calls `rewriteTaggedRecords` once
// RIDARUZU.BAT and AREAFILE.BAK are safely on disk. Each returns the end of
// the run it decided on; a refused or short read or write of a service ends
// the run through the services' failure path.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "convert/conversion.h"
#include "convert/gecho_files.h"
#include "convert/run_end.h"
#include "convert/staged_files.h"
#include "dos/services.h"
#include "formats/gecho/area_layout.h"
#include "text/short_string.h"

namespace tolvex {

class Console;
class JamBaseNames;
class Replacement;

/// The 51 bytes written at record offset 112: the path (at most 50
/// characters), its NUL and zeros up to the end of the field.
std::array<unsigned char, area_layout::kMessageBasePathSize> messageBasePathField(
    const ShortString& jamBasePath);

/// The board number the first converted area receives: the larger of 201
/// and highestBoard + 1 (65536 when no board is left above the highest).
std::uint32_t firstNewBoard(std::uint16_t highestBoard);

/// Opens AREAFILE.GE for reading and writing into `gechoFiles` and locks
/// it, checks that it is still the file that was read, gives a tagged area
/// whose JAM base appeared meanwhile a fresh name in `conversion` and
/// prepares the progress display; the end of the run when one of them
/// refuses, or when too few board numbers are left above the highest.
std::optional<RunEnd> updateAreaFile(Services& services, Console& console, GechoFiles& gechoFiles,
                                     JamBaseNames& names, Conversion& conversion);

/// The end "AREAFILE.GE has changed since it was read, nothing converted"
/// (exit 8) unless the name AREAFILE.GE still leads to the open file and its
/// length and every record are as they were read.
std::optional<RunEnd> endUnlessAreaFileAsRead(Services& services, FileHandle areaFile,
                                              const Conversion& conversion);

/// Whether the name AREAFILE.GE still leads to the open file and the file
/// has the length it was read with: another program that saves it by rename,
/// moves it away or cuts it meanwhile makes this false.
bool areaFileStillNamedAsRead(Services& services, FileHandle areaFile,
                              const Conversion& conversion);

/// Whether the replacement may give its name a new file: the name holds
/// nothing or a regular file the user may write, and AREAFILE.GE (open as
/// `areaFile`) is no link that leads to that file (taking the name would
/// change what AREAFILE.GE names).
bool mayTakeName(Services& services, FileHandle areaFile, const GechoSetup& setup,
                 const Replacement& replacement);

/// The end "Unable to lock <name>, nothing converted: its file system keeps
/// no locks. ..." (exit 8).
RunEnd endWithoutLocks(TextServices& text, const ShortString& name);

/// For a temporary file that could not be made: the end "Another run is
/// writing <temporary name>, nothing converted" (exit 8) when a step found,
/// or the name now holds, a file whose lock another run holds, and that of
/// `endWithoutLocks` when the file system keeps no locks; otherwise none,
/// for the step's own end.
std::optional<RunEnd> endIfLockRefused(Services& services, Replacement& replacement);

/// Rewrites the three fields of every tagged record in list order, each
/// record by one write, with one progress line each, flushes AREAFILE.GE to
/// disk and closes it (which gives back its lock). The name AREAFILE.GE must
/// lead to the open file, with its length, before the first record is
/// written and once the last is flushed; otherwise the end is a failed
/// rewrite (exit 254) with a message that tells which: before, no area is
/// converted and the new batch file is taken back; after, the records went
/// into a file that may no longer be AREAFILE.GE.
std::optional<RunEnd> rewriteTaggedRecords(Services& services, Console& console,
                                           GechoFiles& gechoFiles, const Conversion& conversion,
                                           StagedFiles& staged);

}  // namespace tolvex
