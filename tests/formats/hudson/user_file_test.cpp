// The BBS's user file and LASTREAD.BBS as the move reads them.
#include "formats/hudson/user_file.h"

#include <gtest/gtest.h>

#include "fixtures/bbs_user_files_builder.h"
#include "formats/hudson/last_read_pointers.h"
#include "formats/little_endian.h"

namespace tolvex {
namespace {

// The size alone settles the layout when it divides evenly by just one record length. When it
// divides by both, the index file's size is the first clue and the version word the second. A
// layout the caller asks for overrides both clues, but the size must still be whole records of it.
TEST(UserFile, TheLayoutIsTheOneAskedForOrTheOneTheSizeAndItsCluesTell) {
  // 80264 bytes are 508 records of 158 and 79 of 1016.
  constexpr std::uint64_t kBoth = 80264;
  // 80264 is the least common multiple of 158 and 1016, so no smaller file except an empty one can
  // fit both.
  const auto short158 = UserFileLayout::records158;
  const auto long1016 = UserFileLayout::records1016;
  struct Case {
    const char* what;
    std::uint64_t size;
    std::optional<UserFileLayout> asked;
    UserLayoutClues clues;
    UserLayoutFinding finding;
    // The empty file's row names no layout and so expects this default: no bytes at all still
    // count as chosen, with short records.
    UserFileLayout layout = UserFileLayout::records158;
  };
  // The index clue counts 8 bytes per user: 79 * 8 points to long records and 508 * 8 to short
  // ones, even against version 0x200. An index of 100 entries matches neither count, so the
  // version decides. An empty index, or one with 3 bytes too many, is no clue.
  const Case cases[] = {
      {"empty", 0, {}, {}, UserLayoutFinding::chosen},
      {"three short records", 3 * 158, {}, {}, UserLayoutFinding::chosen, short158},
      {"two long records", 2 * 1016, {}, {}, UserLayoutFinding::chosen, long1016},
      {"neither", 1000, {}, {}, UserLayoutFinding::fitsNeither},
      {"short, one byte over", 3 * 158 + 1, {}, {}, UserLayoutFinding::fitsNeither},
      {"both, no clue", kBoth, {}, {}, UserLayoutFinding::fitsBoth},
      {"both, index of 79", kBoth, {}, {79 * 8, {}}, UserLayoutFinding::chosen, long1016},
      {"both, index of 508", kBoth, {}, {508 * 8, 0x200}, UserLayoutFinding::chosen, short158},
      {"both, stale index, RA 2", kBoth, {}, {100 * 8, 0x200}, UserLayoutFinding::chosen, long1016},
      {"both, RA 1", kBoth, {}, {{}, 0x0110}, UserLayoutFinding::chosen, short158},
      {"both, index cut short", kBoth, {}, {79 * 8 + 3, {}}, UserLayoutFinding::fitsBoth},
      {"both, empty index", kBoth, {}, {0, {}}, UserLayoutFinding::fitsBoth},
      {"asked short", kBoth, short158, {79 * 8, 0x200}, UserLayoutFinding::chosen, short158},
      {"asked long", 2 * 1016, long1016, {}, UserLayoutFinding::chosen, long1016},
      {"asked long, short size",
       3 * 158,
       long1016,
       {},
       UserLayoutFinding::notWholeRecords,
       long1016},
      {"asked short, long size", 2 * 1016, short158, {}, UserLayoutFinding::notWholeRecords},
  };
  for (const Case& c : cases) {
    const UserLayoutChoice choice = chooseUserLayout(c.size, c.asked, c.clues);
    EXPECT_EQ(choice.finding, c.finding) << c.what;
    // The layout is compared only for a chosen finding, so a layout given in a refused row is not
    // checked.
    if (c.finding == UserLayoutFinding::chosen) {
      EXPECT_EQ(choice.layout, c.layout) << c.what;
    }
  }
}

TEST(UserFile, ReadsEachRecordsNameAndDeletedBitInBothLayouts) {
  UserFileBuilder builder;
  builder.add({"Ruth Imbach"});
  builder.add({"Joe Sixpack", true});
  builder.add({""});
  // 0xFE sets every attribute bit except bit 0, so a decoder that takes any nonzero attribute for
  // deleted fails here.
  builder.add({"Hans M\x81ller", false, "Hans", 0xFE});
  builder.add({std::string(40, 'N')});  // longer than the field: cut to 35
  for (const UserFileLayout layout : {UserFileLayout::records158, UserFileLayout::records1016}) {
    const std::string bytes = builder.bytes(layout);
    // A record cut short at the end is not read.
    const std::vector<BbsUser> users = decodeUsers(bytesOf(bytes + "xyz"), layout);
    ASSERT_EQ(users.size(), 5u);
    EXPECT_EQ(users[0].name, "Ruth Imbach");
    EXPECT_FALSE(users[0].deleted);
    EXPECT_TRUE(users[1].deleted);
    EXPECT_EQ(users[2].name, "");
    EXPECT_EQ(users[3].name, "Hans M\x81ller");
    EXPECT_FALSE(users[3].deleted);  // only bit 0 marks a deleted user
    EXPECT_EQ(users[4].name, std::string(35, 'N'));
  }
}

// A record is 400 bytes, one word for each of 200 boards. Users never set for a board read as 0,
// while a board outside 1 to 200 yields an empty list, not a list of zeros.
TEST(LastReadPointers, ReadsOneBoardsWordOfEveryWholeRecord) {
  LastReadBuilder builder;
  builder.set(0, 1, 1).set(0, 10, 65535).set(1, 10, 300).set(2, 200, 17).set(3, 10, 44);
  const std::string bytes = builder.bytes();
  struct Case {
    unsigned board;
    std::size_t cut;  // bytes taken off the end
    std::vector<std::uint16_t> pointers;
  };
  const Case cases[] = {
      {10, 0, {65535, 300, 0, 44}},
      {1, 0, {1, 0, 0, 0}},
      {200, 0, {0, 0, 17, 0}},
      // The last record cut short, even after its board's word: not read.
      {10, 1, {65535, 300, 0}},
      {10, 399, {65535, 300, 0}},
      {10, 400, {65535, 300, 0}},
      {10, 4 * 400, {}},
      {0, 0, {}},
      {201, 0, {}},
  };
  for (const Case& c : cases) {
    // The four records make 1600 bytes. A cut of 399 leaves a single byte of the last one, a cut
    // of 400 none, and both yield three pointers.
    const std::string kept = bytes.substr(0, bytes.size() - c.cut);
    EXPECT_EQ(boardPointers(bytesOf(kept), c.board), c.pointers) << c.board << " cut " << c.cut;
  }
}

}  // namespace
}  // namespace tolvex
