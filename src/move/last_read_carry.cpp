/*
 * Goes through the user file once, turns each pointer into a JAM number and merges it into a copy
 * of the existing records, which is returned; nothing is written to disk here. The moved messages
 * must be in ascending Hudson number, because the lookup is a binary search.
 */
#include "move/last_read_carry.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "formats/hudson/last_read_pointers.h"
#include "formats/jam/jam_crc.h"
#include "formats/little_endian.h"

namespace tolvex {

namespace {

/// The JAM number of the last moved message at or below a pointer; 0 when
/// there is none.
std::uint32_t jamNumberAt(const std::vector<MovedNumber>& moved, std::uint16_t pointer) {
  // With Hudson numbers 3, 5 and 9 moved as JAM 1, 2 and 3, pointer 7 stops at 9 and steps back to
  // 5, giving 2; pointer 2 gives 0.
  const auto after = std::upper_bound(
      moved.begin(), moved.end(), pointer,
      [](std::uint16_t value, const MovedNumber& message) { return value < message.hudson; });
  return after == moved.begin() ? 0 : std::prev(after)->jam;
}

using RecordKey = std::pair<std::uint32_t, std::uint32_t>;

}  // namespace

std::vector<MovedNumber> movedNumbers(const std::vector<HudsonMessageEntry>& moved,
                                      std::uint32_t first) {
  std::vector<MovedNumber> numbers;
  numbers.reserve(moved.size());
  for (const HudsonMessageEntry& message : moved) {
    // The size before the push is the message's index, so the numbers run on from `first` without
    // gaps.
    numbers.push_back({message.number, first + static_cast<std::uint32_t>(numbers.size())});
  }
  return numbers;
}

CarriedLastReads carryBoardLastReads(const UsersLastReads& lastReads, unsigned board,
                                     const std::vector<MovedNumber>& moved,
                                     const std::vector<JamLastReadRecord>& existing) {
  return carryLastReads(lastReads.users, boardPointers(bytesOf(lastReads.lastRead), board), moved,
                        existing, lastReads.key);
}

CarriedLastReads carryLastReads(const std::vector<BbsUser>& users,
                                const std::vector<std::uint16_t>& pointers,
                                const std::vector<MovedNumber>& moved,
                                const std::vector<JamLastReadRecord>& existing, LastReadKey key) {
  CarriedLastReads carried{existing, {}, {}};
  // The first record of each key: the one a search finds.
  std::map<RecordKey, std::size_t> positions;
  for (std::size_t i = 0; i < existing.size(); ++i) {
    // Deleted records are left out, so a user who has only such a record gets a new one. The
    // positions stay valid because records are only appended.
    if (!existing[i].deleted()) positions.try_emplace({existing[i].userCrc, existing[i].userId}, i);
  }
  std::set<std::uint32_t> namesSeen;
  for (std::size_t record = 0; record < users.size(); ++record) {
    const BbsUser& user = users[record];
    const std::uint16_t pointer = record < pointers.size() ? pointers[record] : 0;
    // Tested before the name is noted, so a deleted user does not block a later live one of the
    // same name.
    if (user.deleted || user.name.empty()) {
      if (pointer != 0) ++carried.counts.skipped;
      continue;
    }
    const std::uint32_t crc = jamCrc(user.name);
    // A later user of the same CRC is never found: the earlier one is, with
    // or without a pointer of their own.
    if (!namesSeen.insert(crc).second) {
      if (pointer != 0) ++carried.counts.skipped;
      continue;
    }
    if (pointer == 0) continue;
    const std::uint32_t number = jamNumberAt(moved, pointer);
    const JamLastReadRecord mapped{
        crc, key == LastReadKey::crc ? crc : static_cast<std::uint32_t>(record), number, number};
    // A record that reads as given up would carry nothing.
    if (number == 0 || mapped.deleted()) {
      ++carried.counts.skipped;
      continue;
    }
    ++carried.counts.carried;
    // The list cannot be empty here, since an empty one gives number 0 and was skipped above.
    if (pointer > moved.back().hudson) ++carried.counts.clamped;
    carried.users.push_back({static_cast<std::uint32_t>(record), pointer, mapped});
    const auto found = positions.find({mapped.userCrc, mapped.userId});
    if (found == positions.end()) {
      // The new record need not enter `positions`: each CRC gets this far once at most.
      carried.records.push_back(mapped);
      continue;
    }
    JamLastReadRecord& kept = carried.records[found->second];
    // Each number is raised by itself: 5 and 9 with a carried 7 become 7 and 9.
    kept.lastReadMsg = std::max(kept.lastReadMsg, number);
    kept.highReadMsg = std::max(kept.highReadMsg, number);
  }
  return carried;
}

}  // namespace tolvex
