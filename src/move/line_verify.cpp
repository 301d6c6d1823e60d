/*
 * Checks, without writing to the base, that a converter line recorded as done still stands in the
 * JAM base as the move left it. verifyLine takes the line's number range from the record, reads
 * the base and the Hudson board, and has expectedMessages build the line's messages again through
 * LineImage. Each is looked up in the base by number and compared field by field, allowing for
 * changes that later sending, reading or reply linking makes. It then searches the rest of the
 * base for second copies, and checks the last-read records where they apply. What is found gathers
 * in one LineCheck, which is verified only if both its differences and its problem stay empty.
 */
#include "move/line_verify.h"

#include <optional>
#include <span>
#include <unordered_map>

#include "dos/dos_name.h"
#include "formats/hudson/hudson_reader.h"
#include "formats/jam/jam_reader.h"
#include "move/area_kinds.h"
#include "move/last_read_carry.h"
#include "move/line_image.h"
#include "move/message_key.h"
#include "move/message_mapping.h"
#include "text/code_page.h"

namespace tolvex {

namespace {

/// Attribute bits that sending or reading a message sets after the move.
constexpr std::uint32_t kSetSince = jam_attr::kSent | jam_attr::kRead;

/// The JAM message the move gives a Hudson message.
struct ExpectedMessage {
  // Not used in the comparison; it tells the reader of the report which board message a difference
  // belongs to.
  std::uint16_t hudsonNumber = 0;
  MappedMessage mapped;
  // Kept beside the mapped message because it comes from the index record, not from the header.
  std::uint32_t userCrc = 0;
};

const char* subfieldName(std::uint16_t loId) {
  using namespace jam_subfield;
  static constexpr std::pair<std::uint16_t, const char*> kNames[] = {
      {kOAddress, "OADDRESS"},
      {kDAddress, "DADDRESS"},
      {kSenderName, "SENDERNAME"},
      {kReceiverName, "RECEIVERNAME"},
      {kMsgId, "MSGID"},
      {kReplyId, "REPLYID"},
      {kSubject, "SUBJECT"},
      {kPid, "PID"},
      {kTrace, "TRACE"},
      {kEnclosedFile, "ENCLOSEDFILE"},
      {kEnclosedFileRequest, "ENCLOSEDFREQ"},
      {kFtsKludge, "FTSKLUDGE"},
      {kSeenBy2D, "SEENBY2D"},
      {kPath2D, "PATH2D"},
      {kFlags, "FLAGS"},
      {kTzUtcInfo, "TZUTCINFO"},
  };
  for (const auto& [id, name] : kNames) {
    if (id == loId) return name;
  }
  return "unknown";
}

// Expects two lists already known to differ. The first unequal pair is named, counted from 1 and
// by the expected subfield's id; if the common part is equal, only the lengths can differ, so 3
// held of 5 expected gives "3 subfields where the move wrote 5".
std::string subfieldsDifference(const std::vector<JamSubfield>& held,
                                const std::vector<JamSubfield>& expected) {
  for (std::size_t i = 0; i < held.size() && i < expected.size(); ++i) {
    if (held[i] != expected[i]) {
      return std::string("subfield ") + std::to_string(i + 1) + " (" +
             subfieldName(expected[i].loId) + ") differs";
    }
  }
  return std::to_string(held.size()) + " subfields where the move wrote " +
         std::to_string(expected.size());
}

// Expects texts already known to differ. The position counts from 1, and a text that merely ends
// early differs just after its end: 10 held bytes that begin a 12-byte text give "byte 11 of 12".
std::string textDifference(const std::string& held, const std::string& expected) {
  std::size_t at = 0;
  while (at < held.size() && at < expected.size() && held[at] == expected[at]) ++at;
  return "text differs at byte " + std::to_string(at + 1) + " of " +
         std::to_string(expected.size());
}

// A reply link the move set must still be there; one it left empty may have
// been set since by a tosser linking a later reply.
bool linkKept(std::uint32_t held, std::uint32_t expected) {
  return expected == 0 || held == expected;
}

// What differs between a message of the base and what the move gives it.
std::vector<std::string> differencesOf(const JamMessage& held, const ExpectedMessage& expected) {
  const JamMessageHeader& h = held.header;
  const JamMessageHeader& e = expected.mapped.header;
  std::vector<std::string> found;
  // The message was found under the number expected of it, so a mismatch here means that its
  // header carries another number than the one the base lists it by.
  if (h.messageNumber != e.messageNumber) {
    found.push_back("its index record names the header of message " +
                    std::to_string(h.messageNumber));
  }
  if (held.index.userCrc != expected.userCrc) found.push_back("receiver CRC of its index differs");
  // A deleted message is reported as that alone, without its other attribute changes. Otherwise
  // two rules hold: bits outside kSetSince must be equal, and each bit the move set, Sent and Read
  // included, must still be set. So Read gained since the move passes, while Read lost is a
  // difference.
  if ((h.attribute & jam_attr::kDeleted) != 0) {
    found.push_back("deleted");
  } else if ((h.attribute & ~kSetSince) != (e.attribute & ~kSetSince) ||
             (e.attribute & ~h.attribute) != 0) {
    found.push_back("attributes differ");
  }
  if (h.dateWritten != e.dateWritten) found.push_back("date written differs");
  if (h.msgIdCrc != e.msgIdCrc || h.replyCrc != e.replyCrc) found.push_back("CRCs differ");
  if (h.cost != e.cost || h.passwordCrc != e.passwordCrc || h.attribute2 != e.attribute2) {
    found.push_back("cost, password or second attributes differ");
  }
  // The link to the message replied to must match exactly; only the two links towards later
  // replies may have been filled in since.
  if (h.replyTo != e.replyTo || !linkKept(h.reply1st, e.reply1st) ||
      !linkKept(h.replyNext, e.replyNext)) {
    found.push_back("reply links differ");
  }
  if (held.subfields != expected.mapped.subfields) {
    found.push_back(subfieldsDifference(held.subfields, expected.mapped.subfields));
  }
  if (held.text != expected.mapped.text) {
    found.push_back(textDifference(held.text, expected.mapped.text));
  }
  return found;
}

// An empty list gives an empty string, which verifyLine takes to mean that the message matches.
std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

LineCheck unreadable(std::string problem) {
  LineCheck check;
  check.outcome = LineCheck::Outcome::unreadable;
  check.problem = std::move(problem);
  return check;
}

// The messages of a line as the move wrote them: made again by the line's
// image from what it began from (the kind of area of the record, or the one
// AREAFILE.GE gives now when the record is of an earlier version).
bool expectedMessages(VerifyContext& context, const MoveLine& line,
                      const std::vector<HudsonMessageEntry>& movable, BegunLine begun,
                      std::vector<ExpectedMessage>& expected, std::string& error) {
  // The begun state is a copy, so the values filled in here do not reach the caller's state.
  if (!begun.kind) begun.kind = context.areaKinds.kindOf(context.files, line.jamPath);
  // Zero can stand in for an absent date because differencesOf does not compare the processed
  // date.
  if (!begun.processedDate) begun.processedDate = 0;
  LineImage image(context.hudson, movable, begun, context.mainZone);
  LineMessage made;
  // The image yields its messages in the order of movable, so the counter pairs each one with its
  // Hudson entry.
  for (std::size_t i = 0; !image.atEnd(); ++i) {
    if (!image.next(made, error)) return false;
    // The image gives raw bytes, the fixed header followed directly by the subfields. Decoding
    // them here lets differencesOf compare values with values.
    const auto header =
        std::span(reinterpret_cast<const unsigned char*>(made.header.data()), made.header.size());
    const auto index = std::span(reinterpret_cast<const unsigned char*>(made.indexRecord.data()),
                                 made.indexRecord.size());
    ExpectedMessage message;
    message.hudsonNumber = movable[i].number;
    message.mapped.header = decodeMessageHeader(header.first<jam_layout::kMessageHeaderSize>());
    // Subfields that cannot be decoded count as none, which shows up as a difference if the held
    // message has some.
    message.mapped.subfields = decodeSubfields(header.subspan(jam_layout::kMessageHeaderSize))
                                   .value_or(std::vector<JamSubfield>{});
    message.mapped.text = std::move(made.text);
    message.userCrc = decodeIndexRecord(index.first<jam_layout::kIndexRecordSize>()).userCrc;
    expected.push_back(std::move(message));
  }
  return true;
}

// The last-read records the line's pointers made, each at least where the
// pointer put it.
void checkLastReads(VerifyContext& context, const MoveLine& line,
                    const std::vector<HudsonMessageEntry>& movable, std::uint32_t firstNumber,
                    const JamBaseImage& base, LineCheck& check) {
  // The caller must have made sure that the run has pointers; this is dereferenced unchecked.
  const UsersLastReads& lastReads = *context.lastReads;
  const CarriedLastReads carried =
      carryBoardLastReads(lastReads, line.board, movedNumbers(movable, firstNumber), {});
  // Counts the records looked for, including those then reported missing or too low.
  check.lastReads = static_cast<std::uint32_t>(carried.users.size());
  for (const CarriedUser& user : carried.users) {
    const JamLastReadRecord* held = nullptr;
    for (const JamLastReadRecord& record : base.lastReads) {
      // Both the CRC and the user id must match, and the first record that fits is the one judged.
      if (record.userCrc == user.record.userCrc && record.userId == user.record.userId) {
        held = &record;
        break;
      }
    }
    const std::string name = context.encoding.toHostReadable(lastReads.users[user.user].name);
    const std::uint32_t number = user.record.highReadMsg;
    if (held == nullptr) {
      // A higher pointer passes, since the user may have read on: with 120 expected, 150 is
      // accepted and 90 is reported.
      check.differences.push_back({user.pointer, number, name + "'s last-read record is missing"});
    } else if (held->highReadMsg < number) {
      check.differences.push_back(
          {user.pointer, number,
           name + "'s last-read record points at " + std::to_string(held->highReadMsg)});
    }
  }
}

}  // namespace

LineCheck verifyLine(VerifyContext& context, const MoveLine& line) {
  const LineState state = context.record.stateOf(line.board, line.jamPath);
  // A line not done is not compared at all; the flag separates one that was begun from one the
  // record knows nothing of.
  if (state.stage != LineState::Stage::done) {
    LineCheck check;
    check.interrupted = state.stage != LineState::Stage::none;
    return check;
  }
  const std::optional<NumberRange> own = state.doneNumbers();
  if (!own) {
    return unreadable(std::string(DoneRecord::kFileName) +
                      " does not say which numbers the line's messages were given");
  }
  std::string error;
  const std::optional<JamBaseImage> base =
      readJamBase(context.files, context.encoding, line.jamPath, error);
  if (!base) return unreadable("the strict reader refuses the base: " + error);
  std::vector<HudsonMessageEntry> entries;
  if (!context.hudson.boardMessages(line.board, entries, error)) {
    return unreadable("the Hudson board cannot be read: " + error);
  }
  std::vector<HudsonMessageEntry> movable;
  for (HudsonMessageEntry& entry : entries) {
    if (entry.movable()) movable.push_back(std::move(entry));
  }
  LineCheck check;
  // The problem text alone keeps the outcome from being verified, yet the comparison goes on so
  // that the report also covers single messages.
  if (movable.size() != own->count) {
    check.problem = "the Hudson board holds " + std::to_string(movable.size()) +
                    " messages to move, and the record says " + std::to_string(own->count) +
                    " were moved";
    // Surplus entries would be given numbers beyond the line's own range. With 12 on the board and
    // 10 recorded, the first 10 are compared.
    if (movable.size() > own->count) movable.resize(own->count);
  }
  std::vector<ExpectedMessage> expected;
  if (!expectedMessages(context, line, movable, state.begun, expected, error)) {
    return unreadable("the Hudson board cannot be read: " + error);
  }

  // The pointers refer into base->messages, which stays unchanged until the function returns.
  std::unordered_map<std::uint32_t, const JamMessage*> byNumber;
  for (const JamMessage& message : base->messages) byNumber.emplace(message.number, &message);
  // Holds a list for each key because two messages of the line may have the same content.
  std::unordered_map<std::string, std::vector<std::size_t>> byContent;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const ExpectedMessage& message = expected[i];
    const std::uint32_t number = message.mapped.header.messageNumber;
    byContent[messageKey(message.mapped.subfields, message.mapped.text,
                         message.mapped.header.dateWritten)]
        .push_back(i);
    const auto held = byNumber.find(number);
    const std::string what =
        held == byNumber.end() ? "missing" : joined(differencesOf(*held->second, message));
    if (!what.empty()) check.differences.push_back({message.hudsonNumber, number, what});
  }
  // A copy of one of the line's messages elsewhere in the base: a message
  // held twice, unless another line the record shows done into the base
  // put it there.
  const std::vector<NumberRange> others =
      context.record.numbersDoneInto(line.jamPath, line.board, context.files);
  for (const JamMessage& message : base->messages) {
    // The line's own range was already compared by number, and a deleted copy does not count as
    // held twice.
    if (own->holds(message.number) || (message.header.attribute & jam_attr::kDeleted) != 0) {
      continue;
    }
    bool another = false;
    for (const NumberRange& range : others) another = another || range.holds(message.number);
    if (another) continue;
    const auto same =
        byContent.find(messageKey(message.subfields, message.text, message.header.dateWritten));
    if (same == byContent.end()) continue;
    // One stray copy is reported for each message of the line that shares its content, so two
    // identical messages give two differences.
    for (const std::size_t i : same->second) {
      check.differences.push_back(
          {expected[i].hudsonNumber, expected[i].mapped.header.messageNumber,
           "held twice, also as message " + std::to_string(message.number)});
    }
  }
  // A base that held messages before the line got no pointers from it.
  if (context.lastReads != nullptr && state.begun.indexLength == 0) {
    checkLastReads(context, line, movable, own->first, *base, check);
  }
  // Counts the messages compared, after any surplus was cut, so it can differ from the number on
  // the board.
  check.messages = static_cast<std::uint32_t>(expected.size());
  check.outcome = check.differences.empty() && check.problem.empty() ? LineCheck::Outcome::verified
                                                                     : LineCheck::Outcome::differs;
  return check;
}

}  // namespace tolvex
