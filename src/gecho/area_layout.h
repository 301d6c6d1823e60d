// The layout of GEcho's area file, AREAFILE.GE.
//
// A 6-byte header (three little-endian words) is followed by one area block
// per area: the area record of `recordSize` bytes, then `connectionCount`
// connection entries of 9 bytes each, which the program never reads. This
// module is the only place that knows an offset; the reader and the update
// reach every field through it. Numbers are decoded explicitly, little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "console/text/short_string.h"

namespace tolvex {

struct AreaHeader {
  std::uint16_t headerFirstWord = 0;
  std::uint16_t recordSize = 0;
  std::uint16_t connectionCount = 0;
};

namespace area_layout {
/// The area file's name in the GEcho directory.
inline constexpr char kAreaFileName[] = "AREAFILE.GE";
inline constexpr std::size_t kHeaderSize = 6;
inline constexpr std::size_t kHeaderFirstWordOffset = 0;
inline constexpr std::size_t kRecordSizeOffset = 2;
inline constexpr std::size_t kConnectionCountOffset = 4;
inline constexpr std::size_t kConnectionEntrySize = 9;

// Fields of the area record, by their offsets within the record.
inline constexpr std::size_t kAreaTagOffset = 0;
inline constexpr std::size_t kAreaTagSize = 51;
inline constexpr std::size_t kMessageBasePathOffset = 112;
inline constexpr std::size_t kMessageBasePathSize = 51;
inline constexpr std::size_t kBoardNumberOffset = 224;
inline constexpr std::size_t kAreaOptionsOffset = 227;
/// GEcho's area type: echomail, netmail, local, bad echomail or personal mail.
inline constexpr std::size_t kAreaTypeOffset = 241;
inline constexpr std::size_t kMessageBaseTypeOffset = 242;
/// The smallest record that holds every field the program uses.
inline constexpr std::size_t kMinimumRecordSize = 244;
/// The record buffer of the reader; larger records are read whole all the same.
inline constexpr std::size_t kRecordBufferSize = 1024;

inline constexpr std::uint16_t kIgnoredAreaFlag = 0x10;
inline constexpr std::uint16_t kBaseTypeHudson = 1;
inline constexpr std::uint8_t kBaseTypeJam = 3;

// The values of the area type byte.
inline constexpr std::uint8_t kEchomailArea = 0;
inline constexpr std::uint8_t kNetmailArea = 1;
inline constexpr std::uint8_t kLocalArea = 2;
inline constexpr std::uint8_t kBadEchomailArea = 3;
inline constexpr std::uint8_t kPersonalArea = 4;
}  // namespace area_layout

/// A digest of the area records of a file (FNV-1a, 64 bits), taken when the
/// file is read and again before it is written, to see that it still holds
/// what was read: another program may change it while the operator chooses.
class RecordDigest {
 public:
  void add(std::span<const unsigned char> record);
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 0xcbf29ce484222325ULL;
};

/// The little-endian word at a position of a buffer.
std::uint16_t wordAt(std::span<const unsigned char> buffer, std::size_t position);
/// The bytes from a position up to the first NUL, at most 255 of them.
ShortString textAt(std::span<const unsigned char> buffer, std::size_t position);
/// The header decoded from its 6 bytes.
AreaHeader decodeAreaHeader(std::span<const unsigned char, area_layout::kHeaderSize> bytes);
/// 9 x connectionCount, in 32-bit arithmetic.
std::uint32_t connectionBytesOf(const AreaHeader& header);
/// recordSize + connectionBytes: the size of one area block, 32-bit.
std::uint32_t areaStrideOf(const AreaHeader& header);

}  // namespace tolvex
