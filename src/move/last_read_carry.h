// Carrying the users' Hudson last-read pointers of a board into the .JLR of
// the JAM base its messages were moved into.
//
// A Hudson pointer is the number of the last message a user read on the
// board. In JAM it becomes the number of the last moved message whose
// Hudson number is at most the pointer: a pointer on a message that was not
// moved (deleted, damaged) falls back to the moved message before it, and a
// pointer past the board's last message points at its last moved one. The
// record's UserCRC is the JAM CRC of the user's name, which is how the BBSes
// that read JAM find a user; its UserID is that CRC again, or the user's
// record number, as the key style says; LastReadMsg and HighReadMsg both
// get the number, since some BBSes read the one and some the other. The
// record of a user that the .JLR already holds (found by its UserCRC and
// UserID) stays where it is, each number raised when the carried one is
// higher; every other record stays as it is, and the new ones follow them
// in the order of the user file. A user writes nothing when their pointer
// is 0 or below the first moved message, when they are deleted or have no
// name, or when an earlier live user has a name of the same CRC: the BBS's
// search finds that one first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/hudson/hudson_reader.h"
#include "formats/hudson/user_file.h"
#include "formats/jam/jam_layout.h"

namespace tolvex {

/// What a last-read record's UserID holds.
enum class LastReadKey {
  /// The UserCRC again (RemoteAccess 2, ProBoard, GoldED).
  crc,
  /// The user's record number in the user file, from 0 (EleBBS).
  record,
};

/// A moved message: its Hudson number and the JAM number it got.
struct MovedNumber {
  std::uint16_t hudson = 0;
  std::uint32_t jam = 0;
};

/// The moved messages' Hudson numbers, in the order they were moved, with
/// the JAM numbers they got from `first` on.
std::vector<MovedNumber> movedNumbers(const std::vector<HudsonMessageEntry>& moved,
                                      std::uint32_t first);

/// The BBS's users and their Hudson last-read pointers.
struct UsersLastReads {
  std::vector<BbsUser> users;
  /// LASTREAD.BBS's bytes.
  std::string lastRead;
  LastReadKey key = LastReadKey::crc;
};

/// What the carry did with the users' pointers.
struct LastReadCounts {
  /// Users whose record points at a moved message now.
  std::uint32_t carried = 0;
  /// Of those, users whose pointer lay past the last moved message.
  std::uint32_t clamped = 0;
  /// Users with a pointer on the board that write nothing: deleted, without
  /// a name, of an earlier user's name, or before the first moved message.
  std::uint32_t skipped = 0;

  friend bool operator==(const LastReadCounts&, const LastReadCounts&) = default;
};

/// A user whose pointer was carried, with the record the pointer makes
/// (before an existing record of theirs is raised to it).
struct CarriedUser {
  /// Their record number in the user file.
  std::uint32_t user = 0;
  std::uint16_t pointer = 0;
  JamLastReadRecord record;
};

struct CarriedLastReads {
  /// The .JLR's records afterwards: the existing ones in their places,
  /// then the new ones.
  std::vector<JamLastReadRecord> records;
  /// The users carried, in the order of the user file.
  std::vector<CarriedUser> users;
  LastReadCounts counts;
};

/// The .JLR records that carry the users' pointers on a board. `pointers`
/// holds each user's pointer by record number (users past its end have
/// none); `moved` the moved messages in ascending Hudson number.
CarriedLastReads carryLastReads(const std::vector<BbsUser>& users,
                                const std::vector<std::uint16_t>& pointers,
                                const std::vector<MovedNumber>& moved,
                                const std::vector<JamLastReadRecord>& existing, LastReadKey key);

/// The same for the users' pointers on one board of their LASTREAD.BBS.
CarriedLastReads carryBoardLastReads(const UsersLastReads& lastReads, unsigned board,
                                     const std::vector<MovedNumber>& moved,
                                     const std::vector<JamLastReadRecord>& existing);

}  // namespace tolvex
