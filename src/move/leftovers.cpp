#include "move/leftovers.h"

#include <algorithm>

#include "move/done_record.h"
#include "move/line_image.h"

namespace tolvex {

namespace {

using namespace jam_layout;

/// The tail of one file, compared piece after piece with what the line
/// writes there, until a piece differs or the file ends.
class TailMatch {
 public:
  TailMatch(JamBaseFiles& base, JamFile file, std::int64_t start, std::int64_t end)
      : base_(base), file_(file), position_(start), end_(end), start_(start) {}

  /// Compares the next piece: `whole` when the file holds all of it; false
  /// when the file cannot be read.
  bool compare(const std::string& expected, bool& whole) {
    whole = false;
    if (!matching_) return true;
    const auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(expected.size()), end_ - position_));
    bytes_.resize(n);
    if (n > 0 && !base_.readAt(file_, position_, bytes_.data(), n)) return false;
    const auto differs = std::mismatch(bytes_.begin(), bytes_.end(), expected.begin()).first;
    const auto same = static_cast<std::size_t>(differs - bytes_.begin());
    position_ += static_cast<std::int64_t>(same);
    whole = same == expected.size();
    matching_ = whole;
    return true;
  }

  bool matching() const { return matching_; }
  /// The bytes from the start of the tail that are the line's.
  std::int64_t matched() const { return position_ - start_; }
  /// Whether the whole tail is the line's.
  bool all() const { return position_ == end_; }

 private:
  JamBaseFiles& base_;
  JamFile file_;
  std::int64_t position_;
  std::int64_t end_;
  std::int64_t start_;
  std::string bytes_;
  bool matching_ = true;
};

struct OwnHeader {
  std::uint32_t offset = 0;
  std::int64_t end = 0;
};

}  // namespace

LeftoverSearch findLeftovers(JamBaseFiles& base, const JamBaseState& state, const BegunLine& begun,
                             LineImage& image, Leftovers& found, std::string& error) {
  found = Leftovers{};
  // A base cut back since (packed, or made anew) holds nothing known to be
  // the line's: all of it is kept.
  if (state.textLength < begun.textLength || state.headerLength < begun.headerLength ||
      state.indexLength < begun.indexLength) {
    return LeftoverSearch::done;
  }
  const auto firstRecord = static_cast<std::uint32_t>(begun.indexLength / kIndexRecordSize);
  std::vector<JamIndexRecord> records;
  if (!base.readIndex(firstRecord, state.indexCount() - firstRecord, records)) {
    error = base.error();
    return LeftoverSearch::baseUnreadable;
  }
  TailMatch texts(base, JamFile::text, begun.textLength, state.textLength);
  TailMatch headers(base, JamFile::header, begun.headerLength, state.headerLength);
  std::vector<OwnHeader> own;
  std::uint32_t ownRecords = 0;
  bool recordsMatching = true;
  bool allTexts = true;
  std::uint32_t messages = 0;
  LineMessage message;
  std::string record;
  while (!image.atEnd() && (texts.matching() || headers.matching())) {
    if (!image.next(message, error)) return LeftoverSearch::hudsonUnreadable;
    ++messages;
    bool textWhole = false;
    bool headerWhole = false;
    if (!texts.compare(message.text, textWhole) || !headers.compare(message.header, headerWhole)) {
      error = base.error();
      return LeftoverSearch::baseUnreadable;
    }
    allTexts = allTexts && textWhole;
    if (headerWhole) {
      own.push_back({static_cast<std::uint32_t>(message.headerOffset),
                     message.headerOffset + static_cast<std::int64_t>(message.header.size())});
    }
    // An index record is the line's only when it names the line's header.
    record.clear();
    if (ownRecords < records.size()) appendIndexRecord(record, records[ownRecords]);
    recordsMatching = recordsMatching && headerWhole && record == message.indexRecord;
    if (recordsMatching) ++ownRecords;
  }
  // No header is the line's where another program's index record names a
  // header: a coincidence of bytes never gives another's header away.
  std::int64_t othersStart = state.headerLength;
  for (std::size_t i = ownRecords; i < records.size(); ++i) {
    if (!records[i].empty() && records[i].headerOffset >= begun.headerLength) {
      othersStart = std::min<std::int64_t>(othersStart, records[i].headerOffset);
    }
  }
  for (const OwnHeader& header : own) {
    if (header.end > othersStart) break;
    found.headers.push_back(header.offset);
  }
  found.indexRecords = std::min(ownRecords, static_cast<std::uint32_t>(found.headers.size()));
  for (std::size_t i = found.indexRecords; i < records.size(); ++i) {
    if (!records[i].empty()) ++found.otherMessages;
  }
  found.textBytes = texts.matched();
  found.headerBytes = headers.matched();
  found.onlyOwn = texts.all() && headers.all() && found.indexRecords == records.size();
  found.complete =
      image.atEnd() && messages == begun.count && allTexts && found.indexRecords == begun.count;
  return LeftoverSearch::done;
}

}  // namespace tolvex
