// The sample's Hudson messages, made from small tables of people, subjects
// and lines with a fixed sequence of dice, so every run writes the same base.
//
// Messages are drafted board by board, each with the minute it arrived
// (between October 1999 and March 2000, so the two-digit years cross the
// century), then sorted by that minute and numbered as the mail processor
// numbered them while tossing.
#include "sample_messages.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "formats/hudson/hudson_layout.h"

namespace tolvex {

namespace {

// Entries are filled in by position, so the order of the fields is the order of the columns in
// kPeople. The pointers refer to string literals, which outlive every draft.
struct Person {
  const char* name;
  std::uint8_t zone;
  std::uint16_t net;
  std::uint16_t node;
  std::uint16_t point;
  const char* initials;
  const char* editor;
  const char* system;
};

// Names and texts are code page 437: 0x81 u-umlaut, 0x82 e-acute, 0x87
// c-cedilla, 0x94 o-umlaut, 0xA4 n-tilde, 0xE1 sharp s.
constexpr Person kPeople[] = {
    {"Ruth Imbach", 2, 301, 712, 0, "RI", "GEcho 1.20", "Pointless Point BBS, Bern"},
    {"J\x81rg M\x81ller", 2, 301, 1, 0, "JM", "Kraken 1.4", "Aare Valley Hub"},
    {"Fran\x87ois Gu\x82rin", 2, 302, 5, 0, "FG", "Ledger 3.02",
     "Le Vieux Modem, Gen\x8a"
     "ve"},
    {"Bj\x94rn Str\x94m", 2, 301, 104, 0, "BS", "Kraken 1.4", "Nordlicht Mailbox"},
    {"Carmen Ortu\xa4o", 2, 341, 17, 0, "CO", "QuickPen 2.1", "La Taberna BBS, Madrid"},
    {"Josep Vidal", 2, 343, 120, 0, "JV", "Ledger 3.02", "Barna Online"},
    {"Ana Bel\x82n Ruiz", 2, 341, 30, 0, "AR", "QuickPen 2.1", "Sierra Norte BBS"},
    {"Hans Egli", 2, 301, 712, 3, "HE", "GEcho 1.20", "Pointless Point BBS, Bern"},
    {"Peter Kaufmann", 2, 301, 105, 0, "PK", "Kraken 1.4", "Bahnhof Box"},
    {"Joe Brandt", 1, 234, 5, 0, "JB", "Ledger 3.02", "Lakeside Data, Ohio"},
    {"Marta Sol\x82", 2, 343, 4, 0, "MS", "QuickPen 2.1", "Costa Brava Line"},
    {"Urs Tanner", 2, 301, 106, 0, "UT", "Kraken 1.4", "Gurten Online"},
};
// An index into kPeople, as is kPoint: moving people in the table means changing both.
// draftNetmail and draftFileAttach also count on entry 1 being a system other than this one.
constexpr std::size_t kSysop = 0;
constexpr std::size_t kPoint = 7;

// Subjects are drawn by a remainder of the table's length, so adding or removing one changes which
// subject the same dice pick. A literal is split where a letter after a hex escape would be read
// as another digit: "\xe1" followed by "e" would become \xe1e, too large for a char.
constexpr const char* kSubjects[] = {
    "New nodelist segment",
    "Mailer drops the line after EMSI",
    "Y2K and the two-digit years",
    "Which modem for a second line?",
    "Echo rules, once more",
    "Looking for an old door game",
    "Crash mail to zone 1",
    "Disk full on the hub last night",
    "Meeting in Z\x81rich",
    "Moderator wanted",
    "ISDN or analogue?",
    "Packers: ARJ against ZIP",
    "The BBS ad in the newspaper",
    "Uplink changes its schedule",
    "Se\xa4ores, una pregunta",
    "Frohe Festtage und Gr\x81\xe1"
    "e",
    "Test, please ignore",
    "Routing through 2:301/1",
    "Area list update",
    "Point software for DOS",
};

constexpr const char* kLines[] = {
    "I have put the new segment on the hub, please poll for it tonight.",
    "The mailer hangs up right after the EMSI handshake; any ideas?",
    "My tosser still writes two-digit years, I hope it survives January.",
    "A second line would help, the first one is busy every evening.",
    "Please keep quotes short and stay on topic, the links pay for this.",
    "Does anybody still have the old trading door? The archive is gone.",
    "I sent it crash, so it should be there before the next poll.",
    "The hub ran out of disk space at three in the morning.",
    "We meet on Saturday at two, near the station, as last year.",
    "The moderator has left; who wants to take the echo over?",
    "ISDN costs twice as much here, but the calls are over in seconds.",
    "ARJ packs the nodelist a little smaller, ZIP unpacks faster.",
    "The ad brought three new callers, one of them a sysop to be.",
    "From next week the uplink polls at 02:30 instead of 04:00.",
    "\xa8"
    "Alguien sabe c\xa2mo configurar el mailer con dos l\xa1neas?",
    "Frohe Festtage und viele Gr\x81\xe1"
    "e aus Bern!",
    "Just a test after the new setup, sorry for the noise.",
    "Everything for net 302 goes through 2:301/1 until further notice.",
    "The area list is on the hub as ELIST.ZIP, updated weekly.",
    "For DOS points I still use the same editor as ten years ago.",
    "Thanks, that solved it.",
    "Same here, since the last update of the mailer.",
    "I will ask the coordinator and come back to you.",
    "Bonne id\x82"
    "e, je suis d'accord.",
    "Let us move this to netmail, it is getting off topic.",
};

// The first minute of the sample's time: 1 October 1999, 00:00.
constexpr std::chrono::sys_days kFirstDay =
    std::chrono::year{1999} / std::chrono::October / std::chrono::day{1};
constexpr long kMinutesPerDay = 24 * 60;
// Days count from 0, so the last one is day 181, 30 March 2000 (February 2000 has 29 days), and
// the last minute is 182 * 1440 - 1 = 262079.
constexpr long kSampleDays = 182;

/// A fixed sequence of dice (a linear congruential generator), the same on
/// every host.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : state_(seed) {}
  // Gives a value from 0 to count - 1; count must not be 0. The state wraps at 32 bits, and its
  // lowest eight bits are dropped because the low bits of such a generator repeat after very few
  // steps. Each call moves the sequence on, so an added or removed draw changes all that follow
  // from the same Dice.
  std::size_t below(std::size_t count) {
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<std::size_t>((state_ >> 8) % count);
  }
  bool oneIn(std::size_t count) { return below(count) == 0; }

 private:
  std::uint32_t state_;
};

// One message before it is numbered. The parent is an index into drafts_, not a Hudson number,
// since numbers exist only after toss() has sorted the drafts by minute.
struct Draft {
  long minute = 0;
  HudsonMessage message;
  std::string msgid;
  std::optional<std::size_t> parent;  // a draft this one replies to
  std::uint16_t number = 0;           // the Hudson number, once tossed
};

std::string netNode(const Person& person) {
  return std::to_string(person.net) + "/" + std::to_string(person.node);
}

// Leaves the point out, as INTL and Via want it: the point of 2:301/712.3 travels in FMPT or TOPT
// instead.
std::string zoneNetNode(const Person& person) {
  return std::to_string(person.zone) + ":" + netNode(person);
}

std::string address(const Person& person) {
  std::string text = zoneNetNode(person);
  if (person.point != 0) text += "." + std::to_string(person.point);
  return text;
}

// The remainder keeps the text to two digits and the buffer sufficient: 1999 gives "99" and 2000
// gives "00".
std::string twoDigits(unsigned value) {
  char text[3];
  std::snprintf(text, sizeof text, "%02u", value % 100);
  return text;
}

/// A minute of the sample's time as its day, hour and minute of the hour.
struct Moment {
  std::chrono::year_month_day date;
  unsigned hour;
  unsigned minute;
};

// Expects a minute of 0 or more. Minute 58992, for example, is day 40 (58992 / 1440) with 1392
// minutes left over, which is 10 November 1999, 23:12.
Moment momentOf(long minute) {
  const long inDay = minute % kMinutesPerDay;
  return {std::chrono::year_month_day{kFirstDay + std::chrono::days{minute / kMinutesPerDay}},
          static_cast<unsigned>(inDay / 60), static_cast<unsigned>(inDay % 60)};
}

// Writes the date as month-day-year, so minute 58992 becomes "11-10-99" and "23:12". It has to be
// called again whenever a draft's minute changes, as draftCopies does.
void setDate(HudsonMessage& message, long minute) {
  const Moment moment = momentOf(minute);
  message.postDate = twoDigits(unsigned(moment.date.month())) + "-" +
                     twoDigits(unsigned(moment.date.day())) + "-" +
                     twoDigits(static_cast<unsigned>(int(moment.date.year())));
  message.postTime = twoDigits(moment.hour) + ":" + twoDigits(moment.minute);
}

// The eight hex digits of a MSGID. The count is the number of drafts so far, which keeps two
// messages of the same minute apart: minute 1 with count 3 adds 63 and gives "380d003f".
std::string serial(long minute, std::size_t count) {
  char text[9];
  std::snprintf(text, sizeof text, "%08lx", 0x380d0000L + minute * 60 + static_cast<long>(count));
  return text;
}

std::string lines(Dice& dice, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += kLines[dice.below(std::size(kLines))];
    text += '\r';
  }
  return text;
}

/// The first line of a text worth quoting: no kludge, greeting or quote.
std::string quotableLine(const std::string& text) {
  // Walks the text from one carriage return to the next. From "Hello Ruth,", an empty line, " RI>
  // Thanks" and "Same here" it returns "Same here", so a reply never quotes a quote. Where no line
  // qualifies the result is empty.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\r', at);
    // On a last line without a carriage return, end is npos and the length is huge; substr then
    // stops at the end of the text.
    const std::string line = text.substr(at, end - at);
    const bool worth = !line.empty() && line[0] != '\x01' && line.rfind("Hello", 0) != 0 &&
                       line.find('>') == std::string::npos;
    if (worth) return line;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return "";
}

// A name without a space is returned whole, since find then gives npos.
std::string firstName(const char* name) {
  const std::string whole = name;
  return whole.substr(0, whole.find(' '));
}

// Keeps a single "Re: " however deep the thread goes, as the subject of a reply to a reply already
// has one.
std::string replySubject(const std::string& subject) {
  return subject.rfind("Re: ", 0) == 0 ? subject : "Re: " + subject;
}

// Drafts all boards into drafts_, then sorts, numbers and links them in toss(). The list only
// grows while drafting, so an index into it stays valid, whereas a reference does not survive the
// next push_back. An object serves for one call of files(), because nothing empties the drafts
// afterwards.
class SampleWriter {
 public:
  explicit SampleWriter(const std::vector<SampleBoard>& boards) : boards_(boards) {}

  HudsonFiles files() {
    for (const SampleBoard& board : boards_) draftBoard(board);
    return toss();
  }

 private:
  void draftBoard(const SampleBoard& board) {
    // Each board has dice of its own, seeded from its number (board 10 gets 79207), so a change in
    // how one board draws leaves the draws of the others alone.
    Dice dice(board.board * 7919u + 17u);
    switch (board.kind) {
      case SampleBoardKind::netmail:
        draftNetmail(board, dice);
        break;
      case SampleBoardKind::newsletter:
        draftNewsletter(board, dice);
        break;
      case SampleBoardKind::echomail:
        draftThreads(board, dice, 14 + dice.below(10), true);
        break;
      case SampleBoardKind::local:
        draftThreads(board, dice, 8, false);
        break;
      case SampleBoardKind::badMail:
        draftBadMail(board, dice);
        break;
      case SampleBoardKind::dupes:
      case SampleBoardKind::personal:
        // Copies can be taken only when the other boards are complete, wherever this board stands
        // in the list; toss() sees to them through draftCopies.
        copies_.push_back(board);  // copies of echomail, drafted last
        break;
    }
  }

  // A message's header from one person to another, its addresses those of
  // the sender's and the destination's systems.
  static HudsonMessage header(const SampleBoard& board, const Person& from, const Person& to,
                              const Person& destination, long minute) {
    HudsonMessage message;
    message.board = static_cast<std::uint8_t>(board.board);
    message.from = from.name;
    message.to = to.name;
    message.origZone = from.zone;
    message.origNet = from.net;
    message.origNode = from.node;
    message.destZone = destination.zone;
    message.destNet = destination.net;
    message.destNode = destination.node;
    setDate(message, minute);
    return message;
  }

  // Echomail arrives at this system, whoever it is written to.
  static HudsonMessage echomailHeader(const SampleBoard& board, const Person& from,
                                      const Person& to, long minute) {
    // The addressee may be kEveryone, whose address is all zeros, so the destination is always
    // given as the sysop's system.
    return header(board, from, to, kPeople[kSysop], minute);
  }

  // Threads of one to five messages: a subject, then replies that quote.
  void draftThreads(const SampleBoard& board, Dice& dice, std::size_t count, bool echomail) {
    // One area, picked by its tag, has its SEEN-BY lines marked hidden; renaming the area in the
    // list of areas would lose this case.
    const bool hiddenSeenBy = board.tag == "R34.SYSOP";
    std::size_t threadStart = drafts_.size();
    for (std::size_t i = 0; i < count; ++i) {
      // The first message always starts a thread, without a draw. Later ones do so one time in
      // three; otherwise the current thread already holds at least one draft to reply to, so the
      // draw for the parent below never gets a count of 0.
      const bool startsThread = i == 0 || dice.oneIn(3);
      if (startsThread) threadStart = drafts_.size();
      const std::size_t fromIndex = dice.below(std::size(kPeople));
      const Person& from = kPeople[fromIndex];
      std::optional<std::size_t> parent;
      long minute = static_cast<long>(dice.below(kSampleDays * kMinutesPerDay));
      const Person* to = &kPeople[0];
      std::string subject = kSubjects[dice.below(std::size(kSubjects))];
      std::string quote;
      if (!startsThread) {
        // The parent may be any earlier message of the thread, not just its first, so threads
        // branch.
        parent = threadStart + dice.below(drafts_.size() - threadStart);
        const Draft& original = drafts_[*parent];
        // A reply comes 30 minutes to just under three days and 30 minutes after its parent, which
        // replaces the minute drawn above.
        minute = original.minute + 30 + static_cast<long>(dice.below(3 * kMinutesPerDay));
        subject = replySubject(original.message.subject);
        // The reply goes to the writer of the parent, found again by name because a draft keeps no
        // index into kPeople.
        for (const Person& person : kPeople) {
          if (original.message.from == person.name) to = &person;
        }
        quote =
            std::string(" ") + to->initials + "> " + quotableLine(original.message.text) + "\r\r";
      } else {
        // Three threads in four are written to everybody, which a null pointer stands for until
        // the header is made.
        to = dice.oneIn(4) ? &kPeople[dice.below(std::size(kPeople))] : nullptr;
      }
      // A reply to a late message could fall past the sample's end. It is held at the last minute,
      // perhaps the same as its parent's; the stable sort in toss() still puts the parent first.
      minute = std::min(minute, kSampleDays * kMinutesPerDay - 1);
      // The text has one to four lines, or one time in six up to twelve.
      const std::string body =
          (to != nullptr ? "Hello " + firstName(to->name) + ",\r\r" : "Hello all,\r\r") + quote +
          lines(dice, 1 + dice.below(dice.oneIn(6) ? 12 : 4)) + "\r" + firstName(from.name) + "\r";

      Draft draft;
      draft.minute = minute;
      draft.parent = parent;
      draft.msgid = address(from) + " " + serial(minute, drafts_.size());
      draft.message = echomailHeader(board, from, to != nullptr ? *to : kEveryone, minute);
      draft.message.subject = subject;
      EchomailParts parts;
      parts.msgid = draft.msgid;
      if (parent) parts.reply = drafts_[*parent].msgid;
      parts.pid = from.editor;
      // Emptied first, so that the message carries just the kludges drawn here, whatever
      // EchomailParts starts with. SEEN-BY and PATH are emptied below for the same reason when the
      // area is local, as such mail has travelled nowhere.
      parts.kludges.clear();
      if (!dice.oneIn(3)) parts.kludges.push_back("CHRS: CP437 2");
      if (from.zone == 2 && dice.oneIn(2)) parts.kludges.push_back("TZUTC: 0100");
      parts.body = body;
      parts.tearLine = std::string("--- ") + from.editor;
      parts.origin = std::string(" * Origin: ") + from.system + " (" + address(from) + ")";
      if (echomail) {
        parts.seenBy = {"301/1 104 105 106 712 302/5", "341/17 30 343/4 120"};
        parts.hiddenSeenBy = hiddenSeenBy;
        parts.path = {netNode(from) + " 301/1"};
      } else {
        parts.seenBy.clear();
        parts.path.clear();
      }
      draft.message.text = echomailText(parts);
      draft.message.msgAttr =
          fromIndex == kSysop || fromIndex == kPoint ? hudson_msg_attr::kLocal : std::uint8_t{0};
      // Comparing addresses works because a non-null pointer here always points into kPeople. It
      // also keeps messages to everybody from being marked as received by the sysop.
      if (to == &kPeople[kSysop] && dice.oneIn(2)) {
        draft.message.msgAttr |= hudson_msg_attr::kReceived;
      }
      // The limit is minute 257760, the start of 28 March 2000.
      if (fromIndex == kSysop && minute > (kSampleDays - 3) * kMinutesPerDay) {
        draft.message.msgAttr |= hudson_msg_attr::kUnmovedEchomail;  // not yet sent out
      }
      draft.message.timesRead = static_cast<std::uint16_t>(dice.below(4));
      markSomeDeleted(draft.message, dice);
      // The draft is moved away here, so its flags and text must be complete by now.
      drafts_.push_back(std::move(draft));
    }
  }

  void draftNetmail(const SampleBoard& board, Dice& dice) {
    constexpr std::size_t kConversations = 8;
    for (std::size_t i = 0; i < kConversations; ++i) {
      // Draws from 1 on to leave out the sysop, and the next line turns the point into entry 1, so
      // the other side is never a user of this system.
      const std::size_t otherIndex = 1 + dice.below(std::size(kPeople) - 1);
      const Person& other = kPeople[otherIndex == kPoint ? 1 : otherIndex];
      const Person& local = dice.oneIn(4) ? kPeople[kPoint] : kPeople[kSysop];
      // Five days are left free at the end. A conversation has at most two gaps of up to 2999
      // minutes each, 5998 in all against 7200, so no turn needs to be held back to the last
      // minute.
      long minute = static_cast<long>(dice.below((kSampleDays - 5) * kMinutesPerDay));
      const std::string subject = kSubjects[dice.below(std::size(kSubjects))];
      const bool weWrite = dice.oneIn(2);
      std::optional<std::size_t> previous;
      // The limit is drawn anew at each check. Turns 0 and 1 pass with either value and turn 3
      // with neither, so a conversation has two or three messages, the third one half the time.
      for (std::size_t turn = 0; turn < 2 + dice.below(2); ++turn) {
        // The sides alternate: if this system writes first, the even turns are outgoing, otherwise
        // the odd ones.
        const bool outgoing = (turn % 2 == 0) == weWrite;
        const Person& from = outgoing ? local : other;
        const Person& to = outgoing ? other : local;
        Draft draft;
        draft.minute = minute;
        draft.parent = previous;
        draft.msgid = address(from) + " " + serial(minute, drafts_.size());
        draft.message = header(board, from, to, to, minute);
        HudsonMessage& message = draft.message;
        message.subject = turn == 0 ? subject : replySubject(subject);
        NetmailParts parts;
        parts.intl = zoneNetNode(to) + " " + zoneNetNode(from);
        parts.fmpt = from.point;
        parts.topt = to.point;
        parts.msgid = draft.msgid;
        parts.reply = previous ? drafts_[*previous].msgid : "";
        parts.pid = from.editor;
        parts.body = "Hi " + firstName(to.name) + ",\r\r" + lines(dice, 2 + dice.below(5)) +
                     "\rRegards,\r" + firstName(from.name) + "\r";
        parts.tearLine = std::string("--- ") + from.editor;
        parts.via.clear();
        // Only mail that came in has passed other systems: it gets the sender's Via line and, five
        // minutes later, the hub's.
        if (!outgoing) {
          parts.via = {zoneNetNode(other) + " @" + viaStamp(minute) + " Kraken 1.4",
                       "2:301/1 @" + viaStamp(minute + 5) + " GEcho 1.20"};
        }
        message.text = netmailText(parts);
        message.msgAttr = hudson_msg_attr::kNetmail | hudson_msg_attr::kPrivate;
        if (outgoing) {
          message.msgAttr |= hudson_msg_attr::kLocal;
          // Outgoing mail after minute 250560, the start of 23 March 2000, still waits to be sent;
          // older mail is marked sent. A message never has both marks.
          const bool recent = minute > (kSampleDays - 8) * kMinutesPerDay;
          if (recent) {
            message.msgAttr |= hudson_msg_attr::kUnmovedNetmail;
          } else {
            message.netAttr |= hudson_net_attr::kSent;
          }
          if (dice.oneIn(3)) message.netAttr |= hudson_net_attr::kKillSent;
          if (dice.oneIn(4)) message.netAttr |= hudson_net_attr::kCrash;
        } else if (dice.oneIn(2) || !previous) {
          // An incoming message that opens a conversation is always marked received, a later one
          // half the time. The die is thrown in both cases, since it stands first in the
          // condition.
          message.msgAttr |= hudson_msg_attr::kReceived;
        }
        // Taken before the push, the size is the index this draft is about to get; the next turn
        // uses it as its parent.
        previous = drafts_.size();
        drafts_.push_back(std::move(draft));
        minute += 120 + static_cast<long>(dice.below(2 * kMinutesPerDay));
      }
    }
    draftFileAttach(board);
  }

  // A file sent as an attachment: its path is the subject, the text empty.
  void draftFileAttach(const SampleBoard& board) {
    const Person& from = kPeople[kSysop];
    const Person& to = kPeople[1];
    Draft draft;
    // Day 40 at 23:12, which is 10 November 1999. The minute is fixed and no dice are used, so
    // this message is the same whatever the conversations drew.
    draft.minute = 40 * kMinutesPerDay + 23 * 60 + 12;
    draft.msgid = "";
    draft.message = header(board, from, to, to, draft.minute);
    HudsonMessage& message = draft.message;
    message.subject = "C:\\FILES\\NODEDIFF.A12";
    message.msgAttr = hudson_msg_attr::kNetmail | hudson_msg_attr::kLocal;
    message.netAttr = hudson_net_attr::kFileAttach | hudson_net_attr::kSent;
    drafts_.push_back(std::move(draft));
  }

  // The year has four digits here, unlike in the header, and the seconds are always 00: minute
  // 58992 gives "19991110.231200".
  static std::string viaStamp(long minute) {
    const Moment moment = momentOf(minute);
    return std::to_string(int(moment.date.year())) + twoDigits(unsigned(moment.date.month())) +
           twoDigits(unsigned(moment.date.day())) + "." + twoDigits(moment.hour) +
           twoDigits(moment.minute) + "00";
  }

  // Weekly issues, each a long text of many blocks.
  void draftNewsletter(const SampleBoard& board, Dice& dice) {
    // Has the hub's address but stands outside kPeople, so that the dice never make the editor a
    // writer or addressee in another board.
    const Person editor{"FidoNews Editor", 2, 301, 1, 0, "FE", "Kraken 1.4", "Aare Valley Hub"};
    constexpr std::size_t kIssues = 5;
    for (std::size_t issue = 0; issue < kIssues; ++issue) {
      // Issues appear at 06:00 every seventh day from 1 October 1999, so the five of them, numbers
      // 40 to 44, end on 29 October.
      const long minute = static_cast<long>(issue * 7 * kMinutesPerDay + 6 * 60);
      std::string body = "                    F I D O N E W S   Volume 16, Number " +
                         std::to_string(40 + issue) + "\r" + std::string(72, '\xc4') + "\r\r";
      const std::size_t sections = 6 + dice.below(6);
      for (std::size_t section = 0; section < sections; ++section) {
        body += std::string(kSubjects[dice.below(std::size(kSubjects))]) + "\r" +
                std::string(20, '\xcd') + "\r" + lines(dice, 6 + dice.below(10)) + "\r";
      }
      Draft draft;
      draft.minute = minute;
      draft.msgid = address(editor) + " " + serial(minute, drafts_.size());
      draft.message = echomailHeader(board, editor, kEveryone, minute);
      draft.message.subject = "FidoNews " + std::to_string(16) + ":" + std::to_string(40 + issue);
      EchomailParts parts;
      parts.msgid = draft.msgid;
      parts.pid = editor.editor;
      parts.kludges = {"CHRS: CP437 2"};
      parts.body = body;
      parts.tearLine = "--- Kraken 1.4";
      parts.origin = " * Origin: FidoNews, the weekly of Fidonet (2:301/1)";
      parts.seenBy = {"301/1 712"};
      parts.path = {"301/1"};
      draft.message.text = echomailText(parts);
      drafts_.push_back(std::move(draft));
    }
  }

  // Echomail of areas the system does not carry, kept as it came.
  void draftBadMail(const SampleBoard& board, Dice& dice) {
    constexpr const char* kUnknownAreas[] = {"R34.HUMOR", "SWISS.GENERAL", "Z1.TEST"};
    // Four messages share three area names, so the fourth uses the first name again.
    for (std::size_t i = 0; i < 4; ++i) {
      const Person& from = kPeople[1 + dice.below(std::size(kPeople) - 1)];
      const long minute = static_cast<long>(dice.below(kSampleDays * kMinutesPerDay));
      Draft draft;
      draft.minute = minute;
      draft.msgid = address(from) + " " + serial(minute, drafts_.size());
      draft.message = echomailHeader(board, from, kEveryone, minute);
      draft.message.subject = kSubjects[dice.below(std::size(kSubjects))];
      EchomailParts parts;
      parts.msgid = draft.msgid;
      parts.pid = from.editor;
      // The AREA line at the top of the body is what still tells which echo the message was meant
      // for, as the board itself does not.
      parts.body = std::string("AREA:") + kUnknownAreas[i % std::size(kUnknownAreas)] + "\r" +
                   lines(dice, 2 + dice.below(3));
      parts.tearLine = std::string("--- ") + from.editor;
      parts.origin = std::string(" * Origin: ") + from.system + " (" + address(from) + ")";
      parts.seenBy = {netNode(from) + " 301/1"};
      parts.path = {netNode(from)};
      draft.message.text = echomailText(parts);
      drafts_.push_back(std::move(draft));
    }
  }

  // Duplicates of echomail tossed again, and copies of mail to the sysop.
  void draftCopies() {
    // Fixed before copying starts, so that copies added to the end are not copied in turn.
    const std::size_t echomailDrafts = drafts_.size();
    for (const SampleBoard& board : copies_) {
      std::size_t taken = 0;
      for (std::size_t i = 0; i < echomailDrafts && taken < 6; ++i) {
        const HudsonMessage& original = drafts_[i].message;
        // Personal mail is chosen by the sysop's name. Dupes are simply drafts 5, 42, 79 and so
        // on, up to six; netmail is passed over in both cases.
        const bool wanted = board.kind == SampleBoardKind::personal
                                ? original.to == kPeople[kSysop].name
                                : i % 37 == 5;
        if (!wanted || (original.msgAttr & hudson_msg_attr::kNetmail) != 0) continue;
        // A full copy, made before the push_back that may move the drafts and leave the reference
        // to the original dangling. The text is kept as it is, so a dupe has the same MSGID as its
        // original.
        Draft copy = drafts_[i];
        // Without this the copy would be linked as another reply to the original's parent, in a
        // different board.
        copy.parent.reset();
        copy.message.board = static_cast<std::uint8_t>(board.board);
        // The original may have been drawn as deleted; its copy is to be a live message, so both
        // marks of deletion are taken off.
        copy.message.msgAttr &= static_cast<std::uint8_t>(~hudson_msg_attr::kDeleted);
        copy.message.deletedInIndex = false;
        // A dupe arrives three days after its original, a personal copy one minute after. The date
        // in the header has to follow, hence the setDate below.
        copy.minute += board.kind == SampleBoardKind::dupes ? 3 * kMinutesPerDay : 1;
        copy.minute = std::min(copy.minute, kSampleDays * kMinutesPerDay - 1);
        setDate(copy.message, copy.minute);
        drafts_.push_back(std::move(copy));
        ++taken;
      }
    }
  }

  void markSomeDeleted(HudsonMessage& message, Dice& dice) {
    if (!dice.oneIn(25)) return;
    // Deletion comes in two forms: of every four deleted messages, counted over all boards, three
    // get the attribute bit and the fourth is marked in the index alone.
    if (++deletedCount_ % 4 == 0) {
      message.deletedInIndex = true;
    } else {
      message.msgAttr |= hudson_msg_attr::kDeleted;
    }
  }

  HudsonFiles toss() {
    draftCopies();
    // Indexes are sorted instead of the drafts, because each parent is a position in drafts_ that
    // moving the drafts would make wrong.
    std::vector<std::size_t> order(drafts_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
      return drafts_[a].minute < drafts_[b].minute;
    });
    HudsonBaseBuilder builder;
    for (const std::size_t i : order) drafts_[i].number = builder.add(drafts_[i].message);
    // Linking needs the numbers of both messages, so it waits for a second pass, when all of them
    // have been added.
    for (const std::size_t i : order) {
      const Draft& draft = drafts_[i];
      if (!draft.parent) continue;
      const Draft& original = drafts_[*draft.parent];
      // Links run only from a lower number to a higher one, from a message to a later reply.
      if (original.number < draft.number) builder.linkReply(original.number, draft.number);
    }
    return builder.files();
  }

  // Only the name reaches a header; echomailHeader takes the destination address from the sysop
  // instead.
  static constexpr Person kEveryone{"All", 0, 0, 0, 0, "", "", ""};

  // A reference, so the caller's list must live as long as the writer. sampleHudsonBase meets this
  // by using the writer up within one expression.
  const std::vector<SampleBoard>& boards_;
  std::vector<SampleBoard> copies_;
  std::vector<Draft> drafts_;
  std::size_t deletedCount_ = 0;
};

}  // namespace

HudsonFiles sampleHudsonBase(const std::vector<SampleBoard>& boards) {
  return SampleWriter(boards).files();
}

}  // namespace tolvex
