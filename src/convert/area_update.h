// The second half of the area file update: the record rewrite.
//
// `Program::updateAreaFile` opens AREAFILE.GE, checks that it is still the
// file that was read and collects the converter lines without changing the
// disk; the commit of the conversion calls `rewriteTaggedRecords` once RIDARUZU.BAT
// and AREAFILE.BAK are safely on disk.
#pragma once

#include <array>
#include <cstdint>

#include "console/text/short_string.h"
#include "gecho/area_layout.h"

namespace tolvex {

class Program;

/// The 51 bytes written at record offset 112: the path (at most 50
/// characters), its NUL and zeros up to the end of the field.
std::array<unsigned char, area_layout::kMessageBasePathSize> messageBasePathField(
    const ShortString& jamBasePath);

/// The board number the first converted area receives: the larger of 201
/// and highestBoard + 1 (65536 when no board is left above the highest).
std::uint32_t firstNewBoard(std::uint16_t highestBoard);

/// Rewrites the three fields of every tagged record in list order with one
/// progress line each, flushes AREAFILE.GE to disk and closes it. A refused
/// or short seek or write ends the run through the services' failure path.
void rewriteTaggedRecords(Program& program);

}  // namespace tolvex
