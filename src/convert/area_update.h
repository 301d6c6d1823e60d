// The second half of the area file update: the record rewrite.
//
// `Program::updateAreaFile` opens AREAFILE.GE, checks that it is still the
// file that was read and collects the converter lines without changing the
// disk; the commit of the conversion calls `rewriteTaggedRecords` once RIDARUZU.BAT
// and AREAFILE.BAK are safely on disk.
#pragma once

#include <array>
#include <cstdint>

#include "formats/gecho/area_layout.h"
#include "text/short_string.h"

namespace tolvex {

class Program;
class Replacement;

/// The 51 bytes written at record offset 112: the path (at most 50
/// characters), its NUL and zeros up to the end of the field.
std::array<unsigned char, area_layout::kMessageBasePathSize> messageBasePathField(
    const ShortString& jamBasePath);

/// The board number the first converted area receives: the larger of 201
/// and highestBoard + 1 (65536 when no board is left above the highest).
std::uint32_t firstNewBoard(std::uint16_t highestBoard);

/// Ends the run with "AREAFILE.GE has changed since it was read, nothing
/// converted" (exit 8) unless the name AREAFILE.GE still leads to the open
/// file and its length and every record are as they were read.
void endUnlessAreaFileAsRead(Program& program);

/// Whether the name AREAFILE.GE still leads to the open file and the file
/// has the length it was read with: another program that saves it by rename,
/// moves it away or cuts it meanwhile makes this false.
bool areaFileStillNamedAsRead(Program& program);

/// Whether the replacement may give its name a new file: the name holds
/// nothing or a regular file the user may write, and AREAFILE.GE is no link
/// that leads to that file (taking the name would change what AREAFILE.GE
/// names).
bool mayTakeName(Program& program, const Replacement& replacement);

/// Ends the run with "Unable to lock <name>, nothing converted: its file
/// system keeps no locks. ..." (exit 8).
[[noreturn]] void endWithoutLocks(Program& program, const ShortString& name);

/// For a temporary file that could not be made: ends the run with "Another
/// run is writing <temporary name>, nothing converted" (exit 8) when a step
/// found, or the name now holds, a file whose lock another run holds, and
/// through `endWithoutLocks` when the file system keeps no locks; otherwise
/// returns, for the step's own end.
void endIfLockRefused(Program& program, Replacement& replacement);

/// Rewrites the three fields of every tagged record in list order, each
/// record by one write, with one progress line each, flushes AREAFILE.GE to
/// disk and closes it (which gives back its lock). A refused or short read
/// or write ends the run through the services' failure path. The name
/// AREAFILE.GE must lead to the open file, with its length, before the first
/// record is written and once the last is flushed; otherwise the run ends as
/// a failed rewrite (exit 254) with a message that tells which: before, no
/// area is converted and the new batch file is taken back; after, the
/// records went into a file that may no longer be AREAFILE.GE.
void rewriteTaggedRecords(Program& program);

}  // namespace tolvex
