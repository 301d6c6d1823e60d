// Decoding of AREAFILE.GE's numbers and texts, little-endian and bounded by
// the buffer they are taken from.
#include "gecho/area_layout.h"

#include <algorithm>
#include <string_view>

namespace tolvex {

std::uint16_t wordAt(std::span<const unsigned char> buffer, std::size_t position) {
  // Both bytes must be present: in a 6-byte buffer position 4 is read, while position 5 gives 0.
  if (position + 2 > buffer.size()) return 0;
  return static_cast<std::uint16_t>(buffer[position] | (buffer[position + 1] << 8));
}

ShortString textAt(std::span<const unsigned char> buffer, std::size_t position) {
  if (position >= buffer.size()) return {};
  // The length is capped before the search, so a text without a NUL ends at the cap or the
  // buffer's end.
  const std::size_t available = std::min(buffer.size() - position, ShortString::kMaxLength);
  const auto* start = reinterpret_cast<const char*>(buffer.data() + position);
  const std::string_view bytes(start, available);
  return ShortString(bytes.substr(0, bytes.find('\0')));
}

AreaHeader decodeAreaHeader(std::span<const unsigned char, area_layout::kHeaderSize> bytes) {
  AreaHeader header;
  header.headerFirstWord = wordAt(bytes, area_layout::kHeaderFirstWordOffset);
  header.recordSize = wordAt(bytes, area_layout::kRecordSizeOffset);
  header.connectionCount = wordAt(bytes, area_layout::kConnectionCountOffset);
  return header;
}

std::uint32_t connectionBytesOf(const AreaHeader& header) {
  // Widened first, since 9 x 65535 = 589815 does not fit a word.
  return std::uint32_t{area_layout::kConnectionEntrySize} * header.connectionCount;
}

std::uint32_t areaStrideOf(const AreaHeader& header) {
  // Records of 244 bytes with 2 connections give 244 + 18 = 262.
  return std::uint32_t{header.recordSize} + connectionBytesOf(header);
}

void RecordDigest::add(std::span<const unsigned char> record) {
  for (const unsigned char byte : record) {
    // Each byte is mixed in before the multiplication, so order counts. Successive calls continue
    // one digest, and record boundaries leave no trace in it.
    value_ = (value_ ^ byte) * 0x100000001b3ULL;
  }
}

}  // namespace tolvex
