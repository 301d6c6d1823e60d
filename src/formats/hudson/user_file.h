// The BBS's user file, USERS.BBS: one fixed-size record per user, in the
// order that LASTREAD.BBS keeps the users' pointers in.
//
// Two layouts are in use: 158-byte records (QuickBBS, RemoteAccess 1.x) and
// 1016-byte ones (RemoteAccess 2.x and the BBSes that share its files:
// EleBBS, ProBoard). Both begin with the user's name, a Turbo Pascal
// String[35]; the attribute byte whose bit 0 marks a deleted user lies at
// offset 119 in the one and 434 in the other. Nothing else of a record is
// read. No field of the file tells its layout: its size does, and where the
// size fits both, the user index beside it (USERSIDX.BBS, 8 bytes a user)
// or the version word at the start of RemoteAccess's MESSAGES.RA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tolvex {

namespace user_file_layout {
inline constexpr char kUserFileName[] = "USERS.BBS";
inline constexpr char kUserIndexFileName[] = "USERSIDX.BBS";
inline constexpr char kRaMessagesFileName[] = "MESSAGES.RA";

inline constexpr std::size_t kNameOffset = 0;
inline constexpr std::size_t kNameSize = 35;
inline constexpr std::uint8_t kDeletedBit = 0x01;

// QuickBBS and RemoteAccess 1.x.
inline constexpr std::size_t kShortRecordSize = 158;
inline constexpr std::size_t kShortAttributeOffset = 119;
// RemoteAccess 2.x and the BBSes that share its files.
inline constexpr std::size_t kLongRecordSize = 1016;
inline constexpr std::size_t kLongAttributeOffset = 434;
/// The handle, which only the long layout holds; never read, named for
/// the builders of test files.
inline constexpr std::size_t kLongHandleOffset = 266;

/// USERSIDX.BBS: a CRC of the name and one of the handle per user.
inline constexpr std::size_t kUserIndexRecordSize = 8;
/// MESSAGES.RA's first word from RemoteAccess 2 on.
inline constexpr std::uint16_t kRa2Version = 0x200;
}  // namespace user_file_layout

enum class UserFileLayout { records158, records1016 };

/// The record size of a layout.
std::size_t userRecordSize(UserFileLayout layout);

/// What else tells the layout of a user file whose size fits both.
struct UserLayoutClues {
  /// The length of USERSIDX.BBS beside the user file, when there is one.
  std::optional<std::uint64_t> indexLength;
  /// The first word of MESSAGES.RA, when there is one.
  std::optional<std::uint16_t> raVersion;
};

/// How a user file's layout was found, or why it was not.
enum class UserLayoutFinding {
  chosen,
  /// The size is no whole number of the records asked for.
  notWholeRecords,
  /// The size is a whole number of neither layout's records.
  fitsNeither,
  /// The size fits both layouts and no clue tells which it is.
  fitsBoth,
};

struct UserLayoutChoice {
  UserLayoutFinding finding = UserLayoutFinding::fitsNeither;
  /// The layout, when chosen.
  UserFileLayout layout = UserFileLayout::records158;
};

/// The layout of a user file of `size` bytes: the one asked for, or (when
/// none is) the one whose records the size is a whole number of; where it
/// is of both, USERSIDX.BBS's count of users decides, else MESSAGES.RA's
/// version (RemoteAccess 2 or later: 1016). An empty file holds no users in
/// either layout.
UserLayoutChoice chooseUserLayout(std::uint64_t size, std::optional<UserFileLayout> asked,
                                  const UserLayoutClues& clues);

/// One user as the user file holds them.
struct BbsUser {
  /// The name's bytes (code page 437), as long as its length byte says.
  std::string name;
  bool deleted = false;
};

/// The users of a user file's bytes, by record number from 0; bytes after
/// the last whole record are not read.
std::vector<BbsUser> decodeUsers(std::span<const unsigned char> bytes, UserFileLayout layout);

}  // namespace tolvex
