// The Hudson reader on bases in memory: what makes a base unreadable, what
// makes one message damaged, and what it reads of the rest.
#include "formats/hudson/hudson_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fixtures/hudson_base_builder.h"
#include "support/memory_file_system.h"
#include "text/code_page.h"

namespace tolvex::test {
namespace {

constexpr char kDirectory[] = "/fido/hmb";

// Puts the built files into the directory the reader is pointed at. The names can be given in
// lower case, to show that the reader finds them whatever their case on the host.
void install(MemoryFileSystem& host, const HudsonFiles& files, bool lowerCase = false) {
  host.addDirectory(kDirectory);
  for (const auto& [name, bytes] : files.named(lowerCase)) {
    host.addFile(std::string(kDirectory) + "/" + name, *bytes);
  }
}

std::unique_ptr<HudsonBase> openBase(MemoryFileSystem& host, std::string& error) {
  // Static, so that the encoding outlives each base opened with it; the base is returned to the
  // caller while this function's locals are gone.
  static const HostEncoding encoding(true);
  return HudsonBase::open(host, encoding, kDirectory, error);
}

// The default text is short but not empty, so a message made this way occupies a text block.
HudsonMessage onBoard(std::uint8_t board, std::string text = "Text.\r") {
  HudsonMessage message;
  message.board = board;
  message.text = std::move(text);
  return message;
}

// Damage to the set of files as a whole makes open() return null with a reason. Damage to single
// messages is left to boardMessages(), which the later tests cover.
TEST(HudsonReader, ABaseThatCannotBeReadAtAllIsRefusedWithItsReason) {
  HudsonBaseBuilder builder;
  builder.add(onBoard(1));
  builder.add(onBoard(2));
  const HudsonFiles whole = builder.files();
  struct Case {
    const char* what;
    std::function<void(HudsonFiles&)> change;
    std::string reason;
    bool dropHeaderFile = false;
  };
  // Most changes break the size of one file. The shortened index is different: 3 bytes are one
  // whole record, so only the comparison with the two headers finds it.
  const Case cases[] = {
      {"no MSGHDR.BBS", [](HudsonFiles&) {}, "MSGHDR.BBS is missing", true},
      {"a header cut short", [](HudsonFiles& f) { f.header.pop_back(); },
       "MSGHDR.BBS is not a whole number of 187-byte records"},
      {"an index cut short", [](HudsonFiles& f) { f.index.pop_back(); },
       "MSGIDX.BBS is not a whole number of 3-byte records"},
      {"a text block cut short", [](HudsonFiles& f) { f.text.pop_back(); },
       "MSGTXT.BBS is not a whole number of 256-byte records"},
      {"one index record fewer", [](HudsonFiles& f) { f.index.resize(3); },
       "MSGHDR.BBS holds 2 records, MSGIDX.BBS 1"},
      {"MSGINFO.BBS of two records", [](HudsonFiles& f) { f.info += f.info; },
       "MSGINFO.BBS is not one 406-byte record"},
      {"an empty MSGINFO.BBS", [](HudsonFiles& f) { f.info.clear(); },
       "MSGINFO.BBS is not one 406-byte record"},
  };
  for (const Case& c : cases) {
    // Each case changes its own copy, so the damage of one does not carry over to the next.
    HudsonFiles files = whole;
    c.change(files);
    MemoryFileSystem host;
    install(host, files);
    // Removed from the host after installing, since emptying the bytes would leave a file of
    // length zero and not a missing one.
    if (c.dropHeaderFile) host.unlink(std::string(kDirectory) + "/MSGHDR.BBS");
    std::string error;
    EXPECT_EQ(openBase(host, error), nullptr) << c.what;
    EXPECT_EQ(error, c.reason) << c.what;
  }
  // Here the directory itself does not exist, so the listing fails before any file is looked for.
  MemoryFileSystem empty;
  std::string error;
  EXPECT_EQ(openBase(empty, error), nullptr);
  EXPECT_EQ(error, "cannot list /fido/hmb: No such file or directory");
}

TEST(HudsonReader, FindsABoardsMessagesInNumberOrderWithTheirTexts) {
  HudsonBaseBuilder builder;
  // The four messages get the numbers 100 to 103. Board 3 holds 100, 102 and 103; number 101 is on
  // board 4 and must be left out.
  builder.firstNumber(100);
  builder.add(onBoard(3, "first\r"));
  builder.add(onBoard(4, "elsewhere\r"));
  builder.add(onBoard(3, ""));
  // One byte more than a 256-byte text block can hold beside its length byte, so this text has to
  // be joined from two blocks.
  builder.add(onBoard(3, std::string(256, '\xE1')));
  HudsonFiles files = builder.files();
  // Swap the first and last records of board 3 in both files, so that file
  // order and number order differ.
  std::swap_ranges(files.header.begin(), files.header.begin() + 187,
                   files.header.begin() + 3 * 187);
  // Index records are 3 bytes, so record 3 starts at 9. Both files must be swapped alike because a
  // header and its index entry are matched by position; the text file stays, as each header says
  // where its text starts.
  std::swap_ranges(files.index.begin(), files.index.begin() + 3, files.index.begin() + 9);
  MemoryFileSystem host;
  install(host, files, true);  // lower-case host names, as a Linux system may hold them
  std::string error;
  std::unique_ptr<HudsonBase> base = openBase(host, error);
  ASSERT_NE(base, nullptr) << error;
  EXPECT_EQ(base->recordCount(), 4u);

  std::vector<HudsonMessageEntry> messages;
  ASSERT_TRUE(base->boardMessages(3, messages, error)) << error;
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].number, 100);
  // Number 100 now sits in record 3 and 103 in record 0, yet the list runs by number.
  EXPECT_EQ(messages[0].record, 3u);
  EXPECT_EQ(messages[1].number, 102);
  EXPECT_EQ(messages[2].number, 103);
  EXPECT_EQ(messages[2].record, 0u);
  const std::string expected[] = {"first\r", "", std::string(256, '\xE1')};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(messages[i].movable()) << i;
    std::string text;
    ASSERT_TRUE(base->readText(messages[i].header, text, error)) << error;
    EXPECT_EQ(text, expected[i]) << i;
  }
  // A board without messages is a success with an empty list. The vector still held three entries,
  // so this also shows that old contents are cleared.
  ASSERT_TRUE(base->boardMessages(200, messages, error));
  EXPECT_TRUE(messages.empty());
}

TEST(HudsonReader, NamesEachDamageOfAHeaderAndReadsTheRest) {
  struct Case {
    HeaderDamage damage;
    HudsonDamage found;
    bool previousToo;  // the message before it is damaged with it
  };
  // An unreadable time is reported under the same name as an unreadable date. Shared blocks mark
  // both messages, since nothing tells which of the two owns the text.
  const Case cases[] = {
      {HeaderDamage::blocksPastEnd, HudsonDamage::blocksOutsideText, false},
      {HeaderDamage::blocksOfPrevious, HudsonDamage::blocksShared, true},
      {HeaderDamage::boardZero, HudsonDamage::boardZero, false},
      {HeaderDamage::boardAbove200, HudsonDamage::boardAbove200, false},
      {HeaderDamage::boardNotIndexed, HudsonDamage::boardNotIndexed, false},
      {HeaderDamage::dateUnreadable, HudsonDamage::dateUnreadable, false},
      {HeaderDamage::timeUnreadable, HudsonDamage::dateUnreadable, false},
      {HeaderDamage::senderOverlong, HudsonDamage::senderOverlong, false},
      {HeaderDamage::subjectOverlong, HudsonDamage::subjectOverlong, false},
  };
  for (const Case& c : cases) {
    HudsonBaseBuilder builder;
    // The damaged message stands between two good ones, which shows whether its damage spreads to
    // a neighbour in either direction.
    builder.add(onBoard(7, "before\r"));
    HudsonMessage damaged = onBoard(7, "damaged\r");
    damaged.damage = c.damage;
    builder.add(damaged);
    builder.add(onBoard(7, "after\r"));
    MemoryFileSystem host;
    install(host, builder.files());
    std::string error;
    std::unique_ptr<HudsonBase> base = openBase(host, error);
    ASSERT_NE(base, nullptr) << error;
    std::vector<HudsonMessageEntry> messages;
    ASSERT_TRUE(base->boardMessages(7, messages, error)) << error;
    // The damaged message stays in the list with its damage named; it is not dropped, so a caller
    // can report it.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].damage, c.previousToo ? c.found : HudsonDamage::none)
        << hudsonDamageText(c.found);
    EXPECT_EQ(messages[1].damage, c.found) << hudsonDamageText(c.found);
    EXPECT_TRUE(messages[2].movable()) << hudsonDamageText(c.found);
    std::string text;
    // The text after the damaged message must still be found at its own blocks.
    ASSERT_TRUE(base->readText(messages[2].header, text, error));
    EXPECT_EQ(text, "after\r");
  }
}

TEST(HudsonReader, DeletedMessagesAreNoDamageAndTheirStaleBlocksClaimNothing) {
  HudsonBaseBuilder builder;
  HudsonMessage deleted = onBoard(5, "old text\r");
  // Deleted by the attribute in its header; the third message is deleted through the index
  // instead. Either mark is enough.
  deleted.msgAttr = hudson_msg_attr::kDeleted;
  builder.add(deleted);
  // A message written later into the blocks of the deleted one.
  HudsonMessage reused = onBoard(5, "new\r");
  // The same overlap counts as blocksShared between two live messages. Here the earlier one is
  // deleted, so its claim to the blocks lapses and this message stays movable.
  reused.damage = HeaderDamage::blocksOfPrevious;
  builder.add(reused);
  HudsonMessage unindexed = onBoard(5);
  unindexed.deletedInIndex = true;
  unindexed.damage = HeaderDamage::boardZero;  // no matter: it is deleted
  builder.add(unindexed);
  // No blocks at all, pointing anywhere: an empty text.
  HudsonMessage empty = onBoard(5, "");
  builder.add(empty);
  HudsonFiles files = builder.files();
  // The header starts at 3 * 187 = 561. With a block count of zero the start block is never
  // followed, so its value must not count as damage.
  files.header[3 * 187 + 8] = '\x77';  // StartBlock of the empty one far past the end
  MemoryFileSystem host;
  install(host, files);
  std::string error;
  std::unique_ptr<HudsonBase> base = openBase(host, error);
  ASSERT_NE(base, nullptr) << error;
  std::vector<HudsonMessageEntry> messages;
  ASSERT_TRUE(base->boardMessages(5, messages, error));
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_TRUE(messages[0].deleted);
  EXPECT_TRUE(messages[1].movable());
  EXPECT_TRUE(messages[2].deleted);
  EXPECT_EQ(messages[2].damage, HudsonDamage::none);
  EXPECT_TRUE(messages[3].movable());
  // Starts with a leftover character, so that an empty result proves readText() replaces the
  // string and does not merely add nothing to it.
  std::string text = "x";
  ASSERT_TRUE(base->readText(messages[3].header, text, error));
  EXPECT_EQ(text, "");
}

TEST(HudsonReader, HonoursEachBlocksLengthAndEachStringsLength) {
  HudsonBaseBuilder builder;
  // Blocks are filled with only 100 bytes each. A reader that took whole blocks and ignored their
  // length bytes would mix the unused rest into the text.
  builder.blockFill(100);
  // The 252 bytes spread over blocks of 100, 100 and 52, hence the three blocks expected below.
  // The byte 8D has to come back unchanged.
  HudsonMessage message = onBoard(1, std::string(250, 'a') + "\x8D\r");
  message.from = std::string(40, 'F');  // cut to the field's 35
  message.subject = "\x84hnlich";
  builder.add(message);
  HudsonFiles files = builder.files();
  // A length byte beyond its field counts as the whole field.
  files.header[114] = '\xFF';
  MemoryFileSystem host;
  install(host, files);
  std::string error;
  std::unique_ptr<HudsonBase> base = openBase(host, error);
  ASSERT_NE(base, nullptr) << error;
  std::vector<HudsonMessageEntry> messages;
  ASSERT_TRUE(base->boardMessages(1, messages, error));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].header.whoFrom, std::string(35, 'F'));
  EXPECT_EQ(messages[0].header.subject.size(), 72u);
  // Only the beginning is compared, since the forced length also brings in whatever follows the
  // real subject in its field. The byte 84 shows that the header text is left in its DOS code
  // page.
  EXPECT_TRUE(messages[0].header.subject.starts_with("\x84hnlich"));
  std::string text;
  ASSERT_TRUE(base->readText(messages[0].header, text, error));
  EXPECT_EQ(text, message.text);
  EXPECT_EQ(messages[0].header.numBlocks, 3);
}

}  // namespace
}  // namespace tolvex::test
