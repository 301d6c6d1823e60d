// LASTREAD.BBS, the users' pointers into the Hudson base: one 400-byte
// record per user, in the order of the BBS's user file, holding 200
// unsigned words, the number of the last message the user read on boards 1
// to 200 (0: none). A BBS extends the file only when a user reads, so it
// can hold fewer records than the user file: the users past its end have
// read nothing. A last record cut short is what a write that did not end
// left, and is not read.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tolvex {

/// Each user's pointer on one board (1 to 200), by user record number from
/// 0, one per whole record of LASTREAD.BBS's bytes.
std::vector<std::uint16_t> boardPointers(std::span<const unsigned char> lastRead, unsigned board);

}  // namespace tolvex
