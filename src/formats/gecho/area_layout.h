// The layout of GEcho's area file, AREAFILE.GE.
//
// A 6-byte header (three little-endian words) is followed by one area block
// per area: the area record of `recordSize` bytes, then `connectionCount`
// connection entries of 9 bytes each, which the program never reads. This
// module is the only place that knows an offset: the reader, the update, the
// area listing and the builders of test files reach every field through it.
// Numbers are decoded explicitly, little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "formats/little_endian.h"
#include "text/short_string.h"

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

// Fields of the area record that the program uses, by their offsets within
// the record.
inline constexpr std::size_t kAreaTagOffset = 0;
inline constexpr std::size_t kAreaTagSize = 51;
inline constexpr std::size_t kMessageBasePathOffset = 112;
inline constexpr std::size_t kMessageBasePathSize = 51;
inline constexpr std::size_t kBoardNumberOffset = 224;
inline constexpr std::size_t kAreaOptionsOffset = 227;
inline constexpr std::size_t kMessageBaseTypeOffset = 242;

// GEcho's other fields of the record, which the program never interprets or
// writes; the builders of test files fill them as GEcho does. The type word at
// 242 is the area's format (low byte) and its extra options (high byte).
inline constexpr std::size_t kCommentOffset = 51;
inline constexpr std::size_t kCommentSize = 61;
inline constexpr std::size_t kOriginOffset = 163;
inline constexpr std::size_t kOriginSize = 61;
inline constexpr std::size_t kGroupOffset = 226;
inline constexpr std::size_t kOriginNumberOffset = 229;
inline constexpr std::size_t kAddressNumberOffset = 230;
inline constexpr std::size_t kSeenByOffset = 231;
inline constexpr std::size_t kMaxMessagesOffset = 235;
inline constexpr std::size_t kMaxDaysOffset = 237;
inline constexpr std::size_t kMaxReceivedDaysOffset = 239;
inline constexpr std::size_t kAreaTypeOffset = 241;
inline constexpr std::size_t kFormatOffset = kMessageBaseTypeOffset;
inline constexpr std::size_t kExtraOptionsOffset = 243;

// Fields of a connection entry, by their offsets within the entry.
inline constexpr std::size_t kConnectionZoneOffset = 0;
inline constexpr std::size_t kConnectionNetOffset = 2;
inline constexpr std::size_t kConnectionNodeOffset = 4;
inline constexpr std::size_t kConnectionPointOffset = 6;
inline constexpr std::size_t kConnectionStatusOffset = 8;
/// The smallest record that holds every field the program uses.
inline constexpr std::size_t kMinimumRecordSize = 244;
/// The record buffer of the reader; larger records are read whole all the same.
inline constexpr std::size_t kRecordBufferSize = 1024;

inline constexpr std::uint16_t kIgnoredAreaFlag = 0x10;
}  // namespace area_layout

/// The area formats of GEcho (the low byte of `messageBaseType`).
namespace area_format {
inline constexpr std::uint8_t kPassthru = 0;
inline constexpr std::uint8_t kHudson = 1;
inline constexpr std::uint8_t kMsg = 2;
inline constexpr std::uint8_t kJam = 3;
inline constexpr std::uint8_t kPcBoard = 4;
inline constexpr std::uint8_t kSquish = 5;
}  // namespace area_format

/// GEcho's area types (the byte at `kAreaTypeOffset`).
namespace area_type {
inline constexpr std::uint8_t kEchomail = 0;
inline constexpr std::uint8_t kNetmail = 1;
inline constexpr std::uint8_t kLocal = 2;
inline constexpr std::uint8_t kBadEchomail = 3;
inline constexpr std::uint8_t kPersonal = 4;
}  // namespace area_type

namespace area_layout {
/// The whole type word of a Hudson area: the format without extra options.
inline constexpr std::uint16_t kBaseTypeHudson = area_format::kHudson;
/// The byte the update writes into the low byte of the type word.
inline constexpr std::uint8_t kBaseTypeJam = area_format::kJam;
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

/// The bytes from a position up to the first NUL, at most 255 of them.
ShortString textAt(std::span<const unsigned char> buffer, std::size_t position);
/// The header decoded from its 6 bytes.
AreaHeader decodeAreaHeader(std::span<const unsigned char, area_layout::kHeaderSize> bytes);

/// One area record as the program and the area listing read it.
struct DecodedArea {
  /// The file offset of the record.
  std::uint32_t recordOffset = 0;
  ShortString tag;
  /// The message base path field up to its NUL (at most 51 bytes).
  ShortString path;
  std::uint16_t board = 0;
  std::uint16_t options = 0;
  std::uint16_t messageBaseType = 0;
  /// The low byte of `messageBaseType`.
  std::uint8_t format = 0;

  bool ignored() const { return (options & area_layout::kIgnoredAreaFlag) != 0; }
  bool hudson() const { return messageBaseType == area_layout::kBaseTypeHudson; }
};

/// The fields of one area record of at least 244 bytes (a field beyond a
/// shorter buffer reads as 0 or "") that lies at `recordOffset` in its file.
DecodedArea decodeAreaRecord(std::span<const unsigned char> record, std::uint32_t recordOffset);

/// A whole area file as the decoder finds it.
struct DecodedAreaFile {
  AreaHeader header;
  std::vector<DecodedArea> areas;
  /// The header is short, a record smaller than 244 bytes, or the last block
  /// is incomplete (it is not in `areas`).
  bool damaged = false;
};

/// Decodes every whole area block of an AREAFILE.GE image.
DecodedAreaFile decodeAreaFile(std::string_view bytes);

/// 9 x connectionCount, in 32-bit arithmetic.
std::uint32_t connectionBytesOf(const AreaHeader& header);
/// recordSize + connectionBytes: the size of one area block, 32-bit.
std::uint32_t areaStrideOf(const AreaHeader& header);

}  // namespace tolvex
