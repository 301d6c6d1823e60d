// Choosing the user file's layout and decoding its names and deleted bits.
#include "formats/hudson/user_file.h"

#include "formats/hudson/hudson_layout.h"

namespace tolvex {

using namespace user_file_layout;

std::size_t userRecordSize(UserFileLayout layout) {
  return layout == UserFileLayout::records158 ? kShortRecordSize : kLongRecordSize;
}

namespace {

// A size of 0 counts as whole records in either layout.
bool wholeRecords(std::uint64_t size, UserFileLayout layout) {
  return size % userRecordSize(layout) == 0;
}

// The layout whose record size times USERSIDX.BBS's users is the file's
// size; nothing when the index is no whole number of records, empty or of
// another count of users (left behind by an earlier user file).
std::optional<UserFileLayout> layoutByIndex(std::uint64_t size, std::uint64_t indexLength) {
  if (indexLength == 0 || indexLength % kUserIndexRecordSize != 0) return std::nullopt;
  const std::uint64_t users = indexLength / kUserIndexRecordSize;
  for (const UserFileLayout layout : {UserFileLayout::records158, UserFileLayout::records1016}) {
    // There is at least one user here, so the two products differ and at most one can equal the
    // size.
    if (users * userRecordSize(layout) == size) return layout;
  }
  return std::nullopt;
}

}  // namespace

// A layout asked for is never replaced by another: when the size does not fit it, the finding says
// so and the clues are not consulted.
UserLayoutChoice chooseUserLayout(std::uint64_t size, std::optional<UserFileLayout> asked,
                                  const UserLayoutClues& clues) {
  if (asked) {
    return {
        wholeRecords(size, *asked) ? UserLayoutFinding::chosen : UserLayoutFinding::notWholeRecords,
        *asked};
  }
  const bool short158 = wholeRecords(size, UserFileLayout::records158);
  const bool long1016 = wholeRecords(size, UserFileLayout::records1016);
  if (!short158 && !long1016) return {UserLayoutFinding::fitsNeither, UserFileLayout::records158};
  if (short158 != long1016) {
    return {UserLayoutFinding::chosen,
            short158 ? UserFileLayout::records158 : UserFileLayout::records1016};
  }
  // Zero fits both layouts, and either decodes to no users, so no clue is needed.
  if (size == 0) return {UserLayoutFinding::chosen, UserFileLayout::records158};
  // Other sizes that fit both are multiples of 80264 bytes, which is 508 short records or 79 long
  // ones. An index of 632 bytes counts 79 users and settles on the long layout; one that matches
  // neither count leaves the choice to the version word.
  if (clues.indexLength) {
    if (const std::optional<UserFileLayout> layout = layoutByIndex(size, *clues.indexLength)) {
      return {UserLayoutFinding::chosen, *layout};
    }
  }
  if (clues.raVersion) {
    return {UserLayoutFinding::chosen, *clues.raVersion >= kRa2Version
                                           ? UserFileLayout::records1016
                                           : UserFileLayout::records158};
  }
  // The layout here only fills the field; callers must look at the finding first.
  return {UserLayoutFinding::fitsBoth, UserFileLayout::records158};
}

std::vector<BbsUser> decodeUsers(std::span<const unsigned char> bytes, UserFileLayout layout) {
  const std::size_t recordSize = userRecordSize(layout);
  const std::size_t attributeOffset =
      layout == UserFileLayout::records158 ? kShortAttributeOffset : kLongAttributeOffset;
  std::vector<BbsUser> users;
  users.reserve(bytes.size() / recordSize);
  // With 158-byte records, 400 bytes give users at 0 and 158, and the last 84 bytes are left.
  // Deleted users are kept, so that positions still match the records of LASTREAD.BBS.
  for (std::size_t at = 0; at + recordSize <= bytes.size(); at += recordSize) {
    const std::span<const unsigned char> record = bytes.subspan(at, recordSize);
    users.push_back({pascalStringAt(record, kNameOffset, kNameSize),
                     (record[attributeOffset] & kDeletedBit) != 0});
  }
  return users;
}

}  // namespace tolvex
