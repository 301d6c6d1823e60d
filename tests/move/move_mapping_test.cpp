// How a Hudson message comes out of a move as JAM tossers and readers use
// it: one table of messages, each moved by a whole run into a netmail or an
// echomail base and read back by the project's strict reader, with every
// subfield, the attributes, the CRCs and the text it must have.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "formats/gecho/setup_layout.h"
#include "formats/jam/jam_crc.h"
#include "move/move_world.h"

namespace tolvex::test {
namespace {

// The board decides two things: where the Hudson message is stored, and in which JAM base the test
// below looks for the result. The batch lines and the expected report spell these board numbers
// out as plain text, so a change here must be made there too.
constexpr std::uint8_t kNetmailBoard = 1;
constexpr std::uint8_t kEchomailBoard = 2;
// Stands in a row that names no CRC, so leaving the value out of a row still checks something: the
// header must hold this value and not the CRC of some kludge.
constexpr std::uint32_t kNoCrc = jam_layout::kNoCrc;

// Builds one expected subfield. The middle member is 0 throughout the table; the rows differ in
// the id and in the data, which is taken by value and moved in.
JamSubfield field(std::uint16_t id, std::string data) {
  return {id, 0, std::move(data)};
}

using Fields = std::vector<JamSubfield>;

/// The subfields every message begins with: the addresses (the destination
/// for netmail only), the names and the subject of the messages below.
Fields head(const std::string& origin, const std::string& destination = "",
            const std::string& subject = "Hello") {
  // The order of these pushes is part of the expectation, since the test compares whole vectors
  // element by element. The two names are fixed because none of the message builders below sets
  // them, so they have to agree with what a default HudsonMessage carries.
  Fields fields = {field(jam_subfield::kOAddress, origin)};
  // An empty destination means that the field must be absent, not present with empty data. The
  // echomail rows rely on this.
  if (!destination.empty()) fields.push_back(field(jam_subfield::kDAddress, destination));
  fields.push_back(field(jam_subfield::kSenderName, "Ruth Imbach"));
  fields.push_back(field(jam_subfield::kReceiverName, "All"));
  fields.push_back(field(jam_subfield::kSubject, subject));
  return fields;
}

// Appends a row's own subfields after the common head, keeping order and duplicates. Taking the
// left side by value lets a row write head(...) + Fields{...} without changing anything shared.
Fields operator+(Fields first, const Fields& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

// Starts from a default HudsonMessage, so the header addresses, names and subject are those that
// head() is given or assumes. The text uses CR as its line end and the byte 1 before a kludge.
HudsonMessage echomail(std::string text, std::uint8_t netAttr = 0) {
  HudsonMessage message;
  message.board = kEchomailBoard;
  message.netAttr = netAttr;
  message.text = std::move(text);
  return message;
}

/// A message whose header gives no zones.
HudsonMessage zoneless(HudsonMessage message) {
  // Clears just the zones. Net and node stay, so the expected addresses keep 301/712 and 301/1,
  // and the only open question is which zone the move puts before them.
  message.origZone = 0;
  message.destZone = 0;
  return message;
}

// Wraps either builder. File attaches and requests need it because the names of their files stand
// in the subject, which must come out unchanged besides being split into subfields.
HudsonMessage withSubject(HudsonMessage message, std::string subject) {
  message.subject = std::move(subject);
  return message;
}

// The netmail bit is set whatever the caller passes, and msgAttr adds further bits to it. A row
// that gives kUnmovedNetmail without kLocal therefore describes a message in transit.
HudsonMessage netmail(std::string text, std::uint8_t msgAttr = 0, std::uint8_t netAttr = 0) {
  HudsonMessage message;
  message.board = kNetmailBoard;
  message.msgAttr = hudson_msg_attr::kNetmail | msgAttr;
  message.netAttr = netAttr;
  message.text = std::move(text);
  return message;
}

// One message and everything its moved copy must show. The members with defaults come last, so a
// row can stop after its attribute when it expects no CRC.
struct Row {
  const char* what;
  HudsonMessage message;
  // Compared in order and in full: a missing, extra or swapped subfield fails the row.
  Fields subfields;
  std::string text;
  // The complete attribute word, not a mask. A row must list each bit it expects, the type bit
  // included, because an unexpected bit fails the comparison too.
  std::uint32_t attribute = 0;
  std::uint32_t msgIdCrc = kNoCrc;
  std::uint32_t replyCrc = kNoCrc;
};

// The rows OR further bits onto these two, as the type bit of the base's kind is part of each
// expected attribute word.
constexpr std::uint32_t kEcho = jam_attr::kTypeEcho;
constexpr std::uint32_t kNet = jam_attr::kTypeNet;

/// n bytes of a letter.
std::string bytes(std::size_t n, char letter = 'x') {
  // Used to reach a length limit exactly. Different letters, such as '1', '2' and '3' in the
  // SEEN-BY and PATH row, show which of several long lines went where.
  return std::string(n, letter);
}

// The order of the rows matters: messages are added in this order and read back by position within
// their board. Some literals are split after \x01 because a hex escape takes in every hex digit
// that follows; "\x01FLAGS" written in one piece would swallow the F, while M, P, R or T end the
// escape.
std::vector<Row> rows() {
  using namespace jam_subfield;
  // The address and its blank are 10 bytes, so 90 more make 100, the longest MSGID that still gets
  // its own field. One letter more gives 101, which must become a kludge field with no CRC.
  const std::string id100 = "2:301/712 " + bytes(90);
  const std::string id101 = id100 + "y";
  // The prefix is 8 bytes and 248 follow, 256 in all, one too many for a kludge field. The row
  // that uses it also takes substr(1), which drops the X and leaves 255 bytes, the longest that
  // fits.
  const std::string kludge256 = "X-LONG: " + bytes(248);
  // Expected CRCs are taken over the value as stored, after trimming. As an example of how rows
  // combine rules, take the one with FMPT x3, FMPT 4, TOPT 2 and TOPT 5: x3 cannot be read and
  // stays a kludge, 4 becomes the origin's point, 2 the destination's, and 5 is dropped as a
  // second readable TOPT. The result is 2:301/712.4 to 2:301/1.2.
  return {
      {"MSGID and REPLY without the blanks and tabs around them, their CRCs those values'",
       echomail("\x01MSGID: 2:5020/300 00000003 \r\x01REPLY:\t2:5020/300 00000001\t \rBody\r"),
       head("2:5020/300") +
           Fields{field(kMsgId, "2:5020/300 00000003"), field(kReplyId, "2:5020/300 00000001")},
       "Body\r", kEcho, jamCrc("2:5020/300 00000003"), jamCrc("2:5020/300 00000001")},
      {"PID, TZUTC, FLAGS and other kludges without the white space around them",
       echomail("\x01PID:  GEcho 1.20 \r\x01TZUTC: 0100\t\r\x01"
                "FLAGS  XMA \r\x01 CHRS: CP437 2 \rBody\r"),
       head("2:301/712") + Fields{field(kPid, "GEcho 1.20"), field(kTzUtcInfo, "0100"),
                                  field(kFlags, "XMA"), field(kFtsKludge, "CHRS: CP437 2")},
       "Body\r", kEcho},
      {"an empty MSGID, REPLY or PID stays a kludge, its CRC none",
       echomail("\x01MSGID: \r\x01REPLY:\r\x01PID:\t\rBody\r"),
       head("2:301/712") + Fields{field(kFtsKludge, "MSGID:"), field(kFtsKludge, "REPLY:"),
                                  field(kFtsKludge, "PID:")},
       "Body\r", kEcho},
      {"only a kludge and its CR LF leave the text, not the LF bytes after them",
       echomail("A\r\x01PID: x\r\n\n\nB\r"), head("2:301/712") + Fields{field(kPid, "x")},
       "A\r\n\nB\r", kEcho},
      {"no LF inside a kludge's value, and the LF bytes before a kludge stay text",
       echomail("\x01PID: x\n\r\x01TZUTC: 01\n00\r\nA\r\n\n\x01MSGID: 2:301/712 1\rB\r"),
       head("2:301/712") +
           Fields{field(kPid, "x"), field(kTzUtcInfo, "0100"), field(kMsgId, "2:301/712 1")},
       "A\r\n\nB\r", kEcho, jamCrc("2:301/712 1")},
      {"netmail's MSGID without its trailing blanks",
       netmail("\x01MSGID: 2:301/712 0c0ffee0  \rBody\r", hudson_msg_attr::kReceived),
       head("2:301/712", "2:301/1") + Fields{field(kMsgId, "2:301/712 0c0ffee0")}, "Body\r",
       kNet | jam_attr::kRead, jamCrc("2:301/712 0c0ffee0")},
      {"INTL, FMPT and TOPT read with the white space around them, kept nowhere else",
       netmail("\x01INTL  1:234/5\t2:301/712 \r\x01"
               "FMPT 3 \r\x01TOPT\t1\rBody\r"),
       head("2:301/712.3", "1:234/5.1"), "Body\r", kNet},
      {"an INTL, FMPT or TOPT that cannot be read stays a kludge; a second readable one is "
       "dropped",
       netmail("\x01INTL 1:234/5\r\x01"
               "FMPT x3\r\x01"
               "FMPT 4\r\x01TOPT 2\r\x01TOPT 5\rBody\r"),
       head("2:301/712.4", "2:301/1.2") +
           Fields{field(kFtsKludge, "INTL 1:234/5"), field(kFtsKludge, "FMPT x3")},
       "Body\r", kNet},
      {"MSGID and PID at their limits are theirs; one longer is kept as a kludge, its CRC "
       "none, and the next that fits takes the field",
       echomail("\x01MSGID: " + id101 + "\r\x01MSGID: " + id100 + "\r\x01PID: " + bytes(41) +
                "\r\x01PID: " + bytes(40) + "\rBody\r"),
       head("2:301/712") + Fields{field(kFtsKludge, "MSGID: " + id101), field(kMsgId, id100),
                                  field(kFtsKludge, "PID: " + bytes(41)), field(kPid, bytes(40))},
       "Body\r", kEcho, jamCrc(id100)},
      {"a kludge too long for any subfield stays in the text as it stands; one of 255 bytes is "
       "a kludge field",
       echomail("Body\r\x01" + kludge256 + " \r\x01REPLY: " + bytes(300) + "\r\x01" +
                kludge256.substr(1) + "\r"),
       head("2:301/712") + Fields{field(kFtsKludge, kludge256.substr(1))},
       "Body\r\x01" + kludge256 + " \r\x01REPLY: " + bytes(300) + "\r", kEcho},
      {"SEEN-BY, PATH and Via within 255 bytes are theirs; longer ones stay in the text",
       echomail("Body\r\x01Via " + bytes(255) + "\rSEEN-BY: " + bytes(255, '1') +
                "\rSEEN-BY: " + bytes(256, '2') + "\r\x01PATH: " + bytes(256, '3') + "\r"),
       head("2:301/712") + Fields{field(kTrace, bytes(255)), field(kSeenBy2D, bytes(255, '1'))},
       "Body\rSEEN-BY: " + bytes(256, '2') + "\r\x01PATH: " + bytes(256, '3') + "\r", kEcho},
      {"echomail from a point: the address of its last origin line",
       echomail("\x01MSGID: 2:301/712 1\rBody\r * Origin: quoted (1:1/1)\r---\r * Origin: "
                "Home point (2:301/712.3) \r"),
       head("2:301/712.3") + Fields{field(kMsgId, "2:301/712 1")},
       "Body\r * Origin: quoted (1:1/1)\r---\r * Origin: Home point (2:301/712.3) \r", kEcho,
       jamCrc("2:301/712 1")},
      {"an origin line's domain is kept",
       echomail("Body\r * Origin: Far away (2:5020/300.1@fidonet)\r"), head("2:5020/300.1@fidonet"),
       "Body\r * Origin: Far away (2:5020/300.1@fidonet)\r", kEcho},
      {"echomail whose origin line ends with no address: its MSGID's",
       echomail("\x01MSGID: 2:5020/300.7 1234abcd\rBody\r * Origin: Bern (Switzerland)\r"),
       head("2:5020/300.7") + Fields{field(kMsgId, "2:5020/300.7 1234abcd")},
       "Body\r * Origin: Bern (Switzerland)\r", kEcho, jamCrc("2:5020/300.7 1234abcd")},
      {"echomail that names no address of its own: the header's",
       echomail("\x01MSGID: <1@example.org> 1234abcd\rBody\r"),
       head("2:301/712") + Fields{field(kMsgId, "<1@example.org> 1234abcd")}, "Body\r", kEcho,
       jamCrc("<1@example.org> 1234abcd")},
      {"netmail keeps the header's address, whatever its origin line says",
       netmail("\x01MSGID: 2:5020/300 1\rBody\r * Origin: Elsewhere (2:5020/300)\r"),
       head("2:301/712", "2:301/1") + Fields{field(kMsgId, "2:5020/300 1")},
       "Body\r * Origin: Elsewhere (2:5020/300)\r", kNet, jamCrc("2:5020/300 1")},
      {"a header zone of 0 takes the zone of an address of the same net and node",
       zoneless(netmail("\x01MSGID: 2:301/712 1\r\x01REPLY: 3:301/1 2\rBody\r")),
       head("2:301/712", "3:301/1") +
           Fields{field(kMsgId, "2:301/712 1"), field(kReplyId, "3:301/1 2")},
       "Body\r", kNet, jamCrc("2:301/712 1"), jamCrc("3:301/1 2")},
      {"a header zone of 0 that no address of the message tells stays 0",
       zoneless(netmail("\x01MSGID: 2:301/999 1\rBody\r")),
       head("0:301/712", "0:301/1") + Fields{field(kMsgId, "2:301/999 1")}, "Body\r", kNet,
       jamCrc("2:301/999 1")},
      {"FLAGS options that JAM has a bit for set it and leave the kludge",
       netmail("\x01"
               "FLAGS DIR IMM CFM KFS TFS LOK A/S HLD CRA RRQ ZON FPU\rBody\r"),
       head("2:301/712", "2:301/1"), "Body\r",
       kNet | jam_attr::kDirect | jam_attr::kImmediate | jam_attr::kConfirmRequest |
           jam_attr::kKillFile | jam_attr::kTruncateFile | jam_attr::kLocked |
           jam_attr::kArchiveSent | jam_attr::kHold | jam_attr::kCrash | jam_attr::kReceiptRequest |
           jam_attr::kGate | jam_attr::kForcePickup},
      {"FLAGS options without a bit stay in FLAGS",
       netmail("\x01"
               "FLAGS HUB\tDIR  XMA\rBody\r"),
       head("2:301/712", "2:301/1") + Fields{field(kFlags, "HUB XMA")}, "Body\r",
       kNet | jam_attr::kDirect},
      {"PVT, K/S, SNT and RCV set their bits on a message sent before",
       netmail("\x01"
               "FLAGS PVT K/S SNT RCV\rBody\r"),
       head("2:301/712", "2:301/1"), "Body\r",
       kNet | jam_attr::kPrivate | jam_attr::kKillSent | jam_attr::kSent | jam_attr::kRead},
      {"SNT on a message still waiting to be sent stays an option, so it stays waiting",
       netmail("\x01"
               "FLAGS SNT DIR\rBody\r",
               hudson_msg_attr::kLocal | hudson_msg_attr::kUnmovedNetmail),
       head("2:301/712", "2:301/1") + Fields{field(kFlags, "SNT")}, "Body\r",
       kNet | jam_attr::kLocal | jam_attr::kDirect},
      {"a file attach names each file of its subject in a subfield",
       withSubject(netmail("Body\r", 0, hudson_net_attr::kFileAttach),
                   "C:\\OUT\\NODEDIFF.A12  C:\\OUT\\README.TXT"),
       head("2:301/712", "2:301/1", "C:\\OUT\\NODEDIFF.A12  C:\\OUT\\README.TXT") +
           Fields{field(kEnclosedFile, "C:\\OUT\\NODEDIFF.A12"),
                  field(kEnclosedFile, "C:\\OUT\\README.TXT")},
       "Body\r", kNet | jam_attr::kFileAttach},
      {"a file request by NetAttr bit 7 names each file with its password",
       withSubject(netmail("Body\r", 0, hudson_net_attr::kFileRequest),
                   "NODELIST.ZIP !secret FILES"),
       head("2:301/712", "2:301/1", "NODELIST.ZIP !secret FILES") +
           Fields{field(kEnclosedFileRequest, "NODELIST.ZIP !secret"),
                  field(kEnclosedFileRequest, "FILES")},
       "Body\r", kNet | jam_attr::kFileRequest},
      {"NetAttr bit 7 on echomail requests nothing",
       withSubject(echomail("Body\r", hudson_net_attr::kFileRequest), "FILES"),
       head("2:301/712", "", "FILES"), "Body\r", kEcho},
      {"a file request by FLAGS FRQ",
       withSubject(netmail("\x01"
                           "FLAGS FRQ\rBody\r"),
                   "FILES"),
       head("2:301/712", "2:301/1", "FILES") + Fields{field(kEnclosedFileRequest, "FILES")},
       "Body\r", kNet | jam_attr::kFileRequest},
      {"netmail waiting to be sent that was not written here is in transit, and unsent",
       netmail("Body\r", hudson_msg_attr::kUnmovedNetmail, hudson_net_attr::kSent),
       head("2:301/712", "2:301/1"), "Body\r", kNet | jam_attr::kInTransit},
      {"netmail written here and waiting to be sent is not in transit",
       netmail("Body\r", hudson_msg_attr::kUnmovedNetmail | hudson_msg_attr::kLocal),
       head("2:301/712", "2:301/1"), "Body\r", kNet | jam_attr::kLocal},
  };
}

// All rows go through a single run, so they also check that messages of two boards, mixed in one
// Hudson base, are sorted into the right JAM bases without disturbing each other's order.
TEST(MoveMapping, EachHudsonMessageBecomesTheJamMessageToolsExpect) {
  const std::vector<Row> table = rows();
  HudsonBaseBuilder builder;
  for (const Row& row : table) builder.add(row.message);
  MoveWorld world;
  world.writeHudson(builder);
  // One line for each board used in the table. A row on another board would not be moved by these
  // lines and would need a line and a base of its own.
  world.writeBatch({"ZELCONV 1 C:\\JAM\\NETMAIL", "ZELCONV 2 C:\\JAM\\ECHOMAIL"});
  const MoveResult result = world.run();
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  // Counted from the table, so a new netmail row needs no change here. The "1 in transit" below is
  // fixed text, though: another row with kUnmovedNetmail but not kLocal would raise that number.
  const auto netmailRows = std::count_if(table.begin(), table.end(), [](const Row& row) {
    return row.message.board == kNetmailBoard;
  });
  EXPECT_TRUE(contains(result.out, "Board 1 -> C:\\JAM\\NETMAIL: " + std::to_string(netmailRows) +
                                       " moved (1 in transit), 0 left out"))
      << result.out;

  std::string error;
  const std::optional<JamBaseImage> netmailBase = world.jam("C:\\JAM\\NETMAIL", &error);
  const std::optional<JamBaseImage> echomailBase = world.jam("C:\\JAM\\ECHOMAIL", &error);
  // Stops the test before the loop dereferences either base, and shows the reader's message.
  ASSERT_TRUE(netmailBase && echomailBase) << error;
  // Each base has its own read position, because the table mixes boards while each base holds just
  // its own messages. The sixth row, for example, is the first netmail, and is compared with
  // message 0 of the netmail base after five echomail rows have gone by.
  std::size_t netmailRead = 0, echomailRead = 0;
  for (const Row& row : table) {
    SCOPED_TRACE(row.what);
    const bool isNetmail = row.message.board == kNetmailBoard;
    const std::vector<JamMessage>& messages =
        isNetmail ? netmailBase->messages : echomailBase->messages;
    // A reference, so that the increment below moves the position of this row's base and leaves
    // the other alone.
    std::size_t& read = isNetmail ? netmailRead : echomailRead;
    // Guards the index below: with too few messages in the base the test ends here instead of
    // reading past the vector.
    ASSERT_LT(read, messages.size());
    const JamMessage& moved = messages[read++];
    EXPECT_EQ(moved.subfields, row.subfields);
    EXPECT_EQ(moved.text, row.text);
    EXPECT_EQ(moved.header.attribute, row.attribute);
    EXPECT_EQ(moved.header.msgIdCrc, row.msgIdCrc);
    EXPECT_EQ(moved.header.replyCrc, row.replyCrc);
    // Checks the lengths apart from the table, so a row that itself expected an overlong subfield
    // would still fail.
    for (const JamSubfield& subfield : moved.subfields) {
      EXPECT_LE(subfield.data.size(), jam_subfield::limitOf(subfield.loId)) << subfield.loId;
    }
  }
  // The loop proves that each row has its message; these two lines prove that neither base holds
  // any more than that.
  EXPECT_EQ(netmailRead, netmailBase->messages.size());
  EXPECT_EQ(echomailRead, echomailBase->messages.size());
}

// A header zone of 0 that no address of the message fills takes the zone of
// GEcho's main address: the first of SETUP.GE's AKA list of 32 when the file
// holds it and its zone is not 0, else the first of the older list of 11.
// The move and its check give the same zone.
TEST(MoveMapping, AHeaderZoneOf0TakesTheZoneOfGechosMainAddress) {
  // Builds a SETUP.GE of a given length. The two zones fill the first address of the newer and of
  // the older list; net, node and point are the same in both, so the zone alone tells which list
  // was used.
  const auto setupWith = [](std::size_t length, std::uint16_t zone, std::uint16_t oldZone) {
    std::string setup = setupFileImage(setup_layout::kKnownRevision, length);
    // Lets the runs without --hudson find the Hudson base through SETUP.GE.
    putHudsonPath(setup, "C:\\HMB\\");
    // The newer address is written only if the image has room for all of it. The older one is
    // written regardless, so any length passed in must reach past it.
    if (length >= setup_layout::kMainAddressOffset + setup_layout::kAddressSize) {
      putSetupAddress(setup, setup_layout::kMainAddressOffset, {zone, 301, 712, 0});
    }
    putSetupAddress(setup, setup_layout::kOldMainAddressOffset, {oldZone, 301, 712, 0});
    return setup;
  };
  // The smallest length that holds the whole first address of the newer list. With kFull - 1 its
  // last byte is missing, so that list must be ignored.
  constexpr std::size_t kFull = setup_layout::kMainAddressOffset + setup_layout::kAddressSize;
  // An empty setup means that no SETUP.GE is written. The zone is the text expected before the
  // colon of an address, and zoneLine is what the run must report about its source.
  struct Case {
    const char* what;
    std::optional<std::string> setup;
    bool withHudsonOption;
    std::string zone;
    std::string zoneLine;
  };
  // The zones differ by source: 3 from the newer list, 4 from the older, and 5 from a MSGID, so a
  // wrong choice shows in the address. The last two cases both give 0 and are told apart by the
  // reported line.
  const Case cases[] = {
      {"the AKA list of 32", setupWith(kFull, 3, 4), false, "3",
       "3 (GEcho's main address in C:\\WORK\\SETUP.GE)"},
      {"the AKA list of 32, SETUP.GE found besides --hudson", setupWith(kFull, 3, 4), true, "3",
       "3 (GEcho's main address in C:\\WORK\\SETUP.GE)"},
      {"the older list when the newer one's zone is 0", setupWith(kFull, 0, 4), false, "4",
       "4 (GEcho's main address in C:\\WORK\\SETUP.GE)"},
      {"the older list of a SETUP.GE too short for the newer", setupWith(kFull - 1, 3, 4), false,
       "4", "4 (GEcho's main address in C:\\WORK\\SETUP.GE)"},
      {"no main address", setupWith(kFull, 0, 0), false, "0",
       "none (C:\\WORK\\SETUP.GE gives no main address)"},
      {"no SETUP.GE", std::nullopt, true, "0", "none (no SETUP.GE)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh world for each case, so no base, record or SETUP.GE of the case before can affect
    // this one.
    MoveWorld world(true);
    HudsonBaseBuilder builder;
    // The first message names no address, so both of its zones must come from SETUP.GE. The second
    // has a MSGID of 5:301/712, which matches the origin's net and node but not the destination
    // 301/1: its origin gets zone 5, and its destination still falls back.
    builder.add(zoneless(netmail("Body\r")));
    builder.add(zoneless(netmail("\x01MSGID: 5:301/712 1\rBody\r")));
    world.writeHudson(builder);
    if (c.setup) world.writeFile("WORK/SETUP.GE", *c.setup);
    world.writeBatch({"ZELCONV 1 C:\\JAM\\NETMAIL"});
    const MoveResult moved = world.run({}, c.withHudsonOption);
    ASSERT_EQ(moved.exitCode, 0) << moved.out << moved.err;
    // The line end is part of the searched text, so the report must stop right after the expected
    // source.
    EXPECT_TRUE(contains(moved.out, "Zone for header addresses of zone 0: " + c.zoneLine + "\n"))
        << moved.out;
    const std::optional<JamBaseImage> base = world.jam("C:\\JAM\\NETMAIL");
    ASSERT_TRUE(base);
    // Must hold before messages 0 and 1 are looked at.
    ASSERT_EQ(base->messages.size(), 2u);
    EXPECT_EQ(base->messages[0].subfields, head(c.zone + ":301/712", c.zone + ":301/1"));
    EXPECT_EQ(base->messages[1].subfields, head("5:301/712", c.zone + ":301/1") +
                                               Fields{field(jam_subfield::kMsgId, "5:301/712 1")});
    // The check runs under the same option and with the same SETUP.GE as the move, so it has to
    // arrive at the same zones to find the moved messages in order.
    const MoveResult verified = world.run({"--verify"}, c.withHudsonOption);
    EXPECT_EQ(verified.exitCode, move_exit::kDone) << verified.out << verified.err;
  }
}

}  // namespace
}  // namespace tolvex::test
