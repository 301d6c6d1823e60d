// How a Hudson message comes out of a move as JAM tossers and readers use
// it: one table of messages, each moved by a whole run into a netmail or an
// echomail base and read back by the project's strict reader, with every
// subfield, the attributes, the CRCs and the text it must have.
#include <gtest/gtest.h>

#include "formats/jam/jam_crc.h"
#include "move/move_world.h"

namespace tolvex::test {
namespace {

constexpr std::uint8_t kNetmailBoard = 1;
constexpr std::uint8_t kEchomailBoard = 2;
constexpr std::uint32_t kNoCrc = jam_layout::kNoCrc;

JamSubfield field(std::uint16_t id, std::string data) {
  return {id, 0, std::move(data)};
}

using Fields = std::vector<JamSubfield>;

/// The subfields every message begins with: the addresses (the destination
/// for netmail only), the names and the subject of the messages below.
Fields head(const std::string& origin, const std::string& destination = "") {
  Fields fields = {field(jam_subfield::kOAddress, origin)};
  if (!destination.empty()) fields.push_back(field(jam_subfield::kDAddress, destination));
  fields.push_back(field(jam_subfield::kSenderName, "Ruth Imbach"));
  fields.push_back(field(jam_subfield::kReceiverName, "All"));
  fields.push_back(field(jam_subfield::kSubject, "Hello"));
  return fields;
}

Fields operator+(Fields first, const Fields& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

HudsonMessage echomail(std::string text) {
  HudsonMessage message;
  message.board = kEchomailBoard;
  message.text = std::move(text);
  return message;
}

HudsonMessage netmail(std::string text, std::uint8_t msgAttr = 0, std::uint8_t netAttr = 0) {
  HudsonMessage message;
  message.board = kNetmailBoard;
  message.msgAttr = hudson_msg_attr::kNetmail | msgAttr;
  message.netAttr = netAttr;
  message.text = std::move(text);
  return message;
}

struct Row {
  const char* what;
  HudsonMessage message;
  Fields subfields;
  std::string text;
  std::uint32_t attribute = 0;
  std::uint32_t msgIdCrc = kNoCrc;
  std::uint32_t replyCrc = kNoCrc;
};

constexpr std::uint32_t kEcho = jam_attr::kTypeEcho;
constexpr std::uint32_t kNet = jam_attr::kTypeNet;

std::vector<Row> rows() {
  using namespace jam_subfield;
  return {
      {"MSGID and REPLY without the blanks and tabs around them, their CRCs those values'",
       echomail("\x01MSGID: 2:5020/300 00000003 \r\x01REPLY:\t2:5020/300 00000001\t \rBody\r"),
       head("2:301/712") +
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
  };
}

TEST(MoveMapping, EachHudsonMessageBecomesTheJamMessageToolsExpect) {
  const std::vector<Row> table = rows();
  HudsonBaseBuilder builder;
  for (const Row& row : table) builder.add(row.message);
  MoveWorld world;
  world.writeHudson(builder);
  world.writeBatch({"ZELCONV 1 C:\\JAM\\NETMAIL", "ZELCONV 2 C:\\JAM\\ECHOMAIL"});
  const MoveResult result = world.run();
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;

  std::string error;
  const std::optional<JamBaseImage> netmailBase = world.jam("C:\\JAM\\NETMAIL", &error);
  const std::optional<JamBaseImage> echomailBase = world.jam("C:\\JAM\\ECHOMAIL", &error);
  ASSERT_TRUE(netmailBase && echomailBase) << error;
  std::size_t netmailRead = 0, echomailRead = 0;
  for (const Row& row : table) {
    SCOPED_TRACE(row.what);
    const bool isNetmail = row.message.board == kNetmailBoard;
    const std::vector<JamMessage>& messages =
        isNetmail ? netmailBase->messages : echomailBase->messages;
    std::size_t& read = isNetmail ? netmailRead : echomailRead;
    ASSERT_LT(read, messages.size());
    const JamMessage& moved = messages[read++];
    EXPECT_EQ(moved.subfields, row.subfields);
    EXPECT_EQ(moved.text, row.text);
    EXPECT_EQ(moved.header.attribute, row.attribute);
    EXPECT_EQ(moved.header.msgIdCrc, row.msgIdCrc);
    EXPECT_EQ(moved.header.replyCrc, row.replyCrc);
  }
  EXPECT_EQ(netmailRead, netmailBase->messages.size());
  EXPECT_EQ(echomailRead, echomailBase->messages.size());
}

}  // namespace
}  // namespace tolvex::test
