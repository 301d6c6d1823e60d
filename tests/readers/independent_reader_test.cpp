// The moved bases read by an independent reader: jamnntpd serves them over
// NNTP on a loopback port, and every article is read back and held against
// the Hudson message it came from: the count and numbers of each group, the
// sender, receiver, subject, date, addresses, MSGID, reply link and text.
// The whole migration of the sample setup too: tolvex on a terminal, then
// tolvex-move on its batch file, as the sysop runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "dos/host_file_system.h"
#include "fixtures/hudson_base_builder.h"
#include "fixtures/varied_hudson_base.h"
#include "formats/hudson/hudson_reader.h"
#include "formats/hudson/last_read_pointers.h"
#include "formats/hudson/user_file.h"
#include "formats/jam/jam_crc.h"
#include "formats/little_endian.h"
#include "move/move_world.h"
#include "support/built_programs.h"
#include "support/jam_news_server.h"
#include "support/nntp_client.h"
#include "support/pty_harness.h"
#include "support/sample_migration.h"
#include "support/temp_dir.h"
#include "support/tree_snapshot.h"
#include "text/code_page.h"

namespace tolvex::test {
namespace {

/// A JAM base, the group it is served as, and the boards moved into it by
/// one converter line each, in batch order: the first creates the base, the
/// others are appended to it.
struct MovedBoard {
  std::vector<std::uint8_t> boards;
  std::string group;
  std::string baseName;  // in C:\JAM
};

/// One Hudson message that must come out as an article.
struct Expected {
  std::uint16_t hudsonNumber = 0;
  HudsonMessage message;
};

/// The board's messages that are not deleted, in Hudson number order.
std::vector<Expected> movedMessages(HudsonBaseBuilder& builder, std::uint8_t board) {
  std::vector<Expected> messages;
  for (std::size_t i = 0; i < builder.messageCount(); ++i) {
    const auto number = static_cast<std::uint16_t>(builder.firstNumber() + i);
    const HudsonMessage& message = builder.message(number);
    if (message.board == board && !message.deleted()) messages.push_back({number, message});
  }
  return messages;
}

struct TextLine {
  std::string_view leadingLf;  // the LF bytes that begin it
  std::string_view content;
  std::string_view whole;  // with them, its CR and an LF right after the CR
};

std::vector<TextLine> textLines(std::string_view text) {
  std::vector<TextLine> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\r', at);
    if (end == std::string_view::npos) end = text.size();
    std::size_t next = end == text.size() ? end : end + 1;
    if (next < text.size() && text[next] == '\n') ++next;
    const std::size_t content = std::min(text.find_first_not_of('\n', at), end);
    lines.push_back({text.substr(at, content - at), text.substr(content, end - content),
                     text.substr(at, next - at)});
    at = next;
  }
  return lines;
}

bool isKludge(std::string_view line) {
  return !line.empty() && line[0] == '\x01';
}
bool isSeenBy(std::string_view line) {
  return line.starts_with("SEEN-BY:");
}

/// The text a JAM base holds for a Hudson text: without its kludge lines,
/// and without the SEEN-BY lines of the control lines that end it, each
/// with its CR or CR LF (the LF bytes before it stay).
std::string jamTextOf(std::string_view hudsonText) {
  const std::vector<TextLine> lines = textLines(hudsonText);
  std::size_t trailing = lines.size();
  while (trailing > 0) {
    const std::string_view line = lines[trailing - 1].content;
    if (!line.empty() && !isKludge(line) && !isSeenBy(line)) break;
    --trailing;
  }
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool control =
        isKludge(lines[i].content) || (i >= trailing && isSeenBy(lines[i].content));
    text += control ? lines[i].leadingLf : lines[i].whole;
  }
  return text;
}

/// The value of a kludge of the text ("MSGID: " ...), if it has one, without
/// the blanks and tabs that end it.
std::optional<std::string> kludgeValue(std::string_view text, std::string_view tag) {
  for (const TextLine& line : textLines(text)) {
    if (isKludge(line.content) && line.content.substr(1).starts_with(tag)) {
      std::string value(line.content.substr(1 + tag.size()));
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
      return value;
    }
  }
  return std::nullopt;
}

/// "zone:net/node[.point]" of the origin or the destination, with the
/// zones and nets of INTL and the points of FMPT and TOPT.
std::string addressOf(const HudsonMessage& message, bool origin) {
  unsigned zone = origin ? message.origZone : message.destZone;
  unsigned net = origin ? message.origNet : message.destNet;
  unsigned node = origin ? message.origNode : message.destNode;
  if (const auto intl = kludgeValue(message.text, "INTL ")) {
    unsigned zones[2], nets[2], nodes[2];
    if (std::sscanf(intl->c_str(), "%u:%u/%u %u:%u/%u", &zones[0], &nets[0], &nodes[0], &zones[1],
                    &nets[1], &nodes[1]) == 6) {
      const int which = origin ? 1 : 0;
      zone = zones[which];
      net = nets[which];
      node = nodes[which];
    }
  }
  std::string text = std::to_string(zone) + ":" + std::to_string(net) + "/" + std::to_string(node);
  if (const auto point = kludgeValue(message.text, origin ? "FMPT " : "TOPT ")) {
    if (*point != "0") text += "." + *point;
  }
  return text;
}

/// Whether text is a whole FTN address: zone:net/node, an optional .point and
/// an optional @domain. Written out by hand, as GCC 12's <regex> does not
/// build warning-free under the sanitizers.
bool isFtnAddress(const std::string& text) {
  std::size_t at = 0;
  const auto digits = [&] {
    const std::size_t start = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0) ++at;
    return at > start;
  };
  const auto next = [&](char wanted) {
    if (at >= text.size() || text[at] != wanted) return false;
    ++at;
    return true;
  };
  if (!(digits() && next(':') && digits() && next('/') && digits())) return false;
  if (next('.') && !digits()) return false;
  if (next('@')) {
    const std::size_t start = at;
    while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) != 0 ||
                                text[at] == '.' || text[at] == '_' || text[at] == '-'))
      ++at;
    if (at == start) return false;
  }
  return at == text.size();
}

/// The origin echomail names itself: the address in parentheses at the end
/// of its last origin line, else the address its MSGID begins with.
std::optional<std::string> echomailOrigin(const std::string& text) {
  std::string origin;
  for (const TextLine& line : textLines(text)) {
    if (line.content.starts_with(" * Origin:")) origin = line.content;
  }
  const std::size_t open = origin.rfind('(');
  if (open != std::string::npos && origin.ends_with(")")) {
    const std::string inside = origin.substr(open + 1, origin.size() - open - 2);
    if (isFtnAddress(inside)) return inside;
  }
  const std::string msgid = kludgeValue(text, "MSGID: ").value_or("");
  const std::string first = msgid.substr(0, msgid.find(' '));
  if (isFtnAddress(first)) return first;
  return std::nullopt;
}

/// The date of a Hudson PostDate ("MM-DD-YY") and PostTime ("HH:MM") as the
/// reader shows it, without the day of the week and the zone:
/// "31 Dec 1999 23:59:00" (two-digit years 80-99 in the 1900s).
std::string shownDate(const std::string& postDate, const std::string& postTime) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const int month = std::stoi(postDate.substr(0, 2));
  const int day = std::stoi(postDate.substr(3, 2));
  const int year = std::stoi(postDate.substr(6, 2));
  return std::to_string(day) + " " + kMonths[month - 1] + " " +
         std::to_string(year >= 80 ? 1900 + year : 2000 + year) + " " + postTime + ":00";
}

std::string withoutWeekdayAndZone(const std::string& date) {
  const std::size_t comma = date.find(", ");
  const std::string rest = comma == std::string::npos ? date : date.substr(comma + 2);
  return rest.substr(0, rest.rfind(' '));
}

/// The name of a "Name <address>" header.
std::string nameOf(const std::string& header) {
  const std::size_t open = header.rfind(" <");
  return open == std::string::npos ? header : header.substr(0, open);
}

/// The number of the article a Hudson message became, 0 when none.
long articleOf(const std::vector<Expected>& moved, std::uint16_t hudsonNumber) {
  for (std::size_t i = 0; i < moved.size(); ++i) {
    if (moved[i].hudsonNumber == hudsonNumber) return static_cast<long>(i + 1);
  }
  return 0;
}

void checkArticle(NntpClient& reader, const MovedBoard& board, const std::vector<Expected>& moved,
                  std::size_t i, bool netmail) {
  const HudsonMessage& message = moved[i].message;
  const long number = static_cast<long>(i + 1);
  SCOPED_TRACE("Hudson message " + std::to_string(moved[i].hudsonNumber) + ", article " +
               std::to_string(number) + " of " + board.group);
  const NewsArticle article = reader.article(number);
  EXPECT_EQ(nameOf(article.header("From")), message.from);
  EXPECT_EQ(article.header("X-Comment-To"), message.to);
  EXPECT_EQ(article.header("Subject"), message.subject);
  EXPECT_EQ(withoutWeekdayAndZone(article.header("Date")),
            shownDate(message.postDate, message.postTime));
  const std::string origin = netmail
                                 ? addressOf(message, true)
                                 : echomailOrigin(message.text).value_or(addressOf(message, true));
  EXPECT_EQ(article.header("X-JAM-From"), message.from + " <" + origin + ">");
  if (netmail) {
    EXPECT_EQ(article.header("X-JAM-To"), message.to + " <" + addressOf(message, false) + ">");
  }
  EXPECT_EQ(article.header("X-JAM-MSGID"), kludgeValue(message.text, "MSGID: ").value_or(""));
  EXPECT_EQ(article.header("X-JAM-REPLYID"), kludgeValue(message.text, "REPLY: ").value_or(""));
  const long original = articleOf(moved, message.prevReply);
  EXPECT_EQ(article.header("References"),
            original == 0 ? "" : "<" + std::to_string(original) + "$" + board.group + "@JamNNTPd>");
  EXPECT_EQ(unflowedLines(article.body), linesAsServed(jamTextOf(message.text)));
}

/// Moves the boards of a base and reads every article of every board back.
void moveAndReadBack(HudsonBaseBuilder builder, const std::vector<MovedBoard>& boards) {
  MoveWorld world;
  world.writeHudson(builder);
  std::vector<std::string> batch;
  std::vector<JamNewsServer::Group> groups;
  for (const MovedBoard& board : boards) {
    for (const std::uint8_t number : board.boards) {
      batch.push_back("ZELCONV " + std::to_string(number) + " C:\\JAM\\" + board.baseName);
    }
    groups.push_back({board.group, world.root.at("JAM/" + board.baseName)});
  }
  world.writeBatch(batch);
  const MoveResult result = world.run();
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;

  JamNewsServer server(groups);
  NntpClient reader(server.port());
  for (const MovedBoard& board : boards) {
    SCOPED_TRACE(board.group);
    std::vector<Expected> moved;
    for (const std::uint8_t number : board.boards) {
      const std::vector<Expected> onBoard = movedMessages(builder, number);
      ASSERT_FALSE(onBoard.empty());
      moved.insert(moved.end(), onBoard.begin(), onBoard.end());
    }
    const GroupSummary summary = reader.group(board.group);
    EXPECT_EQ(summary.count, static_cast<long>(moved.size()));
    EXPECT_EQ(summary.first, 1);
    EXPECT_EQ(summary.last, static_cast<long>(moved.size()));

    const std::vector<OverviewLine> overview = reader.overview(1, summary.last);
    ASSERT_EQ(overview.size(), moved.size());
    for (std::size_t i = 0; i < moved.size(); ++i) {
      EXPECT_EQ(overview[i].number, static_cast<long>(i + 1));
      EXPECT_EQ(overview[i].subject, moved[i].message.subject);
      EXPECT_EQ(nameOf(overview[i].from), moved[i].message.from);
    }
    const bool netmail = (moved.front().message.msgAttr & hudson_msg_attr::kNetmail) != 0;
    for (std::size_t i = 0; i < moved.size(); ++i) checkArticle(reader, board, moved, i, netmail);
  }
}

TEST(IndependentReader, ReadsEveryMessageMovedFromTheVariedBase) {
  if (jamNewsServerProgram().empty()) GTEST_SKIP() << "jamnntpd (Debian package) is not installed";
  using namespace varied_boards;
  moveAndReadBack(variedHudsonBase(), {{{kNetmail}, "NETMAIL", "NETMAIL"},
                                       {{kEchomail}, "FIDO.SYSOP", "FIDOSYS"},
                                       {{kHiddenSeenBy}, "R34.GENERAL", "R34GEN"},
                                       {{kLocal}, "LOCAL.CHAT", "LOCALCHA"}});
}

// The second line's messages follow the first's, numbered on, their reply
// links within their own board.
TEST(IndependentReader, ReadsABaseWithABoardAppendedToIt) {
  if (jamNewsServerProgram().empty()) GTEST_SKIP() << "jamnntpd (Debian package) is not installed";
  using namespace varied_boards;
  moveAndReadBack(variedHudsonBase(), {{{kEchomail, kHiddenSeenBy}, "ECHOES", "ECHOES"}});
}

TEST(IndependentReader, ReadsEveryMessageMovedFromTheStandardBase) {
  if (jamNewsServerProgram().empty()) GTEST_SKIP() << "jamnntpd (Debian package) is not installed";
  moveAndReadBack(standardHudsonBase(),
                  {{{1}, "NETMAIL", "NETMAIL"}, {{10}, "FIDO.SYSOP", "FIDOSYS"}});
}

// A reply whose MSGID, like its original's, ended in blanks: the reader
// threads it under the original and shows each MSGID without the blanks,
// the reply's REPLYID byte for byte as the original's MSGID (which is also
// what jamnntpd itself copies into the REPLYID of a reply posted to it).
TEST(IndependentReader, ThreadsAReplyWhoseMsgidEndedInBlanks) {
  if (jamNewsServerProgram().empty()) GTEST_SKIP() << "jamnntpd (Debian package) is not installed";
  HudsonBaseBuilder builder;
  EchomailParts originalText;
  originalText.msgid = "2:5020/300 00000003 \t ";
  HudsonMessage original;
  original.board = 3;
  original.subject = "Blanks";
  original.text = echomailText(originalText);
  const std::uint16_t first = builder.add(original);
  EchomailParts replyText;
  replyText.msgid = "2:301/712 00000004  ";
  replyText.reply = "2:5020/300 00000003";
  HudsonMessage reply = original;
  reply.subject = "Re: Blanks";
  reply.text = echomailText(replyText);
  builder.linkReply(first, builder.add(reply));
  moveAndReadBack(builder, {{{3}, "BLANKS", "BLANKS"}});
}

/// The converter lines of a batch file: each board with its JAM base path.
std::vector<std::pair<unsigned, std::string>> converterLines(const std::string& batch) {
  std::vector<std::pair<unsigned, std::string>> lines;
  std::istringstream in(batch);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string command, path;
    unsigned board = 0;
    if (words >> command >> board >> path && command == "ZELCONV") lines.push_back({board, path});
  }
  return lines;
}

/// The host path of a JAM base path on drive C:, which the directory plays.
std::string hostPathOf(const TempDir& drive, std::string dosPath) {
  EXPECT_EQ(dosPath.rfind("C:\\", 0), 0u) << dosPath;
  std::replace(dosPath.begin(), dosPath.end(), '\\', '/');
  return drive.at(dosPath.substr(3));
}

/// tolvex-move run on the sample's batch file; its standard output.
std::string moveSampleBatch(const TempDir& drive, std::vector<std::string> arguments = {}) {
  PtyOptions options;
  options.program = builtProgram("tolvex-move");
  options.arguments = std::move(arguments);
  options.workingDirectory = drive.at("GECHO");
  options.environment = {"TOLVEX_DRIVE_C=" + drive.path()};
  PtyHarness terminal(options);
  EXPECT_EQ(runOnTerminal(terminal).exitCode, 0)
      << terminal.standardOutput() << terminal.standardError();
  return terminal.standardOutput();
}

/// The messages of a board a move takes, in Hudson number order, with
/// their texts.
std::vector<std::pair<HudsonHeader, std::string>> movableMessages(HudsonBase& base,
                                                                  unsigned board) {
  std::vector<HudsonMessageEntry> entries;
  std::string error;
  EXPECT_TRUE(base.boardMessages(board, entries, error)) << error;
  std::vector<std::pair<HudsonHeader, std::string>> messages;
  for (const HudsonMessageEntry& entry : entries) {
    if (!entry.movable()) continue;
    std::string text;
    EXPECT_TRUE(base.readText(entry.header, text, error)) << error;
    messages.push_back({entry.header, text});
  }
  return messages;
}

std::string hostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string lowerAToZ(std::string name) {
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

/// The last-read records a board's users should have in its JAM base: for
/// each live, named user (the first of a name), the position of the last
/// moved message at or below their pointer, counted from 1.
std::vector<JamLastReadRecord> expectedLastReads(
    const std::vector<BbsUser>& users, const std::vector<std::uint16_t>& pointers,
    const std::vector<std::pair<HudsonHeader, std::string>>& moved) {
  std::vector<JamLastReadRecord> records;
  std::vector<std::string> seen;
  for (std::size_t i = 0; i < users.size(); ++i) {
    const BbsUser& user = users[i];
    if (user.deleted || user.name.empty()) continue;
    const std::string key = lowerAToZ(user.name);
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(key);
    const std::uint16_t pointer = i < pointers.size() ? pointers[i] : 0;
    std::uint32_t number = 0;
    for (std::size_t m = 0; m < moved.size(); ++m) {
      if (moved[m].first.msgNum <= pointer) number = static_cast<std::uint32_t>(m + 1);
    }
    if (pointer == 0 || number == 0) continue;
    records.push_back({jamCrc(user.name), jamCrc(user.name), number, number});
  }
  return records;
}

// The whole migration of the sample: every tagged area's messages end up in
// its JAM base, readable by the independent reader, each user's last-read
// record points at the message they last read in Hudson, --verify finds
// every line verified, and the Hudson base is byte for byte as it was.
TEST(IndependentReader, ReadsEveryMessageOfTheSampleAfterTolvexAndTolvexMove) {
  if (jamNewsServerProgram().empty()) GTEST_SKIP() << "jamnntpd (Debian package) is not installed";
  TempDir drive;
  writeSampleSetup(drive);
  const TreeSnapshot hudsonBefore = snapshotTree(drive.at("FIDO/HUDSON"));

  const auto lines = converterLines(convertEverySampleArea(drive));
  ASSERT_GE(lines.size(), 15u);
  moveSampleBatch(drive);
  EXPECT_TRUE(snapshotTree(drive.at("FIDO/HUDSON")) == hudsonBefore);
  // Every line verifies, and the check writes nothing.
  const TreeSnapshot moved = snapshotTree(drive.path());
  const std::string verified = moveSampleBatch(drive, {"--verify"});
  EXPECT_NE(verified.find("Verified: " + std::to_string(lines.size()) + " of " +
                          std::to_string(lines.size()) + " lines"),
            std::string::npos)
      << verified;
  EXPECT_TRUE(snapshotTree(drive.path()) == moved);

  PosixFileSystem host;
  std::string error;
  const auto base = HudsonBase::open(host, HostEncoding(true), drive.at("FIDO/HUDSON"), error);
  ASSERT_NE(base, nullptr) << error;
  std::vector<JamNewsServer::Group> groups;
  for (const auto& [board, path] : lines) {
    groups.push_back({"BOARD" + std::to_string(board), hostPathOf(drive, path)});
  }
  const std::string userFile = hostFile(drive.at("FIDO/HUDSON/USERS.BBS"));
  const std::vector<BbsUser> users = decodeUsers(bytesOf(userFile), UserFileLayout::records1016);
  const std::string lastRead = hostFile(drive.at("FIDO/HUDSON/LASTREAD.BBS"));
  ASSERT_EQ(users.size(), 7u);
  std::size_t carried = 0;
  for (const auto& [board, path] : lines) {
    const std::vector<JamLastReadRecord> expected = expectedLastReads(
        users, boardPointers(bytesOf(lastRead), board), movableMessages(*base, board));
    EXPECT_EQ(decodeLastReadRecords(bytesOf(hostFile(hostPathOf(drive, path) + ".JLR"))), expected)
        << "board " << board << " into " << path;
    carried += expected.size();
  }
  EXPECT_GE(carried, 40u);
  JamNewsServer server(groups);
  NntpClient reader(server.port());
  std::size_t articles = 0;
  for (const auto& [board, path] : lines) {
    SCOPED_TRACE("board " + std::to_string(board) + " into " + path);
    const auto messages = movableMessages(*base, board);
    const GroupSummary summary = reader.group("BOARD" + std::to_string(board));
    ASSERT_EQ(summary.count, static_cast<long>(messages.size()));
    for (std::size_t i = 0; i < messages.size(); ++i) {
      const auto& [header, text] = messages[i];
      SCOPED_TRACE("Hudson message " + std::to_string(header.msgNum));
      const NewsArticle article = reader.article(static_cast<long>(i + 1));
      EXPECT_EQ(nameOf(article.header("From")), header.whoFrom);
      EXPECT_EQ(article.header("X-Comment-To"), header.whoTo);
      EXPECT_EQ(article.header("Subject"), header.subject);
      EXPECT_EQ(withoutWeekdayAndZone(article.header("Date")),
                shownDate(header.postDate, header.postTime));
      EXPECT_EQ(unflowedLines(article.body), linesAsServed(jamTextOf(text)));
      ++articles;
    }
  }
  EXPECT_GE(articles, 200u);
}

}  // namespace
}  // namespace tolvex::test
