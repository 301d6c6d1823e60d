// tolvex-move --verify: after a whole move of the standard base the done
// lines verify; each fault planted in a moved base afterwards (a message
// missing, one twice, a byte of a text, a header field, an index record
// pointing elsewhere) fails the check, naming the message by its Hudson and
// JAM numbers; nothing is written.
#include <gtest/gtest.h>

#include <functional>

#include "formats/jam/jam_crc.h"
#include "move/move_world.h"

namespace tolvex::test {
namespace {

// Moves the standard Hudson base, edits the resulting JAM files on disk as raw bytes and checks
// what a following --verify run reports. Helpers make the move, read a message back to learn its
// offsets and rewrite a file in place; the tests then compare exit codes and report lines. The
// move has to come first, since the offsets exist only in the moved files. A message is named by
// both its numbers, so the expected texts depend on the order in which board 10 was moved.
constexpr char kEchoBase[] = "C:\\JAM\\FIDOSYS";

std::vector<std::string> standardBatch() {
  return {"ZELCONV 1 C:\\JAM\\NETMAIL", "ZELCONV 10 C:\\JAM\\FIDOSYS"};
}

/// The standard base moved by the standard batch.
void moveStandardBase(MoveWorld& world) {
  world.writeHudson(standardHudsonBase());
  world.writeBatch(standardBatch());
  const MoveResult moved = world.run();
  ASSERT_EQ(moved.exitCode, 0) << moved.out << moved.err;
}

/// The moved echomail base's message of a number, as the strict reader reads it.
JamMessage echoMessage(MoveWorld& world, std::uint32_t number) {
  const std::optional<JamBaseImage> base = world.jam(kEchoBase);
  EXPECT_TRUE(base);
  for (const JamMessage& message : base->messages) {
    if (message.number == number) return message;
  }
  ADD_FAILURE() << "no message " << number;
  return {};
}

// The callback gets the whole file and may also change its length; whatever it leaves in the
// string replaces the file.
void changeFile(MoveWorld& world, const std::string& relative,
                const std::function<void(std::string&)>& change) {
  std::string bytes = world.readFile(relative);
  change(bytes);
  world.writeFile(relative, bytes);
}

// The bytes of one index record, made by the project's own writer, ready to overwrite a slot or to
// be added at the end.
std::string indexRecordOf(std::uint32_t userCrc, std::uint32_t headerOffset) {
  std::string record;
  appendIndexRecord(record, {userCrc, headerOffset});
  return record;
}

// Board 10's messages are Hudson 2, 4, 7, 8, 10, 12 and 13, moved as JAM
// 1 to 7.
TEST(MoveVerify, TheDoneLinesOfAMoveVerifyAndEachPlantedFaultIsNamed) {
  {
    MoveWorld world;
    moveStandardBase(world);
    // Taken between the move and the check, so that the comparisons at the end of this block show
    // that verifying changes neither the bases nor the record of what is done.
    const auto before = world.filesIn("JAM");
    const std::string record = world.readFile("WORK/TOLVMOVE.LOG");
    const MoveResult result = world.run({"--verify"});
    EXPECT_EQ(result.exitCode, move_exit::kDone) << result.out << result.err;
    EXPECT_TRUE(contains(result.out, "Board 1 -> C:\\JAM\\NETMAIL: verified, 2 messages\n"))
        << result.out;
    EXPECT_TRUE(contains(result.out, "Board 10 -> C:\\JAM\\FIDOSYS: verified, 7 messages\n"))
        << result.out;
    EXPECT_TRUE(contains(result.out,
                         "Verified: 2 of 2 lines, 9 messages, 0 not verified, 0 not "
                         "done\n"))
        << result.out;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(world.filesIn("JAM"), before);
    EXPECT_EQ(world.readFile("WORK/TOLVMOVE.LOG"), record);
  }

  // The named text is what must follow "Board 10 -> C:\JAM\FIDOSYS: " in the output, beginning
  // with the count of differences, so one planted fault must not be reported as several.
  struct Fault {
    const char* what;
    std::function<void(MoveWorld&)> plant;
    std::string named;
  };
  const Fault faults[] = {
      {"a message missing",
       [](MoveWorld& world) {
         changeFile(world, "JAM/FIDOSYS.JDX", [](std::string& index) {
           // Message n has slot n - 1, so JAM 3 is at twice the record size. The slot is blanked,
           // not erased: erasing it would move messages 4 to 7 down by one number and plant more
           // than one fault.
           index.replace(2 * jam_layout::kIndexRecordSize, jam_layout::kIndexRecordSize,
                         indexRecordOf(jam_layout::kNoMessage, jam_layout::kNoMessage));
         });
       },
       "1 difference: Hudson message 7 (JAM 3): missing\n"},
      {"a message twice",
       [](MoveWorld& world) {
         JamMessage copy = echoMessage(world, 2);
         // The eighth index slot, filled below, stands for message 8, so the header has to carry
         // the same number. The copied header still has the original's text offset, so both share
         // one text and the .JDT file needs no change.
         copy.header.messageNumber = 8;
         std::string header = world.readFile("JAM/FIDOSYS.JHR");
         // The new header starts where the file ends now, so its offset must be taken before the
         // header is appended.
         const auto offset = static_cast<std::uint32_t>(header.size());
         appendMessageHeader(header, copy.header, copy.subfields);
         world.writeFile("JAM/FIDOSYS.JHR", header);
         changeFile(world, "JAM/FIDOSYS.JDX", [&](std::string& index) {
           index += indexRecordOf(copy.index.userCrc, offset);
         });
       },
       "1 difference: Hudson message 4 (JAM 2): held twice, also as message 8\n"},
      {"a byte of a text changed",
       [](MoveWorld& world) {
         const JamMessage message = echoMessage(world, 5);
         changeFile(world, "JAM/FIDOSYS.JDT",
                    [&](std::string& text) { text[message.header.txtOffset + 9] ^= 0x20; });
       },
       "1 difference: Hudson message 10 (JAM 5): text differs at byte 10 of 256\n"},
      {"a header field changed",
       [](MoveWorld& world) {
         const JamMessage message = echoMessage(world, 6);
         changeFile(world, "JAM/FIDOSYS.JHR", [&](std::string& header) {
           // Overwrites the field in place, one minute later than the move wrote it; the rest of
           // the header keeps its bytes.
           putLong(header, message.headerOffset + jam_layout::kDateWrittenOffset,
                   message.header.dateWritten + 60);
         });
       },
       "1 difference: Hudson message 12 (JAM 6): date written differs\n"},
      {"an index record pointing elsewhere",
       [](MoveWorld& world) {
         const JamMessage second = echoMessage(world, 2);
         const JamMessage third = echoMessage(world, 3);
         changeFile(world, "JAM/FIDOSYS.JDX", [&](std::string& index) {
           // The third message's own name CRC is kept, so only the header offset is wrong. The
           // expected text stops after "message 2, " and leaves the rest of the line open.
           index.replace(2 * jam_layout::kIndexRecordSize, jam_layout::kIndexRecordSize,
                         indexRecordOf(third.index.userCrc, second.headerOffset));
         });
       },
       "1 difference: Hudson message 7 (JAM 3): its index record names the header of message "
       "2, "},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    // A fresh world for each fault, so that no earlier damage adds to the count of differences.
    MoveWorld world;
    moveStandardBase(world);
    fault.plant(world);
    const MoveResult result = world.run({"--verify"});
    EXPECT_EQ(result.exitCode, move_exit::kNotVerified) << result.out << result.err;
    EXPECT_TRUE(contains(result.out, "Board 1 -> C:\\JAM\\NETMAIL: verified, 2 messages\n"))
        << result.out;
    EXPECT_TRUE(contains(result.out, "Board 10 -> C:\\JAM\\FIDOSYS: " + fault.named)) << result.out;
    // Only messages of verified lines are counted: the 2 of board 1, none of board 10's 7,
    // although six or more of those are unharmed.
    EXPECT_TRUE(contains(result.out, "Verified: 1 of 2 lines, 2 messages, 1 not verified"))
        << result.out;
    EXPECT_TRUE(contains(result.err, "tolvex-move: board 10, Hudson message ")) << result.err;
  }
}

// A scan that sends the waiting netmail, a reader that reads a message and a
// tosser that links a later reply change the moved messages as they may.
TEST(MoveVerify, WhatScannersReadersAndTossersChangeSinceStillVerifies) {
  MoveWorld world;
  moveStandardBase(world);
  const std::optional<JamBaseImage> netmail = world.jam("C:\\JAM\\NETMAIL");
  ASSERT_TRUE(netmail);
  const JamMessage& waiting = netmail->messages[0];
  const JamMessage unlinked = echoMessage(world, 3);
  // The link must be empty to begin with, because the change below stands for a reply that arrived
  // after the move.
  ASSERT_EQ(unlinked.header.reply1st, 0u);
  changeFile(world, "JAM/NETMAIL.JHR", [&](std::string& header) {
    // The SENT bit is added to the attribute as it was read, so the other bits stay as the move
    // set them.
    putLong(header, waiting.headerOffset + jam_layout::kAttributeOffset,
            waiting.header.attribute | jam_attr::kSent);
    putLong(header, waiting.headerOffset + jam_layout::kDateProcessedOffset, 1);
  });
  changeFile(world, "JAM/FIDOSYS.JHR", [&](std::string& header) {
    putLong(header, unlinked.headerOffset + jam_layout::kTimesReadOffset, 9);
    putLong(header, unlinked.headerOffset + jam_layout::kDateReceivedOffset, 2);
    // The base has only seven messages, so 40 names none of them; the check accepts the new link
    // all the same.
    putLong(header, unlinked.headerOffset + jam_layout::kReply1stOffset, 40);
    putLong(header, unlinked.headerOffset + jam_layout::kAttributeOffset,
            unlinked.header.attribute | jam_attr::kRead);
  });
  const MoveResult result = world.run({"--verify"});
  EXPECT_EQ(result.exitCode, move_exit::kDone) << result.out << result.err;

  // A link the move set is no longer what it was: that is a difference.
  const JamMessage linked = echoMessage(world, 1);
  // Message 1 already had reply 2 as its first reply. Filling an empty link was accepted above,
  // but replacing this one is not. The earlier changes are still in the files, and the report
  // still counts just 1 difference.
  changeFile(world, "JAM/FIDOSYS.JHR", [&](std::string& header) {
    putLong(header, linked.headerOffset + jam_layout::kReply1stOffset, 40);
  });
  EXPECT_TRUE(contains(world.run({"--verify"}).out,
                       "Board 10 -> C:\\JAM\\FIDOSYS: 1 difference: Hudson message 2 (JAM 1): "
                       "reply links differ\n"));
}

// A line not done yet is said so, and the run ends with its own code; a base
// the strict reader refuses fails its line, with the reader's reason.
TEST(MoveVerify, ALineNotDoneAndABaseTheStrictReaderRefusesAreToldApart) {
  MoveWorld world;
  world.writeHudson(standardHudsonBase());
  world.writeBatch(standardBatch());
  // Gives board and base as arguments in place of the batch, with the same pair as the batch's
  // first line, so that this line counts as done and the second does not.
  ASSERT_EQ(world.run({"1", "C:\\JAM\\NETMAIL"}).exitCode, 0);
  MoveResult result = world.run({"--verify"});
  EXPECT_EQ(result.exitCode, move_exit::kNotAllDone) << result.out << result.err;
  EXPECT_TRUE(contains(result.out, "Board 1 -> C:\\JAM\\NETMAIL: verified, 2 messages\n"))
      << result.out;
  EXPECT_TRUE(contains(result.out, "Board 10 -> C:\\JAM\\FIDOSYS: not done\n")) << result.out;
  // Checking a line that is not done must not create its base.
  EXPECT_FALSE(world.exists("JAM/FIDOSYS.JHR"));

  // Now the batch itself is run, which does the line for board 10 so that there is a base to
  // damage.
  ASSERT_EQ(world.run().exitCode, 0);
  // Cuts the end of the text file, so that the text of the last message, 7, reaches past it. The
  // reader then refuses the whole base, and no single differences are listed.
  changeFile(world, "JAM/FIDOSYS.JDT", [](std::string& text) { text.resize(text.size() - 10); });
  result = world.run({"-q", "--verify"});
  EXPECT_EQ(result.exitCode, move_exit::kNotVerified) << result.out << result.err;
  // With -q only the summary is left; the run without it below shows the reason.
  EXPECT_EQ(result.out, "Verified: 1 of 2 lines, 2 messages, 1 not verified, 0 not done\n");
  result = world.run({"--verify"});
  EXPECT_TRUE(contains(result.out,
                       "Board 10 -> C:\\JAM\\FIDOSYS: not verified: the strict reader refuses "
                       "the base: C:\\JAM\\FIDOSYS message 7: its text lies outside"))
      << result.out;

  // The base is still damaged here, so the usage code shows that the clash of options decides the
  // result and not the state of the base.
  result = world.run({"--verify", "--dry-run"});
  EXPECT_EQ(result.exitCode, move_exit::kUsage);
  EXPECT_TRUE(contains(result.err, "--dry-run and --verify cannot be given together"))
      << result.err;
}

}  // namespace
}  // namespace tolvex::test
