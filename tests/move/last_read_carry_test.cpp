// A board's Hudson last-read pointers as .JLR records.
#include "move/last_read_carry.h"

#include <gtest/gtest.h>

#include "fixtures/bbs_user_files_builder.h"
#include "formats/hudson/last_read_pointers.h"
#include "formats/jam/jam_crc.h"
#include "formats/little_endian.h"

namespace tolvex {
namespace {

constexpr unsigned kBoard = 10;

// Board 10 held Hudson messages 10 to 15; 11 was elsewhere, 13 deleted and
// 14 damaged, so 10, 12 and 15 were moved, as JAM messages 1 to 3.
const std::vector<MovedNumber> kMoved = {{10, 1}, {12, 2}, {15, 3}};

JamLastReadRecord recordOf(const std::string& name, std::uint32_t number) {
  const std::uint32_t crc = jamCrc(name);
  return {crc, crc, number, number};
}

TEST(LastReadCarry, EachUsersPointerBecomesTheLastMovedMessageAtOrBelowIt) {
  struct Row {
    BbsUserRecord user;
    std::uint16_t pointer;
    /// The JAM number the user's record gets; 0: no record.
    std::uint32_t expected;
  };
  const Row rows[] = {
      {{"Ruth Imbach"}, 12, 2},       // on a moved message
      {{"Joe Sixpack"}, 14, 2},       // on a damaged one: the one before
      {{"Hans M\x81ller"}, 13, 2},    // on a deleted one
      {{"Anna Early"}, 11, 1},        // between two moved messages
      {{"Otto Never"}, 0, 0},         // read nothing
      {{"Eva Before"}, 9, 0},         // before the first moved message
      {{"Max Past"}, 400, 3},         // past the board
      {{"Lea Last"}, 15, 3},          // on the last
      {{"Tom Top"}, 65535, 3},        // the largest word
      {{"Del Eted", true}, 15, 0},    // a deleted user
      {{""}, 12, 0},                  // no name
      {{"RUTH IMBACH"}, 15, 0},       // Ruth's name again: the first counts
      {{"Gone Ghost", true}, 12, 0},  // deleted, and then
      {{"gone ghost"}, 12, 2},        // the same name live: counts
      {{"Otto NEVER"}, 15, 0},        // the first of this name read nothing
      {{"Short Row"}, 15, 0},         // in LASTREAD.BBS's record cut short
  };
  UserFileBuilder users;
  LastReadBuilder lastRead;
  for (const Row& row : rows) {
    const std::uint32_t record = users.add(row.user);
    lastRead.set(record, kBoard, row.pointer).set(record, kBoard + 1, 1000);
  }
  const std::string pointerBytes = lastRead.bytes();
  const std::vector<std::uint16_t> pointers =
      boardPointers(bytesOf(pointerBytes.substr(0, pointerBytes.size() - 2)), kBoard);
  for (const UserFileLayout layout : {UserFileLayout::records158, UserFileLayout::records1016}) {
    const std::vector<BbsUser> decoded = decodeUsers(bytesOf(users.bytes(layout)), layout);
    for (const LastReadKey key : {LastReadKey::crc, LastReadKey::record}) {
      const CarriedLastReads carried = carryLastReads(decoded, pointers, kMoved, {}, key);
      std::vector<JamLastReadRecord> expected;
      for (std::size_t i = 0; i < std::size(rows); ++i) {
        if (rows[i].expected == 0) continue;
        JamLastReadRecord record = recordOf(rows[i].user.name, rows[i].expected);
        if (key == LastReadKey::record) record.userId = static_cast<std::uint32_t>(i);
        expected.push_back(record);
      }
      EXPECT_EQ(carried.records, expected);
      EXPECT_EQ(carried.counts, (LastReadCounts{8, 2, 6}));
      // Each carried user with their pointer and the record it makes.
      std::vector<JamLastReadRecord> ofUsers;
      for (const CarriedUser& user : carried.users) {
        EXPECT_EQ(user.pointer, rows[user.user].pointer) << user.user;
        ofUsers.push_back(user.record);
      }
      EXPECT_EQ(ofUsers, expected);
    }
  }
}

// The records the .JLR holds stay where they are: the user's own raised
// where the carried number is higher, the rest byte for byte; new ones
// follow.
TEST(LastReadCarry, AnExistingJlrKeepsItsRecordsAndTheUsersOwnAreRaised) {
  const std::vector<BbsUser> users = {
      {"Ruth Imbach", false}, {"Joe Sixpack", false}, {"Hans M\x81ller", false}, {"Lea", false}};
  const std::vector<std::uint16_t> pointers = {15, 12, 15, 12};
  const JamLastReadRecord other = recordOf("Somebody Else", 9);
  const JamLastReadRecord given{0xFFFFFFFF, 0xFFFFFFFF, 3, 3};
  const std::uint32_t ruth = jamCrc("Ruth Imbach");
  const std::uint32_t joe = jamCrc("Joe Sixpack");
  const std::uint32_t hans = jamCrc("Hans M\x81ller");
  const std::uint32_t lea = jamCrc("Lea");
  const std::vector<JamLastReadRecord> existing = {
      other,
      {ruth, ruth, 1, 2},  // raised to 3 and 3
      given,               // given up: stays
      {joe, joe, 7, 9},    // higher than 2 already: stays
      {hans, 2, 1, 1},     // Hans under the record key: found by that key only
      {ruth, ruth, 0, 0},  // a second record of Ruth's: not the one found
      {lea, lea, 1, 5},    // Lea: LastReadMsg raised, HighReadMsg stays
  };
  struct Case {
    LastReadKey key;
    std::vector<JamLastReadRecord> expected;
  };
  const Case cases[] = {
      {LastReadKey::crc,
       {other,
        {ruth, ruth, 3, 3},
        given,
        {joe, joe, 7, 9},
        {hans, 2, 1, 1},
        {ruth, ruth, 0, 0},
        {lea, lea, 2, 5},
        {hans, hans, 3, 3}}},
      {LastReadKey::record,
       {other,
        {ruth, ruth, 1, 2},
        given,
        {joe, joe, 7, 9},
        {hans, 2, 3, 3},
        {ruth, ruth, 0, 0},
        {lea, lea, 1, 5},
        {ruth, 0, 3, 3},
        {joe, 1, 2, 2},
        {lea, 3, 2, 2}}},
  };
  for (const Case& c : cases) {
    const CarriedLastReads carried = carryLastReads(users, pointers, kMoved, existing, c.key);
    EXPECT_EQ(carried.records, c.expected);
    EXPECT_EQ(carried.counts, (LastReadCounts{4, 0, 0}));
    // What Joe's pointer makes, whether or not his record was higher.
    ASSERT_EQ(carried.users.size(), 4u);
    EXPECT_EQ(carried.users[1].record.lastReadMsg, 2u);
  }
}

TEST(LastReadCarry, NothingMovedCarriesNothing) {
  const std::vector<JamLastReadRecord> existing = {recordOf("Ruth Imbach", 4)};
  const CarriedLastReads carried =
      carryLastReads({{"Ruth Imbach", false}}, {12}, {}, existing, LastReadKey::crc);
  EXPECT_EQ(carried.records, existing);
  EXPECT_EQ(carried.counts, (LastReadCounts{0, 0, 1}));
}

}  // namespace
}  // namespace tolvex
