// Whole moves read back through the project's JAM reader: every field,
// kludge, attribute, date and reply link of the standard Hudson base.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "formats/jam/jam_crc.h"
#include "move/move_world.h"
#include "support/faulty_file_system.h"

namespace tolvex::test {
namespace {

// Moves the standard Hudson base once through a two-line batch and compares the result with
// literal expected values. The test fills a MoveWorld, runs the move, then opens the netmail and
// echomail bases through world.jam and checks subfields, texts, header fields and reply links. It
// ends with the files left in the JAM directory and the complete standard output. The run must
// come after the Hudson files, the batch and the watching file system are in place, and the later
// checks all depend on its exit code being 0.
constexpr char kNetmailBase[] = "C:\\JAM\\NETMAIL";
constexpr char kEchoBase[] = "C:\\JAM\\FIDOSYS";

// One line per board: 1 goes to the netmail base and 10 to the echomail base. The lines carry no
// area type, so the move takes it from each message's netmail attribute, as the expected output
// below says. The result lines come out in this same order.
std::vector<std::string> standardBatch() {
  return {"ZELCONV 1 C:\\JAM\\NETMAIL", "ZELCONV 10 C:\\JAM\\FIDOSYS"};
}

struct Expected {
  std::uint32_t number;
  std::vector<JamSubfield> subfields;
  std::string text;
  std::uint32_t attribute;
  std::uint32_t dateWritten;
};

// The middle member is fixed at zero, so the expected lists need to give just the id and the raw
// bytes.
JamSubfield field(std::uint16_t id, std::string data) {
  return {id, 0, std::move(data)};
}

// Directory iteration has no defined order, so the names go into a set to make the comparison
// stable. It does not descend into subdirectories, but would list their names, and it throws if
// the directory does not exist.
std::set<std::string> filesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(MoveRoundTrip, EveryFieldKludgeAttributeAndDateOfTheStandardBase) {
  MoveWorld world;
  world.writeHudson(standardHudsonBase());
  world.writeBatch(standardBatch());
  // Wraps the world's own disk, so the move works on the real files while its changes are
  // recorded. It has to be installed as the host before the run, or there would be no record to
  // search afterwards.
  FaultyFileSystem watched(world.disk());
  world.host = &watched;
  const MoveResult result = world.run();
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_EQ(result.err, "");
  // The Hudson files are opened for reading only.
  for (const std::string& change : watched.diskChangeLines()) {
    EXPECT_EQ(change.find(world.hudsonDirectory()), std::string::npos) << change;
  }

  std::string error;
  const std::optional<JamBaseImage> net = world.jam(kNetmailBase, &error);
  ASSERT_TRUE(net) << error;
  ASSERT_EQ(net->messages.size(), 2u);
  const JamMessage& out = net->messages[0];
  EXPECT_EQ(out.number, 1u);
  // Comparing the whole vector fixes the order and the number of subfields as well as their
  // contents, so an extra or a repeated kludge fails here too.
  EXPECT_EQ(out.subfields, (std::vector<JamSubfield>{
                               field(jam_subfield::kOAddress, "2:301/712.3"),
                               field(jam_subfield::kDAddress, "1:234/5.1"),
                               field(jam_subfield::kSenderName, "Ruth Imbach"),
                               field(jam_subfield::kReceiverName, "Joe Sixpack"),
                               field(jam_subfield::kSubject, "The files"),
                               field(jam_subfield::kMsgId, "2:301/712.3 0c0ffee0"),
                               field(jam_subfield::kTrace, "2:301/712 @19940615.210500 GEcho 1.20"),
                           }));
  EXPECT_EQ(out.text, "Hi Joe,\r\rthe file is on its way.\r\rRuth\r--- GEcho 1.20\r");
  // Local, private, crash and kill/sent; waiting to be sent, so not SENT.
  EXPECT_EQ(out.header.attribute, jam_attr::kLocal | jam_attr::kPrivate | jam_attr::kCrash |
                                      jam_attr::kKillSent | jam_attr::kTypeNet);
  EXPECT_EQ(out.header.dateWritten, 771714300u);  // 1994-06-15 21:05
  // The time of the move, the same kMoveDate that the base gets as its creation date below, not a
  // date carried over from Hudson.
  EXPECT_EQ(out.header.dateProcessed, kMoveDate);
  EXPECT_EQ(out.header.dateReceived, 0u);
  EXPECT_EQ(out.header.msgIdCrc, jamCrc("2:301/712.3 0c0ffee0"));
  // This message has no reply ID among its subfields; the CRC is then all ones, not zero.
  EXPECT_EQ(out.header.replyCrc, 0xFFFFFFFFu);
  EXPECT_EQ(out.header.cost, 12u);
  // The index holds the CRC of the receiver's name in lower case: "Joe Sixpack" is looked up as
  // "joe sixpack".
  EXPECT_EQ(out.index.userCrc, jamCrc("joe sixpack"));
  const JamMessage& in = net->messages[1];
  EXPECT_EQ(*in.field(jam_subfield::kOAddress), "1:234/5");  // no INTL: the header's
  EXPECT_EQ(*in.field(jam_subfield::kDAddress), "2:301/712");
  EXPECT_EQ(in.header.attribute, jam_attr::kRead | jam_attr::kSent | jam_attr::kTypeNet);
  EXPECT_EQ(net->fixed.activeMsgs, 2u);
  // Two messages were written but the counter stands at 1, so it does not count single messages.
  EXPECT_EQ(net->fixed.modCounter, 1u);
  EXPECT_EQ(net->fixed.baseMsgNum, 1u);
  EXPECT_EQ(net->fixed.dateCreated, kMoveDate);
  // The .JLR file is created all the same, as the file list below shows; it is empty because there
  // is no user file to take last-read pointers from.
  EXPECT_EQ(net->lastReadLength, 0);

  const std::optional<JamBaseImage> echo = world.jam(kEchoBase, &error);
  ASSERT_TRUE(echo) << error;
  // Board 10 also has two deleted messages, which are left out and leave no gap in the JAM
  // numbers.
  ASSERT_EQ(echo->messages.size(), 7u);
  const JamMessage& first = echo->messages[0];
  // Control lines become subfields and are gone from the text checked next. Each SEEN-BY line
  // keeps a subfield of its own, so the two are not joined.
  EXPECT_EQ(first.subfields, (std::vector<JamSubfield>{
                                 field(jam_subfield::kOAddress, "2:301/712"),
                                 field(jam_subfield::kSenderName, "Hans M\x81ller"),
                                 field(jam_subfield::kReceiverName, "All"),
                                 field(jam_subfield::kSubject, "Moving to JAM"),
                                 field(jam_subfield::kMsgId, "2:301/712 5f3e2a10"),
                                 field(jam_subfield::kPid, "GEcho 1.20"),
                                 field(jam_subfield::kTzUtcInfo, "0100"),
                                 field(jam_subfield::kFtsKludge, "CHRS: CP437 2"),
                                 field(jam_subfield::kSeenBy2D, "301/1 712"),
                                 field(jam_subfield::kSeenBy2D, "302/5"),
                                 field(jam_subfield::kPath2D, "301/712"),
                             }));
  EXPECT_EQ(first.text,
            "Hello everybody.\r--- GEcho 1.20\r * Origin: Pointless Point BBS, Bern (2:301/712)\r");
  EXPECT_EQ(first.header.attribute, jam_attr::kTypeEcho);  // received from elsewhere
  EXPECT_EQ(first.header.dateWritten, 946684740u);         // 1999-12-31 23:59
  EXPECT_EQ(first.header.timesRead, 4u);

  const JamMessage& reply = echo->messages[1];
  EXPECT_EQ(*reply.field(jam_subfield::kReplyId), "2:301/712 5F3E2A10");
  EXPECT_EQ(reply.header.replyCrc, jamCrc("2:301/712 5f3e2a10"));  // taken lower-cased
  // The original spells its ID 5f3e2a10 and the reply 5F3E2A10. The subfield keeps the reply's
  // spelling, and only the lower-cased CRC lets the two match.
  EXPECT_EQ(reply.header.replyCrc, first.header.msgIdCrc);
  EXPECT_EQ(reply.fields(jam_subfield::kSeenBy2D),
            (std::vector<std::string>{"301/1 712", "302/5"}));  // hidden ones
  // A local echomail message that was exported is sent.
  EXPECT_EQ(reply.header.attribute, jam_attr::kLocal | jam_attr::kSent | jam_attr::kTypeEcho);
  EXPECT_EQ(reply.header.dateWritten, 946857540u);  // 2000-01-02 23:59
  EXPECT_EQ(reply.index.userCrc, jamCrc("hans m\x81ller"));

  // Numbers 1 to 7 in Hudson number order; texts of 0, 255 and 256 bytes
  // and of many blocks, high-bit characters and a quoted SEEN-BY unchanged.
  for (std::uint32_t i = 0; i < 7; ++i) EXPECT_EQ(echo->messages[i].number, i + 1);
  EXPECT_EQ(echo->messages[2].text, "");
  EXPECT_EQ(echo->messages[2].header.txtLen, 0u);
  // 254 letters and the carriage return make 255 bytes, the most one Hudson text record holds; the
  // next message has one byte more and needs a second record.
  EXPECT_EQ(echo->messages[3].text.substr(0, 255), std::string(254, 'x') + "\r");
  EXPECT_EQ(echo->messages[4].text.substr(0, 256), std::string(255, 'y') + "\r");
  const std::string& long_ = echo->messages[5].text;
  EXPECT_NE(long_.find("Line 0: \x84\x94\x81 \xE1 \x8D soft \xB0\xDB\rLine 1: "),
            std::string::npos);
  EXPECT_NE(long_.find("\rLine 199: "), std::string::npos);
  EXPECT_NE(long_.find("\rSEEN-BY: quoted in the body, not a control line\r--- GEcho"),
            std::string::npos);
  // More than 5000 bytes need at least 20 text records of 255 bytes, so the lines found above were
  // joined across many record boundaries.
  EXPECT_GT(long_.size(), 5000u);

  // Reply links: 1 has the replies 2 and 7, 2 has the reply 6.
  struct Links {
    std::uint32_t replyTo, reply1st, replyNext;
  };
  // Row i belongs to message i + 1. Message 1 points to its first reply, 2; message 2 answers 1,
  // has the first reply 6 and passes on to 7 as the next reply to 1; message 7 ends that chain
  // with 0.
  const Links links[] = {{0, 2, 0}, {1, 6, 7}, {0, 0, 0}, {0, 0, 0},
                         {0, 0, 0}, {2, 0, 0}, {1, 0, 0}};
  for (std::size_t i = 0; i < 7; ++i) {
    const JamMessageHeader& h = echo->messages[i].header;
    EXPECT_EQ(h.replyTo, links[i].replyTo) << i + 1;
    EXPECT_EQ(h.reply1st, links[i].reply1st) << i + 1;
    EXPECT_EQ(h.replyNext, links[i].replyNext) << i + 1;
  }
  EXPECT_EQ(echo->fixed.activeMsgs, 7u);
  EXPECT_EQ(echo->unindexedHeaders, 0u);
  EXPECT_EQ(echo->unwalkableBytes, 0);

  // The exact set means that a temporary or lock file left behind fails the test, as does a
  // missing one of the four files of each base.
  EXPECT_EQ(filesIn(world.root.at("JAM")),
            (std::set<std::string>{"FIDOSYS.JDT", "FIDOSYS.JDX", "FIDOSYS.JHR", "FIDOSYS.JLR",
                                   "NETMAIL.JDT", "NETMAIL.JDX", "NETMAIL.JHR", "NETMAIL.JLR"}));
  // The whole output is compared, so any change of wording has to be made here too. The summary
  // adds up the board lines: 2 + 7 = 9 moved and 0 + 2 = 2 left out.
  EXPECT_EQ(
      result.out,
      "tolvex-move\n"
      "Hudson base: " +
          world.hudsonDirectory() +
          " (given with --hudson)\n"
          "Area types: by each message's netmail attribute (no AREAFILE.GE)\n"
          "Zone for header addresses of zone 0: none (no SETUP.GE)\n"
          "Last-read pointers: none (LASTREAD.BBS but no USERS.BBS beside the Hudson base; "
          "--users names a user file elsewhere)\n"
          "Record of what is done: " +
          world.root.at("WORK/TOLVMOVE.LOG") +
          "\n"
          "Board 1 -> C:\\JAM\\NETMAIL: 2 moved, 0 left out (0 deleted, 0 damaged); new base\n"
          "Board 10 -> C:\\JAM\\FIDOSYS: 7 moved, 2 left out (2 deleted, 0 damaged); new base\n"
          "Summary: 2 lines, 9 messages moved, 2 left out (2 deleted, 0 damaged), 0 lines done "
          "before\n");
}

}  // namespace
}  // namespace tolvex::test
