#include "move/line_move.h"

#include <algorithm>
#include <optional>
#include <span>

#include "formats/hudson/hudson_reader.h"
#include "formats/hudson/last_read_pointers.h"
#include "formats/jam/jam_crc.h"
#include "formats/jam/jam_reader.h"
#include "move/area_kinds.h"
#include "move/done_record.h"
#include "move/last_read_source.h"
#include "move/message_mapping.h"
#include "move/reply_links.h"
#include "text/code_page.h"

namespace tolvex {

namespace {

using namespace jam_layout;

/// Texts and headers are written in pieces of about this size.
constexpr std::size_t kWriteSize = 256 * 1024;

void setFailure(LineReport& report, LineFailure failure, std::string error) {
  report.outcome = LineOutcome::failed;
  report.failure = failure;
  report.error = std::move(error);
}

// The board's messages that are to be moved; the deleted ones are counted
// and the damaged ones listed in `report`.
bool sortOut(MoveContext& context, const MoveLine& line, std::vector<HudsonMessageEntry>& movable,
             LineReport& report) {
  std::vector<HudsonMessageEntry> messages;
  std::string error;
  if (!context.hudson.boardMessages(line.board, messages, error)) {
    setFailure(report, LineFailure::hudsonBase, std::move(error));
    return false;
  }
  for (HudsonMessageEntry& message : messages) {
    if (message.deleted) {
      ++report.deleted;
    } else if (message.damage != HudsonDamage::none) {
      report.leftOut.push_back({message.number, hudsonDamageText(message.damage)});
    } else {
      movable.push_back(std::move(message));
    }
  }
  return true;
}

// A file of the base cut back to a length, and the cut flushed.
bool cutBack(JamBaseFiles& base, JamFile file, std::int64_t length) {
  return base.truncate(file, length) && base.flush(file);
}

/// The moved messages' Hudson numbers, with the JAM numbers they get from
/// `first` on.
std::vector<MovedNumber> movedNumbers(const std::vector<HudsonMessageEntry>& movable,
                                      std::uint32_t first) {
  std::vector<MovedNumber> moved;
  moved.reserve(movable.size());
  for (const HudsonMessageEntry& message : movable) {
    moved.push_back({message.number, first + static_cast<std::uint32_t>(moved.size())});
  }
  return moved;
}

/// What a line's pointers do, before the .JLR is read: carried, or why the
/// .JLR is left as it is. `resumed`: a run that ended began the line, so a
/// record cut short at the end of .JLR is what its append left.
LastReadOutcome lastReadOutcome(bool heldMessages, bool boardChanged, bool cutShort, bool resumed) {
  if (heldMessages) return LastReadOutcome::baseHeldMessages;
  if (boardChanged) return LastReadOutcome::boardChanged;
  if (cutShort && !resumed) return LastReadOutcome::lastReadCutShort;
  return LastReadOutcome::carried;
}

/// Carries the users' pointers on the line's board into a .JLR's records,
/// or counts what they would have been when `outcome` leaves the .JLR as
/// it is; the report takes the outcome and the counts. The records
/// afterwards, when carried.
std::optional<std::vector<JamLastReadRecord>> decideLastReads(
    const UsersLastReads& lastReads, const MoveLine& line, const std::vector<MovedNumber>& moved,
    const std::vector<JamLastReadRecord>& existing, LastReadOutcome outcome, LineReport& report) {
  const std::span<const unsigned char> pointerBytes(
      reinterpret_cast<const unsigned char*>(lastReads.lastRead.data()), lastReads.lastRead.size());
  CarriedLastReads carried = carryLastReads(
      lastReads.users, boardPointers(pointerBytes, line.board), moved, existing, lastReads.key);
  report.lastRead = outcome;
  report.lastReadCounts = carried.counts;
  if (outcome != LastReadOutcome::carried) return std::nullopt;
  return std::move(carried.records);
}

/// A line's change to its base's .JLR: its whole records before and after.
struct LastReadChange {
  std::vector<JamLastReadRecord> before;
  std::vector<JamLastReadRecord> after;

  bool empty() const { return before == after; }
};

// The pointers of a line into its locked base, planned: `heldMessages`
// whether the base held messages before the line, `boardChanged` whether
// the board's messages are not those a run that ended began to move. A
// record cut short that such a run's append left is cut off first.
bool planLastReads(MoveContext& context, const MoveLine& line, JamBaseFiles& base,
                   const JamBaseState& state, const std::vector<MovedNumber>& moved,
                   bool heldMessages, bool boardChanged, bool resumed, LastReadChange& change,
                   LineReport& report) {
  if (context.lastReads == nullptr) return true;
  const auto recordSize = static_cast<std::int64_t>(kLastReadRecordSize);
  const std::int64_t whole = state.lastReadLength - state.lastReadLength % recordSize;
  const LastReadOutcome outcome =
      lastReadOutcome(heldMessages, boardChanged, whole != state.lastReadLength, resumed);
  if (outcome == LastReadOutcome::carried) {
    if (whole != state.lastReadLength) {
      if (!cutBack(base, JamFile::lastRead, whole)) return false;
      report.notes.push_back(std::to_string(state.lastReadLength - whole) +
                             " bytes of a last-read record an interrupted run had left were "
                             "removed");
    }
    std::string bytes(static_cast<std::size_t>(whole), '\0');
    if (!base.readAt(JamFile::lastRead, 0, bytes.data(), bytes.size())) return false;
    change.before =
        decodeLastReadRecords({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
  }
  std::optional<std::vector<JamLastReadRecord>> after =
      decideLastReads(*context.lastReads, line, moved, change.before, outcome, report);
  change.after = after ? std::move(*after) : change.before;
  return true;
}

// The records that changed, each where it is, then the new ones in one
// write at the end.
bool writeLastReads(JamBaseFiles& base, const LastReadChange& change) {
  const auto recordSize = static_cast<std::int64_t>(kLastReadRecordSize);
  for (std::size_t i = 0; i < change.before.size(); ++i) {
    if (change.after[i] == change.before[i]) continue;
    std::string bytes;
    appendLastReadRecord(bytes, change.after[i]);
    if (!base.writeAt(JamFile::lastRead, static_cast<std::int64_t>(i) * recordSize, bytes)) {
      return false;
    }
  }
  std::string appended;
  for (std::size_t i = change.before.size(); i < change.after.size(); ++i) {
    appendLastReadRecord(appended, change.after[i]);
  }
  return (appended.empty() ||
          base.writeAt(JamFile::lastRead,
                       static_cast<std::int64_t>(change.before.size()) * recordSize, appended)) &&
         base.flush(JamFile::lastRead);
}

// The records as they were, and the file cut back to them.
bool putLastReadsBack(JamBaseFiles& base, const LastReadChange& change) {
  const auto recordSize = static_cast<std::int64_t>(kLastReadRecordSize);
  bool undone = true;
  for (std::size_t i = 0; i < change.before.size(); ++i) {
    if (change.after[i] == change.before[i]) continue;
    std::string bytes;
    appendLastReadRecord(bytes, change.before[i]);
    undone =
        base.writeAt(JamFile::lastRead, static_cast<std::int64_t>(i) * recordSize, bytes) && undone;
  }
  return cutBack(base, JamFile::lastRead,
                 static_cast<std::int64_t>(change.before.size()) * recordSize) &&
         undone;
}

// The counters of the fixed header, as 8 bytes from ModCounter on.
std::string countersBytes(std::uint32_t modCounter, std::uint32_t activeMsgs) {
  std::string bytes;
  appendLong(bytes, modCounter);
  appendLong(bytes, activeMsgs);
  return bytes;
}

/// One line being moved into an open, locked base.
class LineWriter {
 public:
  LineWriter(MoveContext& context, const MoveLine& line, JamBaseFiles& base,
             const JamBaseState& start, const LastReadChange& lastReads)
      : context_(context), line_(line), base_(base), start_(start), lastReads_(lastReads) {}

  /// Writes the messages and makes them visible; on a failure the base is
  /// put back as it was and `report` says why.
  bool write(const std::vector<HudsonMessageEntry>& messages, LineReport& report);

 private:
  bool appendMessages(const std::vector<HudsonMessageEntry>& messages, LineReport& report);
  bool flushPending();
  bool fail(LineReport& report, LineFailure failure, const std::string& error);
  void putBack(LineReport& report);

  MoveContext& context_;
  const MoveLine& line_;
  JamBaseFiles& base_;
  const JamBaseState& start_;
  const LastReadChange& lastReads_;
  std::string text_;
  std::string headers_;
  std::string index_;
  std::int64_t textWritten_ = 0;
  std::int64_t headersWritten_ = 0;
  bool countersWritten_ = false;
  bool lastReadsWritten_ = false;
};

bool LineWriter::fail(LineReport& report, LineFailure failure, const std::string& error) {
  setFailure(report, failure, error);
  putBack(report);
  return false;
}

// Undoes whatever of the line reached the base: the last-read records, the
// counters, the index records, the headers and the texts. What cannot be
// undone now is tidied by the next run, which finds the line not done in
// the record.
void putBaseBack(JamBaseFiles& base, const JamBaseState& start, bool countersWritten,
                 const LastReadChange* lastReads, LineReport& report) {
  bool undone = lastReads == nullptr || putLastReadsBack(base, *lastReads);
  if (countersWritten) {
    undone = base.writeAt(JamFile::header, kModCounterOffset,
                          countersBytes(start.fixed.modCounter, start.fixed.activeMsgs)) &&
             undone;
  }
  undone = cutBack(base, JamFile::index, start.indexLength) && undone;
  undone = cutBack(base, JamFile::header, start.headerLength) && undone;
  undone = cutBack(base, JamFile::text, start.textLength) && undone;
  if (!undone) {
    report.notes.push_back("what was written of the line could not be taken back (" + base.error() +
                           "); the next run tidies it");
  }
}

void LineWriter::putBack(LineReport& report) {
  putBaseBack(base_, start_, countersWritten_, lastReadsWritten_ ? &lastReads_ : nullptr, report);
}

bool LineWriter::flushPending() {
  if (!text_.empty()) {
    if (!base_.writeAt(JamFile::text, start_.textLength + textWritten_, text_)) return false;
    textWritten_ += static_cast<std::int64_t>(text_.size());
    text_.clear();
  }
  if (!headers_.empty()) {
    if (!base_.writeAt(JamFile::header, start_.headerLength + headersWritten_, headers_)) {
      return false;
    }
    headersWritten_ += static_cast<std::int64_t>(headers_.size());
    headers_.clear();
  }
  return true;
}

bool LineWriter::appendMessages(const std::vector<HudsonMessageEntry>& messages,
                                LineReport& report) {
  const std::uint32_t first = start_.fixed.baseMsgNum + start_.indexCount();
  std::vector<HudsonLinks> links;
  links.reserve(messages.size());
  for (const HudsonMessageEntry& message : messages) {
    links.push_back({message.number, message.header.prevReply, message.header.nextReply});
  }
  const std::vector<JamReplyLinks> replyLinks = jamReplyLinks(links, first);
  const AreaKind kind = context_.areaKinds.kindOf(context_.files, line_.jamPath);
  const auto total = static_cast<std::uint32_t>(messages.size());
  index_.reserve(messages.size() * kIndexRecordSize);
  std::string text;
  for (std::uint32_t i = 0; i < total; ++i) {
    if (context_.stopAsked && context_.stopAsked()) {
      return fail(report, LineFailure::stopped, "the run was asked to end");
    }
    const HudsonHeader& hudson = messages[i].header;
    std::string error;
    if (!context_.hudson.readText(hudson, text, error)) {
      return fail(report, LineFailure::hudsonBase, error);
    }
    MappedMessage mapped = mapHudsonMessage(hudson, text, kind, context_.options.processedDate);
    const std::int64_t textOffset =
        start_.textLength + textWritten_ + static_cast<std::int64_t>(text_.size());
    const std::int64_t headerOffset =
        start_.headerLength + headersWritten_ + static_cast<std::int64_t>(headers_.size());
    if (textOffset + static_cast<std::int64_t>(mapped.text.size()) > kLargestOffset ||
        headerOffset > kLargestOffset) {
      return fail(report, LineFailure::jamBase, base_.shownPath() + " would grow past 2 GiB");
    }
    mapped.header.messageNumber = first + i;
    mapped.header.txtOffset = static_cast<std::uint32_t>(textOffset);
    mapped.header.replyTo = replyLinks[i].replyTo;
    mapped.header.reply1st = replyLinks[i].reply1st;
    mapped.header.replyNext = replyLinks[i].replyNext;
    text_ += mapped.text;
    appendMessageHeader(headers_, mapped.header, mapped.subfields);
    appendIndexRecord(index_, {jamCrc(hudson.whoTo), static_cast<std::uint32_t>(headerOffset)});
    if ((text_.size() >= kWriteSize || headers_.size() >= kWriteSize) && !flushPending()) {
      return fail(report, LineFailure::jamBase, base_.error());
    }
    if (context_.progress) context_.progress(i + 1, total);
  }
  return true;
}

bool LineWriter::write(const std::vector<HudsonMessageEntry>& messages, LineReport& report) {
  const auto count = static_cast<std::uint32_t>(messages.size());
  std::string error;
  if (!appendMessages(messages, report)) return false;
  if (!flushPending() || !base_.flush(JamFile::text) || !base_.flush(JamFile::header)) {
    return fail(report, LineFailure::jamBase, base_.error());
  }
  if (!context_.record.written(line_.board, line_.jamPath, error)) {
    return fail(report, LineFailure::record, error);
  }
  // One write shows every message at once.
  if (!base_.writeAt(JamFile::index, start_.indexLength, index_) || !base_.flush(JamFile::index)) {
    return fail(report, LineFailure::jamBase, base_.error());
  }
  countersWritten_ = true;
  if (!base_.writeAt(JamFile::header, kModCounterOffset,
                     countersBytes(start_.fixed.modCounter + 1, start_.fixed.activeMsgs + count)) ||
      !base_.flush(JamFile::header)) {
    return fail(report, LineFailure::jamBase, base_.error());
  }
  if (!lastReads_.empty()) {
    lastReadsWritten_ = true;
    if (!writeLastReads(base_, lastReads_)) {
      return fail(report, LineFailure::jamBase, base_.error());
    }
  }
  report.moved = count;
  // The messages are in the base now: whether or not DONE reaches the disk,
  // the record never shows more than the base holds, so the base stays.
  if (!context_.record.done(line_.board, line_.jamPath, count, error)) {
    setFailure(report, LineFailure::record, error);
    report.failedWhenDone = true;
    return false;
  }
  return true;
}

/// The active messages of a base, counted afresh over its index.
bool countActive(JamBaseFiles& base, const JamBaseState& state, std::uint32_t& active) {
  std::vector<JamIndexRecord> records;
  if (!base.readIndex(0, state.indexCount(), records)) return false;
  active = 0;
  for (const JamIndexRecord& record : records) {
    if (record.empty()) continue;
    JamMessageHeader header;
    if (!base.readMessageHeader(record.headerOffset, header)) return false;
    if ((header.attribute & jam_attr::kDeleted) == 0) ++active;
  }
  return true;
}

/// Whether the index shows the messages of a line that was WRITTEN.
bool lineIsVisible(JamBaseFiles& base, const JamBaseState& state, const BegunLine& begun) {
  if (begun.count == 0 ||
      state.indexLength <
          begun.indexLength + std::int64_t{begun.count} * std::int64_t{kIndexRecordSize}) {
    return false;
  }
  std::vector<JamIndexRecord> first;
  JamMessageHeader header;
  return base.readIndex(static_cast<std::uint32_t>(begun.indexLength / kIndexRecordSize), 1,
                        first) &&
         first.size() == 1 && first[0].headerOffset == begun.headerLength &&
         base.readMessageHeader(first[0].headerOffset, header) &&
         header.messageNumber == begun.firstNumber;
}

// The index records right after where a line began that name the line's own
// headers, in order: what an index write that a run's end cut short left.
// The line's headers follow one another from where it began, so the n-th
// such record names the n-th of them; another writer's come after them.
bool countOwnIndexRecords(JamBaseFiles& base, const JamBaseState& state, const BegunLine& begun,
                          std::uint32_t& own) {
  own = 0;
  const auto first = static_cast<std::uint32_t>(begun.indexLength / kIndexRecordSize);
  if (state.indexCount() <= first) return true;
  std::vector<JamIndexRecord> records;
  if (!base.readIndex(first, std::min(state.indexCount() - first, begun.count), records)) {
    return false;
  }
  std::int64_t expected = begun.headerLength;
  JamMessageHeader header;
  for (const JamIndexRecord& record : records) {
    if (record.empty() || record.headerOffset != expected ||
        expected + std::int64_t{kMessageHeaderSize} > state.headerLength ||
        !base.readMessageHeader(record.headerOffset, header) ||
        header.messageNumber != begun.firstNumber + own) {
      break;
    }
    ++own;
    expected += std::int64_t{kMessageHeaderSize} + header.subfieldLen;
  }
  return true;
}

// Headers an interrupted run left between where its line began and the
// first header that another program indexed since (after the line's own
// index records, `own`): marked deleted, the indexed ones among them too.
bool markLeftoverHeaders(JamBaseFiles& base, const JamBaseState& state, const BegunLine& begun,
                         std::uint32_t own, LineReport& report) {
  const std::uint32_t firstRecord = static_cast<std::uint32_t>(
      std::min<std::int64_t>(begun.indexLength / kIndexRecordSize + own, state.indexCount()));
  std::vector<JamIndexRecord> records;
  if (!base.readIndex(firstRecord, state.indexCount() - firstRecord, records)) return false;
  std::int64_t end = state.headerLength;
  for (const JamIndexRecord& record : records) {
    if (!record.empty() && record.headerOffset >= begun.headerLength) {
      end = std::min<std::int64_t>(end, record.headerOffset);
    }
  }
  std::int64_t offset = begun.headerLength;
  unsigned marked = 0;
  JamMessageHeader header;
  while (offset + static_cast<std::int64_t>(kMessageHeaderSize) <= end &&
         base.readMessageHeader(static_cast<std::uint32_t>(offset), header) &&
         header.messageNumber >= begun.firstNumber &&
         header.messageNumber - begun.firstNumber < begun.count) {
    std::string attribute;
    appendLong(attribute, header.attribute | jam_attr::kDeleted);
    if (!base.writeAt(JamFile::header, offset + kAttributeOffset, attribute)) return false;
    ++marked;
    offset += static_cast<std::int64_t>(kMessageHeaderSize) + header.subfieldLen;
  }
  if (marked > 0) {
    if (!base.flush(JamFile::header)) return false;
    report.notes.push_back(std::to_string(marked) +
                           " headers an interrupted run had left were marked deleted, as another "
                           "program has written to the base since");
  }
  if (offset < end) {
    report.notes.push_back(std::to_string(end - offset) +
                           " bytes an interrupted run had left stay in " + base.shownPath() +
                           kHeaderExtension);
  }
  return true;
}

// What a line that was begun but not done left: when nothing has changed the
// base since, the bytes past where the line began are cut off, the index
// records that a cut-short index write left first.
bool tidyInterrupted(JamBaseFiles& base, JamBaseState& state, const BegunLine& begun,
                     LineReport& report) {
  std::uint32_t own = 0;
  if (!countOwnIndexRecords(base, state, begun, own)) return false;
  const std::int64_t ownIndexEnd = begun.indexLength + std::int64_t{own} * kIndexRecordSize;
  const bool unchanged =
      state.indexLength == ownIndexEnd && state.fixed.modCounter == begun.modCounter;
  if (!unchanged) {
    if (!markLeftoverHeaders(base, state, begun, own, report)) return false;
  } else if (state.headerLength > begun.headerLength || state.textLength > begun.textLength) {
    const std::int64_t left = std::max<std::int64_t>(state.headerLength - begun.headerLength, 0) +
                              std::max<std::int64_t>(state.textLength - begun.textLength, 0) +
                              (ownIndexEnd - begun.indexLength);
    if (own > 0 && !cutBack(base, JamFile::index, begun.indexLength)) return false;
    if (state.headerLength > begun.headerLength &&
        !cutBack(base, JamFile::header, begun.headerLength)) {
      return false;
    }
    if (state.textLength > begun.textLength && !cutBack(base, JamFile::text, begun.textLength)) {
      return false;
    }
    report.notes.push_back(std::to_string(left) +
                           " bytes an interrupted run had left were removed");
  }
  return base.readState(state);
}

// The counters of a base whose line became visible before the run ended.
bool completeCounters(JamBaseFiles& base, const JamBaseState& state, const BegunLine& begun) {
  std::uint32_t active = 0;
  if (!countActive(base, state, active)) return false;
  const std::uint32_t modCounter =
      state.fixed.modCounter == begun.modCounter ? begun.modCounter + 1 : state.fixed.modCounter;
  if (active == state.fixed.activeMsgs && modCounter == state.fixed.modCounter) return true;
  return base.writeAt(JamFile::header, kModCounterOffset, countersBytes(modCounter, active)) &&
         base.flush(JamFile::header);
}

LineReport dryRun(MoveContext& context, const MoveLine& line, const LineState& state,
                  const std::vector<HudsonMessageEntry>& movable, LineReport report) {
  JamBaseFiles base(context.files, context.encoding, line.jamPath);
  JamBaseState existing;
  const JamBasePresence presence = base.look(&existing);
  if (presence == JamBasePresence::refused || presence == JamBasePresence::unreadable) {
    setFailure(report, LineFailure::jamBase, base.error());
    return report;
  }
  report.outcome = LineOutcome::wouldMove;
  report.newBase = presence == JamBasePresence::missing;
  report.earlierMessages = existing.indexCount();
  report.moved = static_cast<std::uint32_t>(movable.size());
  if (context.lastReads != nullptr) {
    // Only a base without messages gets pointers: only its .JLR is read.
    std::vector<JamLastReadRecord> records;
    std::int64_t lastReadLength = 0;
    std::string error;
    if (!report.newBase && existing.indexCount() == 0) {
      if (const std::optional<JamBaseImage> image =
              readJamBase(context.files, context.encoding, line.jamPath, error)) {
        records = image->lastReads;
        lastReadLength = image->lastReadLength;
      }
    }
    const bool cutShort = lastReadLength % static_cast<std::int64_t>(kLastReadRecordSize) != 0;
    decideLastReads(*context.lastReads, line,
                    movedNumbers(movable, existing.fixed.baseMsgNum + existing.indexCount()),
                    records,
                    lastReadOutcome(existing.indexCount() > 0, false, cutShort,
                                    state.stage != LineState::Stage::none),
                    report);
  }
  if (state.stage != LineState::Stage::none) {
    report.notes.push_back(
        "a run that ended had begun this line: it is completed, or tidied and "
        "moved afresh");
  }
  return report;
}

// The line's work once its base is open and locked; `report` says how it
// ended.
void moveIntoLockedBase(MoveContext& context, const MoveLine& line, const LineState& state,
                        const std::vector<HudsonMessageEntry>& movable, JamBaseFiles& base,
                        LineReport& report) {
  JamBaseState start;
  if (!base.readState(start)) return setFailure(report, LineFailure::jamBase, base.error());
  std::string error;
  if (state.stage != LineState::Stage::none) {
    if (state.stage == LineState::Stage::written && lineIsVisible(base, start, state.begun)) {
      if (!completeCounters(base, start, state.begun)) {
        return setFailure(report, LineFailure::jamBase, base.error());
      }
      // The messages stay shown whatever happens to their pointers now.
      LastReadChange lastReads;
      if (!planLastReads(context, line, base, start, movedNumbers(movable, state.begun.firstNumber),
                         state.begun.indexLength > 0, movable.size() != state.begun.count, true,
                         lastReads, report) ||
          (!lastReads.empty() && !writeLastReads(base, lastReads))) {
        setFailure(report, LineFailure::jamBase, base.error());
        if (!lastReads.empty()) putLastReadsBack(base, lastReads);
        report.failedWhenDone = true;
        return;
      }
      if (!context.record.done(line.board, line.jamPath, state.begun.count, error)) {
        return setFailure(report, LineFailure::record, error);
      }
      report.outcome = LineOutcome::completed;
      report.moved = state.begun.count;
      report.earlierMessages =
          static_cast<std::uint32_t>(state.begun.indexLength / kIndexRecordSize);
      return;
    }
    if (!tidyInterrupted(base, start, state.begun, report)) {
      return setFailure(report, LineFailure::jamBase, base.error());
    }
  }
  report.earlierMessages = start.indexCount();
  const auto count = static_cast<std::uint32_t>(movable.size());
  LastReadChange lastReads;
  if (!planLastReads(context, line, base, start,
                     movedNumbers(movable, start.fixed.baseMsgNum + start.indexCount()),
                     start.indexCount() > 0, false, state.stage != LineState::Stage::none,
                     lastReads, report)) {
    return setFailure(report, LineFailure::jamBase, base.error());
  }
  if (count == 0) {
    if (!context.record.done(line.board, line.jamPath, 0, error)) {
      return setFailure(report, LineFailure::record, error);
    }
    report.outcome = LineOutcome::moved;
    return;
  }
  const BegunLine begun{count,
                        start.headerLength,
                        start.textLength,
                        start.indexLength,
                        start.fixed.modCounter,
                        start.fixed.baseMsgNum + start.indexCount()};
  if (!context.record.begun(line.board, line.jamPath, begun, error)) {
    return setFailure(report, LineFailure::record, error);
  }
  LineWriter writer(context, line, base, start, lastReads);
  if (writer.write(movable, report)) report.outcome = LineOutcome::moved;
}

}  // namespace

LineReport moveLine(MoveContext& context, const MoveLine& line) {
  LineReport report;
  const LineState state = context.record.stateOf(line.board, line.jamPath);
  if (state.stage == LineState::Stage::done) {
    report.outcome = LineOutcome::doneBefore;
    report.moved = state.moved;
    return report;
  }
  std::vector<HudsonMessageEntry> movable;
  if (!sortOut(context, line, movable, report)) return report;
  if (context.options.dryRun) return dryRun(context, line, state, movable, std::move(report));

  JamBaseFiles base(context.files, context.encoding, line.jamPath);
  if (!base.openOrCreate(context.options.processedDate, context.lastReads != nullptr,
                         report.newBase) ||
      !base.keepApartFrom(context.keptApart) || !base.lock(context.options.lockWait)) {
    setFailure(
        report,
        context.stopAsked && context.stopAsked() ? LineFailure::stopped : LineFailure::jamBase,
        base.error());
  } else {
    moveIntoLockedBase(context, line, state, movable, base, report);
  }
  // A line that fails leaves no base where there was none.
  if (report.outcome == LineOutcome::failed && !report.failedWhenDone) {
    base.removeCreated();
    report.newBase = false;
  }
  return report;
}

}  // namespace tolvex
