// Decoding of the Hudson base's records, little-endian and bounded by the
// record they are taken from.
#include "hudson/hudson_layout.h"

#include <algorithm>

namespace tolvex {

namespace {

using namespace hudson_layout;

// The low byte comes first, so the bytes 0x34 0x12 give 0x1234. Nothing is checked here: the
// caller must make sure that at + 1 is still inside the span.
std::uint16_t word(std::span<const unsigned char> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace

// Reads a length byte at `offset` and the characters after it, as a copy that does not depend on
// the record's buffer. `size` is the field's room for characters, without the length byte.
std::string pascalStringAt(std::span<const unsigned char> record, std::size_t offset,
                           std::size_t size) {
  // This test also keeps the unsigned subtraction below from wrapping round.
  if (offset >= record.size()) return {};
  const std::size_t available = std::min(size, record.size() - offset - 1);
  // A length byte larger than the field or the record is cut down. With a 10-byte record, offset 6
  // and size 8, 3 bytes are available, so a length byte of 5 yields 3 characters.
  const std::size_t length = std::min<std::size_t>(record[offset], available);
  const auto* start = reinterpret_cast<const char*>(record.data() + offset + 1);
  return std::string(start, length);
}

HudsonIndexRecord decodeHudsonIndexRecord(std::span<const unsigned char, kIndexRecordSize> bytes) {
  return {word(bytes, kIndexNumberOffset), bytes[kIndexBoardOffset]};
}

HudsonHeader decodeHudsonHeader(std::span<const unsigned char, kHeaderRecordSize> bytes) {
  HudsonHeader header;
  header.msgNum = word(bytes, kMsgNumOffset);
  header.prevReply = word(bytes, kPrevReplyOffset);
  header.nextReply = word(bytes, kNextReplyOffset);
  header.timesRead = word(bytes, kTimesReadOffset);
  header.startBlock = word(bytes, kStartBlockOffset);
  header.numBlocks = word(bytes, kNumBlocksOffset);
  header.destNet = word(bytes, kDestNetOffset);
  header.destNode = word(bytes, kDestNodeOffset);
  header.origNet = word(bytes, kOrigNetOffset);
  header.origNode = word(bytes, kOrigNodeOffset);
  header.destZone = bytes[kDestZoneOffset];
  header.origZone = bytes[kOrigZoneOffset];
  header.cost = word(bytes, kCostOffset);
  header.msgAttr = bytes[kMsgAttrOffset];
  header.netAttr = bytes[kNetAttrOffset];
  header.board = bytes[kBoardOffset];
  header.postTime = pascalStringAt(bytes, kPostTimeOffset, kPostTimeSize);
  header.postDate = pascalStringAt(bytes, kPostDateOffset, kPostDateSize);
  header.whoTo = pascalStringAt(bytes, kWhoToOffset, kWhoToSize);
  header.whoFrom = pascalStringAt(bytes, kWhoFromOffset, kWhoFromSize);
  header.subject = pascalStringAt(bytes, kSubjectOffset, kSubjectSize);
  return header;
}

}  // namespace tolvex
