// Decoding of the Hudson base's records, little-endian and bounded by the
// record they are taken from.
#include "formats/hudson/hudson_layout.h"

#include <algorithm>

#include "formats/little_endian.h"

namespace tolvex {

using namespace hudson_layout;

// The byte at `offset` is the length and the text follows it; `size` counts the text alone. The
// length is cut to the field and to the record: a length byte of 200 in a field of size 35 gives
// at most 35 characters.
std::string pascalStringAt(std::span<const unsigned char> record, std::size_t offset,
                           std::size_t size) {
  if (offset >= record.size()) return {};
  // The test above keeps `offset` below the record's size, so this subtraction cannot wrap; a
  // length byte that ends the record leaves 0 characters.
  const std::size_t available = std::min(size, record.size() - offset - 1);
  const std::size_t length = std::min<std::size_t>(record[offset], available);
  const auto* start = reinterpret_cast<const char*>(record.data() + offset + 1);
  return std::string(start, length);
}

// pascalStringAt shortens an overlong string without a word, so this is how a caller learns that a
// length byte exceeds its field.
std::optional<HudsonString> overlongString(
    std::span<const unsigned char, kHeaderRecordSize> bytes) {
  struct Field {
    HudsonString string;
    std::size_t offset;
    std::size_t size;
  };
  // The order of the table decides which string is reported when several are too long.
  static constexpr Field kFields[] = {{HudsonString::postTime, kPostTimeOffset, kPostTimeSize},
                                      {HudsonString::postDate, kPostDateOffset, kPostDateSize},
                                      {HudsonString::whoTo, kWhoToOffset, kWhoToSize},
                                      {HudsonString::whoFrom, kWhoFromOffset, kWhoFromSize},
                                      {HudsonString::subject, kSubjectOffset, kSubjectSize}};
  for (const Field& field : kFields) {
    // A length equal to the field's size is a full field, not an overlong one.
    if (bytes[field.offset] > field.size) return field.string;
  }
  return std::nullopt;
}

// The span's fixed extent makes the caller supply a whole record, so the plain indexing needs no
// check of its own.
HudsonIndexRecord decodeHudsonIndexRecord(std::span<const unsigned char, kIndexRecordSize> bytes) {
  return {wordAt(bytes, kIndexNumberOffset), bytes[kIndexBoardOffset]};
}

// The values are taken as stored, with no check of the board or the block numbers. Zones,
// attributes and the board are single bytes, the other numbers little-endian words.
HudsonHeader decodeHudsonHeader(std::span<const unsigned char, kHeaderRecordSize> bytes) {
  HudsonHeader header;
  header.msgNum = wordAt(bytes, kMsgNumOffset);
  header.prevReply = wordAt(bytes, kPrevReplyOffset);
  header.nextReply = wordAt(bytes, kNextReplyOffset);
  header.timesRead = wordAt(bytes, kTimesReadOffset);
  header.startBlock = wordAt(bytes, kStartBlockOffset);
  header.numBlocks = wordAt(bytes, kNumBlocksOffset);
  header.destNet = wordAt(bytes, kDestNetOffset);
  header.destNode = wordAt(bytes, kDestNodeOffset);
  header.origNet = wordAt(bytes, kOrigNetOffset);
  header.origNode = wordAt(bytes, kOrigNodeOffset);
  header.destZone = bytes[kDestZoneOffset];
  header.origZone = bytes[kOrigZoneOffset];
  header.cost = wordAt(bytes, kCostOffset);
  header.msgAttr = bytes[kMsgAttrOffset];
  header.netAttr = bytes[kNetAttrOffset];
  header.board = bytes[kBoardOffset];
  // An overlong string arrives here already cut to its field, so the header alone does not show
  // it; overlongString on the same bytes does.
  header.postTime = pascalStringAt(bytes, kPostTimeOffset, kPostTimeSize);
  header.postDate = pascalStringAt(bytes, kPostDateOffset, kPostDateSize);
  header.whoTo = pascalStringAt(bytes, kWhoToOffset, kWhoToSize);
  header.whoFrom = pascalStringAt(bytes, kWhoFromOffset, kWhoFromSize);
  header.subject = pascalStringAt(bytes, kSubjectOffset, kSubjectSize);
  return header;
}

}  // namespace tolvex
