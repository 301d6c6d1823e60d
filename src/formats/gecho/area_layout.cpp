// Decoding of AREAFILE.GE's numbers and texts, little-endian and bounded by
// the buffer they are taken from.
#include "formats/gecho/area_layout.h"

#include <algorithm>
#include <string_view>

namespace tolvex {

namespace {

std::uint8_t byteAt(std::span<const unsigned char> buffer, std::size_t position) {
  return position < buffer.size() ? buffer[position] : 0;
}

}  // namespace

// Without a NUL, find gives npos and substr keeps all the available bytes, so the text ends at the
// buffer's end or after kMaxLength bytes.
ShortString textAt(std::span<const unsigned char> buffer, std::size_t position) {
  if (position >= buffer.size()) return {};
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

// The product needs 32 bits: 65535 connections take 589815 bytes, far more than a 16-bit word
// holds.
std::uint32_t connectionBytesOf(const AreaHeader& header) {
  return std::uint32_t{area_layout::kConnectionEntrySize} * header.connectionCount;
}

std::uint32_t areaStrideOf(const AreaHeader& header) {
  return std::uint32_t{header.recordSize} + connectionBytesOf(header);
}

DecodedArea decodeAreaRecord(std::span<const unsigned char> record, std::uint32_t recordOffset) {
  DecodedArea area;
  area.recordOffset = recordOffset;
  area.tag = textAt(record, area_layout::kAreaTagOffset);
  // A path field without a NUL would run on into the field after it; leftPart cuts it at the
  // field's 51 bytes.
  area.path = leftPart(textAt(record, area_layout::kMessageBasePathOffset),
                       area_layout::kMessageBasePathSize);
  area.board = wordAt(record, area_layout::kBoardNumberOffset);
  area.options = wordAt(record, area_layout::kAreaOptionsOffset);
  area.messageBaseType = wordAt(record, area_layout::kMessageBaseTypeOffset);
  area.format = byteAt(record, area_layout::kFormatOffset);
  return area;
}

DecodedAreaFile decodeAreaFile(std::string_view bytes) {
  DecodedAreaFile file;
  // Taking the first 6 bytes below requires that they exist.
  if (bytes.size() < area_layout::kHeaderSize) {
    file.damaged = true;
    return file;
  }
  const auto all = bytesOf(bytes);
  file.header = decodeAreaHeader(all.first<area_layout::kHeaderSize>());
  const std::size_t recordSize = file.header.recordSize;
  const std::size_t stride = areaStrideOf(file.header);
  // This also keeps the stride above zero, without which the loop below would never advance.
  if (recordSize < area_layout::kMinimumRecordSize) {
    file.damaged = true;
    return file;
  }
  std::size_t offset = area_layout::kHeaderSize;
  // With records of 244 bytes and 10 connections the stride is 334. In a file of 1000 bytes,
  // blocks start at 6 and 340; one at 674 would end at 1008, so it is left out and the file is
  // marked damaged.
  for (; offset + stride <= bytes.size(); offset += stride) {
    file.areas.push_back(
        decodeAreaRecord(all.subspan(offset, recordSize), static_cast<std::uint32_t>(offset)));
  }
  // The areas decoded so far are kept in a damaged file. A file of just the header is whole and
  // has no areas.
  file.damaged = offset != bytes.size();
  return file;
}

// The state carries over from call to call, so the records must be added in the same order both
// times for the values to compare. The product wraps at 64 bits, as unsigned arithmetic does.
void RecordDigest::add(std::span<const unsigned char> record) {
  for (const unsigned char byte : record) {
    value_ = (value_ ^ byte) * 0x100000001b3ULL;
  }
}

}  // namespace tolvex
