/*
 * Collects one board's word from each whole 400-byte record, so positions in the result are user
 * record numbers; board 200's word is at byte 398, and a board outside 1 to 200 gives an empty
 * vector.
 */
#include "formats/hudson/last_read_pointers.h"

#include "formats/hudson/hudson_layout.h"
#include "formats/little_endian.h"

namespace tolvex {

using namespace hudson_layout;

std::vector<std::uint16_t> boardPointers(std::span<const unsigned char> lastRead, unsigned board) {
  std::vector<std::uint16_t> pointers;
  if (board < kFirstBoard || board > kLastBoard) return pointers;
  const std::size_t offset = 2 * (board - kFirstBoard);
  pointers.reserve(lastRead.size() / kLastReadRecordSize);
  for (std::size_t at = 0; at + kLastReadRecordSize <= lastRead.size(); at += kLastReadRecordSize) {
    pointers.push_back(wordAt(lastRead, at + offset));
  }
  return pointers;
}

}  // namespace tolvex
