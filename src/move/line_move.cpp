#include "move/line_move.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "formats/hudson/hudson_reader.h"
#include "formats/jam/jam_reader.h"
#include "formats/little_endian.h"
#include "move/area_kinds.h"
#include "move/base_survey.h"
#include "move/done_record.h"
#include "move/leftovers.h"
#include "move/line_image.h"
#include "move/message_key.h"
#include "move/message_mapping.h"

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

// The board's messages that are to be moved; the deleted ones and those in
// transit are counted and the damaged ones listed in `report`.
bool sortOut(MoveContext& context, const MoveLine& line, std::vector<HudsonMessageEntry>& movable,
             LineReport& report) {
  std::vector<HudsonMessageEntry> messages;
  std::string error;
  if (!context.hudson.boardMessages(line.board, messages, error)) {
    setFailure(report, LineFailure::hudsonBase, std::move(error));
    return false;
  }
  const AreaKind kind = context.areaKinds.kindOf(context.files, line.jamPath);
  for (HudsonMessageEntry& message : messages) {
    if (message.deleted) {
      ++report.deleted;
    } else if (message.damage != HudsonDamage::none) {
      report.leftOut.push_back({message.number, hudsonDamageText(message.damage)});
    } else {
      if ((jamAttributesOf(message.header, kind) & jam_attr::kInTransit) != 0) ++report.inTransit;
      movable.push_back(std::move(message));
    }
  }
  return true;
}

// A file of the base cut back to a length, and the cut flushed.
bool cutBack(JamBaseFiles& base, JamFile file, std::int64_t length) {
  return base.truncate(file, length) && base.flush(file);
}

/// What a line's pointers do, before the .JLR is read: carried, or why the
/// .JLR is left as it is. `resumed`: a run that ended began the line, so a
/// record cut short at the end of .JLR is what its append left.
LastReadOutcome lastReadOutcome(bool heldMessages, bool cutShort, bool resumed) {
  if (heldMessages) return LastReadOutcome::baseHeldMessages;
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
  CarriedLastReads carried = carryBoardLastReads(lastReads, line.board, moved, existing);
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
// whether the base held messages before the line, `resumed` whether a run
// that ended began it. A record cut short that such a run's append left is
// cut off first.
bool planLastReads(MoveContext& context, const MoveLine& line, JamBaseFiles& base,
                   const JamBaseState& state, const std::vector<MovedNumber>& moved,
                   bool heldMessages, bool resumed, LastReadChange& change, LineReport& report) {
  if (context.lastReads == nullptr) return true;
  const auto recordSize = static_cast<std::int64_t>(kLastReadRecordSize);
  const std::int64_t whole = state.lastReadLength - state.lastReadLength % recordSize;
  const LastReadOutcome outcome =
      lastReadOutcome(heldMessages, whole != state.lastReadLength, resumed);
  if (outcome == LastReadOutcome::carried) {
    if (whole != state.lastReadLength) {
      if (!cutBack(base, JamFile::lastRead, whole)) return false;
      report.notes.push_back(std::to_string(state.lastReadLength - whole) +
                             " bytes of a last-read record an interrupted run had left were "
                             "removed");
    }
    std::string bytes(static_cast<std::size_t>(whole), '\0');
    if (!base.readAt(JamFile::lastRead, 0, bytes.data(), bytes.size())) return false;
    change.before = decodeLastReadRecords(bytesOf(bytes));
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
             const JamBaseState& start, const BegunLine& begun, const LastReadChange& lastReads)
      : context_(context),
        line_(line),
        base_(base),
        start_(start),
        begun_(begun),
        lastReads_(lastReads) {}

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
  const BegunLine& begun_;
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
// counters, the index records, the headers and the texts; whether all of it
// was undone. What cannot be undone now is tidied by the next run, which
// finds the line not done in the record.
bool putBaseBack(JamBaseFiles& base, const JamBaseState& start, bool countersWritten,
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
  return undone;
}

// A base put back holds nothing of the line: the record says so, and the
// next run moves the line afresh without looking for leftovers. Should the
// entry not reach the disk, that run finds none by their content.
void LineWriter::putBack(LineReport& report) {
  if (!putBaseBack(base_, start_, countersWritten_, lastReadsWritten_ ? &lastReads_ : nullptr,
                   report)) {
    return;
  }
  std::string ignored;
  context_.record.putBack(line_.board, line_.jamPath, ignored);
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
  LineImage image(context_.hudson, messages, begun_, context_.options.mainZone);
  const auto total = static_cast<std::uint32_t>(messages.size());
  index_.reserve(messages.size() * kIndexRecordSize);
  LineMessage message;
  for (std::uint32_t done = 0; !image.atEnd();) {
    if (context_.stopAsked && context_.stopAsked()) {
      return fail(report, LineFailure::stopped, "the run was asked to end");
    }
    std::string error;
    if (!image.next(message, error)) return fail(report, LineFailure::hudsonBase, error);
    if (message.textOffset + static_cast<std::int64_t>(message.text.size()) > kLargestOffset ||
        message.headerOffset > kLargestOffset) {
      return fail(report, LineFailure::jamBase, base_.shownPath() + " would grow past 2 GiB");
    }
    text_ += message.text;
    headers_ += message.header;
    index_ += message.indexRecord;
    if ((text_.size() >= kWriteSize || headers_.size() >= kWriteSize) && !flushPending()) {
      return fail(report, LineFailure::jamBase, base_.error());
    }
    if (context_.progress) context_.progress(++done, total);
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
  // The pointers before the counters: records that cannot be put back are
  // carried again to the same numbers by the next run, while counters that
  // cannot be put back would be counted on twice.
  if (!lastReads_.empty()) {
    lastReadsWritten_ = true;
    if (!writeLastReads(base_, lastReads_)) {
      return fail(report, LineFailure::jamBase, base_.error());
    }
  }
  countersWritten_ = true;
  if (!base_.writeAt(JamFile::header, kModCounterOffset,
                     countersBytes(start_.fixed.modCounter + 1, start_.fixed.activeMsgs + count)) ||
      !base_.flush(JamFile::header)) {
    return fail(report, LineFailure::jamBase, base_.error());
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

// What an interrupted line left when no other program has written to the
// base since: cut off, the index records of a cut-short index write first,
// so that the base is as the line found it.
bool cutLeftovers(JamBaseFiles& base, const JamBaseState& state, const BegunLine& begun,
                  LineReport& report) {
  const std::int64_t left = (state.indexLength - begun.indexLength) +
                            (state.headerLength - begun.headerLength) +
                            (state.textLength - begun.textLength);
  if (left == 0) return true;
  const std::pair<JamFile, std::int64_t> cuts[] = {{JamFile::index, begun.indexLength},
                                                   {JamFile::header, begun.headerLength},
                                                   {JamFile::text, begun.textLength}};
  const std::int64_t lengths[] = {state.indexLength, state.headerLength, state.textLength};
  for (std::size_t i = 0; i < std::size(cuts); ++i) {
    if (lengths[i] > cuts[i].second && !cutBack(base, cuts[i].first, cuts[i].second)) return false;
  }
  report.notes.push_back(std::to_string(left) + " bytes an interrupted run had left were removed");
  return true;
}

// What an interrupted line left before another program wrote to the base:
// the line's own headers marked deleted, so that no reader shows them (one
// that a cut-short index write left indexed neither); everything else is
// kept as it is, and the active messages are counted afresh.
bool markLeftovers(JamBaseFiles& base, const JamBaseState& state, const Leftovers& left,
                   LineReport& report) {
  JamMessageHeader header;
  for (const std::uint32_t offset : left.headers) {
    std::string attribute;
    if (!base.readMessageHeader(offset, header)) return false;
    appendLong(attribute, header.attribute | jam_attr::kDeleted);
    if (!base.writeAt(JamFile::header, std::int64_t{offset} + kAttributeOffset, attribute)) {
      return false;
    }
  }
  std::uint32_t active = 0;
  if (!countActive(base, state, active)) return false;
  const auto marked = static_cast<std::uint32_t>(left.headers.size());
  const std::uint32_t modCounter = state.fixed.modCounter + (marked > 0 ? 1 : 0);
  if ((active != state.fixed.activeMsgs || marked > 0) &&
      !base.writeAt(JamFile::header, kModCounterOffset, countersBytes(modCounter, active))) {
    return false;
  }
  if (!base.flush(JamFile::header)) return false;
  if (marked > 0) {
    report.notes.push_back(std::to_string(marked) +
                           " headers an interrupted run had left were marked deleted, as another "
                           "program has written to the base since");
  }
  return true;
}

// The date an entry of an earlier version did not keep: that of the header
// where the line began, when there is one. Taken from another program's
// header, it makes none of the line's bytes match that header's.
std::uint32_t dateOfLeftovers(JamBaseFiles& base, const JamBaseState& state, const BegunLine& begun,
                              std::uint32_t otherwise) {
  JamMessageHeader header;
  if (begun.headerLength + std::int64_t{kMessageHeaderSize} > state.headerLength ||
      !base.readMessageHeader(static_cast<std::uint32_t>(begun.headerLength), header)) {
    return otherwise;
  }
  return header.dateProcessed;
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
    decideLastReads(
        *context.lastReads, line,
        movedNumbers(movable, existing.fixed.baseMsgNum + existing.indexCount()), records,
        lastReadOutcome(existing.indexCount() > 0, cutShort, state.stage != LineState::Stage::none),
        report);
  }
  if (state.stage != LineState::Stage::none) {
    report.notes.push_back(
        "a run that ended had begun this line: it is completed, or tidied and "
        "moved afresh");
  }
  return report;
}

/// How a step before the line's writes ended: the line goes on, or `report`
/// says how it ended.
enum class Step { goOn, ended };

// The keys of the line's messages, as the move gives them (the date of the
// move is none of the key).
bool lineKeysOf(MoveContext& context, const std::vector<HudsonMessageEntry>& movable, AreaKind kind,
                LineKeys& keys, std::string& error) {
  std::string text;
  for (const HudsonMessageEntry& message : movable) {
    if (!context.hudson.readText(message.header, text, error)) return false;
    const MappedMessage mapped =
        mapHudsonMessage(message.header, text, kind, 0, context.options.mainZone);
    const std::uint32_t written = mapped.header.dateWritten;
    keys.keys.push_back(messageKey(mapped.subfields, mapped.text, written));
    keys.headings.insert(messageHeadingKey(mapped.subfields, mapped.text.size(), written));
  }
  return true;
}

// An existing base is looked at before anything is written: a damaged one
// is refused as it is. For a line the record shows nothing of, a base that
// holds its messages already (moved by a run of another record: a copy of
// the batch elsewhere, a line given by hand in another directory) makes
// the line done before, and one that holds some of them refuses it.
Step surveyExisting(MoveContext& context, const MoveLine& line, bool recordKnowsLine,
                    const std::vector<HudsonMessageEntry>& movable, AreaKind kind,
                    JamBaseFiles& base, const JamBaseState& start, LineReport& report) {
  if (start.indexCount() == 0) return Step::goOn;
  LineKeys keys;
  std::string error;
  if (!recordKnowsLine && !lineKeysOf(context, movable, kind, keys, error)) {
    setFailure(report, LineFailure::hudsonBase, error);
    return Step::ended;
  }
  const std::vector<NumberRange> others =
      context.record.numbersDoneInto(line.jamPath, line.board, context.files);
  BaseSurvey survey;
  if (!surveyBase(base, start, keys, others, survey, error)) {
    setFailure(report, LineFailure::jamBase, error);
    return Step::ended;
  }
  if (!survey.damage.empty()) {
    setFailure(report, LineFailure::jamBase,
               base.shownPath() + " is damaged: " + survey.damage + "; it is left as it is");
    return Step::ended;
  }
  const auto count = static_cast<std::uint32_t>(movable.size());
  if (survey.held == 0) return Step::goOn;
  if (survey.held == count) {
    report.outcome = LineOutcome::doneBefore;
    report.moved = count;
    report.notes.push_back(
        "the base holds all of its messages already, moved by a run whose "
        "record is not this one");
    return Step::ended;
  }
  setFailure(report, LineFailure::jamBase,
             base.shownPath() + " holds " + std::to_string(survey.held) + " of the " +
                 std::to_string(count) + " messages of board " + std::to_string(line.board) +
                 " already (moved by a run whose record is not this one, or written there by "
                 "another program): the line is not moved, so that none of them is there twice");
  return Step::ended;
}

// What a run that ended before the line was done left: a line it made
// visible is completed, what it left is cut off or marked deleted.
Step recoverInterrupted(MoveContext& context, const MoveLine& line, const LineState& state,
                        const std::vector<HudsonMessageEntry>& movable, AreaKind kind,
                        JamBaseFiles& base, JamBaseState& start, LineReport& report) {
  BegunLine begun = state.begun;
  if (!begun.kind) begun.kind = kind;
  if (!begun.processedDate) {
    begun.processedDate = dateOfLeftovers(base, start, begun, context.options.processedDate);
  }
  LineImage image(context.hudson, movable, begun, context.options.mainZone);
  Leftovers left;
  std::string error;
  const LeftoverSearch search = findLeftovers(base, start, begun, image, left, error);
  if (search != LeftoverSearch::done) {
    const bool hudson = search == LeftoverSearch::hudsonUnreadable;
    setFailure(report, hudson ? LineFailure::hudsonBase : LineFailure::jamBase, error);
    return Step::ended;
  }
  if (left.otherMessages > 0) {
    report.notes.push_back(std::to_string(left.otherMessages) +
                           " messages another program has written to the base since an "
                           "interrupted run are kept");
  }
  if (left.complete) {
    // The messages stay shown whatever happens to their pointers now.
    LastReadChange lastReads;
    if (!completeCounters(base, start, begun)) {
      setFailure(report, LineFailure::jamBase, base.error());
    } else if (!planLastReads(context, line, base, start, movedNumbers(movable, begun.firstNumber),
                              begun.indexLength > 0, true, lastReads, report) ||
               (!lastReads.empty() && !writeLastReads(base, lastReads))) {
      setFailure(report, LineFailure::jamBase, base.error());
      if (!lastReads.empty()) putLastReadsBack(base, lastReads);
      report.failedWhenDone = true;
    } else if (!context.record.done(line.board, line.jamPath, begun.count, error)) {
      setFailure(report, LineFailure::record, error);
    } else {
      report.outcome = LineOutcome::completed;
      report.moved = begun.count;
      report.earlierMessages = static_cast<std::uint32_t>(begun.indexLength / kIndexRecordSize);
    }
    return Step::ended;
  }
  const bool tidied = left.onlyOwn ? cutLeftovers(base, start, begun, report)
                                   : markLeftovers(base, start, left, report);
  if (!tidied || !base.readState(start)) {
    setFailure(report, LineFailure::jamBase, base.error());
    return Step::ended;
  }
  return Step::goOn;
}

// The number the line's first message gets: on after the base's own, and
// from 1 in an empty base numbered from 0, as a reply link of 0 names no
// message. A line whose last number would pass 4294967295 is refused.
Step numberTheLine(JamBaseFiles& base, JamBaseState& start, std::uint32_t count,
                   std::uint32_t& first, LineReport& report) {
  std::uint64_t from = std::uint64_t{start.fixed.baseMsgNum} + start.indexCount();
  if (from == 0) {
    std::string one;
    appendLong(one, 1);
    if (!base.writeAt(JamFile::header, kBaseMsgNumOffset, one) || !base.flush(JamFile::header) ||
        !base.readState(start)) {
      setFailure(report, LineFailure::jamBase, base.error());
      return Step::ended;
    }
    from = 1;
  }
  if (from + count - 1 > std::numeric_limits<std::uint32_t>::max()) {
    setFailure(report, LineFailure::jamBase,
               base.shownPath() + " numbers its next message " + std::to_string(from) +
                   ": the line's " + std::to_string(count) +
                   " messages would be numbered past 4294967295");
    return Step::ended;
  }
  first = static_cast<std::uint32_t>(from);
  return Step::goOn;
}

// The line's work once its base is open and locked; `report` says how it
// ended.
void moveIntoLockedBase(MoveContext& context, const MoveLine& line, const LineState& state,
                        const std::vector<HudsonMessageEntry>& movable, JamBaseFiles& base,
                        LineReport& report) {
  JamBaseState start;
  if (!base.readState(start)) return setFailure(report, LineFailure::jamBase, base.error());
  const AreaKind kind = context.areaKinds.kindOf(context.files, line.jamPath);
  const bool interrupted = state.stage != LineState::Stage::none;
  if (surveyExisting(context, line, interrupted, movable, kind, base, start, report) ==
          Step::ended ||
      (interrupted && recoverInterrupted(context, line, state, movable, kind, base, start,
                                         report) == Step::ended)) {
    return;
  }
  report.earlierMessages = start.indexCount();
  const auto count = static_cast<std::uint32_t>(movable.size());
  std::string error;
  LastReadChange lastReads;
  if (count == 0) {
    // Nothing moved carries nothing; the users' pointers are only counted.
    if (!planLastReads(context, line, base, start, {}, start.indexCount() > 0, interrupted,
                       lastReads, report)) {
      return setFailure(report, LineFailure::jamBase, base.error());
    }
    if (!context.record.done(line.board, line.jamPath, 0, error)) {
      return setFailure(report, LineFailure::record, error);
    }
    report.outcome = LineOutcome::moved;
    return;
  }
  std::uint32_t first = 0;
  if (numberTheLine(base, start, count, first, report) == Step::ended) return;
  if (!planLastReads(context, line, base, start, movedNumbers(movable, first),
                     start.indexCount() > 0, interrupted, lastReads, report)) {
    return setFailure(report, LineFailure::jamBase, base.error());
  }
  const BegunLine begun{count,
                        start.headerLength,
                        start.textLength,
                        start.indexLength,
                        start.fixed.modCounter,
                        first,
                        context.options.processedDate,
                        kind};
  if (!context.record.begun(line.board, line.jamPath, begun, error)) {
    return setFailure(report, LineFailure::record, error);
  }
  LineWriter writer(context, line, base, start, begun, lastReads);
  if (writer.write(movable, report)) report.outcome = LineOutcome::moved;
}

}  // namespace

LineReport moveLine(MoveContext& context, const MoveLine& line) {
  LineReport report;
  const LineState state = context.record.stateOf(line.board, line.jamPath, context.files);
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
  // A base made for a line that fails stays, put back empty: another
  // program may have opened its files meanwhile, as a tosser opens a base's
  // files before it waits for the lock, and would write into files that no
  // longer had a name.
  if (report.outcome == LineOutcome::failed && report.newBase && !report.failedWhenDone) {
    report.notes.push_back("the new base " + base.shownPath() +
                           " stays: another program may have opened it meanwhile");
  }
  return report;
}

}  // namespace tolvex
