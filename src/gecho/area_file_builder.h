// Whole SETUP.GE and AREAFILE.GE images as GEcho lays them out, and a decoder
// of whole area files.
//
// The builder fills every byte of a record the way GEcho would: tag, comment,
// message base path, origin line, board, group, options, purge limits, area
// type, format and extra options, then the connection block with the
// addresses of linked systems. Records larger than GEcho's own 244 bytes get
// non-zero bytes in their tail, as a later GEcho would write there. Test
// fixtures, the sample setup and the area listing build on it, so that checks
// of "nothing else changed" compare real content. Images are byte strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/text/short_string.h"
#include "gecho/area_layout.h"

namespace tolvex {

/// The area formats of GEcho (the low byte of `messageBaseType`).
namespace area_format {
inline constexpr std::uint8_t kPassthru = 0;
inline constexpr std::uint8_t kHudson = 1;
inline constexpr std::uint8_t kMsg = 2;
inline constexpr std::uint8_t kJam = 3;
inline constexpr std::uint8_t kPcBoard = 4;
inline constexpr std::uint8_t kSquish = 5;
}  // namespace area_format

/// One connection entry: a linked system's address and its status bits.
struct ConnectionEntry {
  std::uint16_t zone = 0;
  std::uint16_t net = 0;
  std::uint16_t node = 0;
  std::uint16_t point = 0;
  std::uint8_t status = 0;
};

/// One area record as the builder writes it. Texts are code page 437 bytes;
/// a tag of 51 or more bytes runs on over the comment, as a damaged or hostile
/// file would hold it.
struct AreaSpec {
  std::string tag;
  std::string comment;
  std::string path;
  std::string origin;
  std::uint16_t board = 0;
  char group = 'A';
  std::uint16_t options = 0x0009;  // import SEEN-BYs, visible
  std::uint8_t originNumber = 0;
  std::uint8_t addressNumber = 0;
  std::uint32_t seenBy = 0x00000001;
  std::uint16_t maxMessages = 500;
  std::uint16_t maxDays = 60;
  std::uint16_t maxReceivedDays = 14;
  std::uint8_t areaType = 0;  // echomail
  std::uint8_t format = area_format::kHudson;
  std::uint8_t extraOptions = 0;
  /// Entries beyond the file's connection count are dropped; missing ones are zero.
  std::vector<ConnectionEntry> connections;
};

/// An ordinary Hudson echo area with realistic comment, origin and links.
AreaSpec hudsonArea(std::string tag, std::uint16_t board);
/// An ordinary JAM echo area stored in the given JAM base path.
AreaSpec jamArea(std::string tag, std::uint16_t board, std::string path);
/// An area of another format (*.MSG, Squish, passthru ...).
AreaSpec otherArea(std::string tag, std::uint16_t board, std::uint8_t format);

/// Builds an AREAFILE.GE image area by area.
class AreaFileBuilder {
 public:
  AreaFileBuilder& headerFirstWord(std::uint16_t value);
  AreaFileBuilder& recordSize(std::uint16_t value);
  AreaFileBuilder& connectionCount(std::uint16_t value);
  AreaFileBuilder& add(AreaSpec area);

  std::uint16_t recordSize() const { return header_.recordSize; }
  std::uint16_t connectionCount() const { return header_.connectionCount; }
  std::size_t areaCount() const { return areas_.size(); }
  /// The file offset of the record of area `index` (0-based).
  std::uint32_t recordOffset(std::size_t index) const;

  /// The whole file: header and every area block.
  std::string bytes() const;

 private:
  std::string recordBytes(const AreaSpec& area, std::size_t index) const;
  std::string connectionBlock(const AreaSpec& area) const;

  AreaHeader header_{6, area_layout::kMinimumRecordSize, 2};
  std::vector<AreaSpec> areas_;
};

/// A SETUP.GE image: the revision word, then setup bytes up to `length` in all.
std::string setupFileImage(std::uint16_t revision, std::size_t length = 2048);

/// One area as the decoder finds it.
struct DecodedArea {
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

}  // namespace tolvex
