// Writes area records field by field at GEcho's offsets and reads whole area
// files back block by block.
#include "gecho/area_file_builder.h"

#include <algorithm>
#include <span>

namespace tolvex {

using namespace std::literals;

namespace {

// GEcho's fields that the program itself never touches, by record offset.
constexpr std::size_t kCommentOffset = 51;
constexpr std::size_t kCommentSize = 61;
constexpr std::size_t kOriginOffset = 163;
constexpr std::size_t kOriginSize = 61;
constexpr std::size_t kGroupOffset = 226;
constexpr std::size_t kOriginNumberOffset = 229;
constexpr std::size_t kAddressNumberOffset = 230;
constexpr std::size_t kSeenByOffset = 231;
constexpr std::size_t kMaxMessagesOffset = 235;
constexpr std::size_t kMaxDaysOffset = 237;
constexpr std::size_t kMaxReceivedDaysOffset = 239;
constexpr std::size_t kAreaTypeOffset = 241;
constexpr std::size_t kFormatOffset = 242;
constexpr std::size_t kExtraOptionsOffset = 243;

void putByte(std::string& out, std::size_t at, std::uint8_t value) {
  out[at] = static_cast<char>(value);
}

// Low byte first: 712 (0x02C8) is stored as C8 02. The string must already be long enough, because
// putByte assigns by index and does not grow it.
void putWord(std::string& out, std::size_t at, std::uint16_t value) {
  putByte(out, at, static_cast<std::uint8_t>(value & 0xFF));
  putByte(out, at + 1, static_cast<std::uint8_t>(value >> 8));
}

void putLong(std::string& out, std::size_t at, std::uint32_t value) {
  putWord(out, at, static_cast<std::uint16_t>(value & 0xFFFF));
  putWord(out, at + 2, static_cast<std::uint16_t>(value >> 16));
}

// A NUL-terminated text in a field of `size` bytes; the rest of the field
// stays NUL, and a text that does not fit is cut before the NUL.
void putText(std::string& out, std::size_t at, std::size_t size, std::string_view text) {
  // One byte is held back for the NUL, so a 51-byte field takes at most 50 characters. The NUL
  // itself is not written here, so the field must still be zero-filled.
  const std::size_t length = std::min(text.size(), size - 1);
  // Replaces as many bytes as it inserts, so the record keeps its length and the later fields
  // their offsets.
  out.replace(at, length, text.substr(0, length));
}

void appendConnection(std::string& out, const ConnectionEntry& entry) {
  std::string bytes(area_layout::kConnectionEntrySize, '\0');
  putWord(bytes, 0, entry.zone);
  putWord(bytes, 2, entry.net);
  putWord(bytes, 4, entry.node);
  putWord(bytes, 6, entry.point);
  putByte(bytes, 8, entry.status);
  out += bytes;
}

// Bytes a later GEcho keeps behind the 244 bytes of its own record: never
// zero, and different from record to record.
char tailByte(std::size_t index, std::size_t offset) {
  // The remainder is 0 to 93, so the byte lies between 0x21 and 0x7E. At offset 244 record 0 gets
  // 0x31 and record 1 gets 0x3E; the pattern comes round again after 94 records.
  return static_cast<char>(0x21 + (offset * 7 + index * 13) % 94);
}

std::span<const unsigned char> asBytes(std::string_view bytes) {
  return {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
}

}  // namespace

AreaSpec hudsonArea(std::string tag, std::uint16_t board) {
  AreaSpec area;
  // Must run before the tag is moved into the area below, since a moved-from string no longer has
  // a dependable content.
  area.comment = "Echo area " + tag;
  area.origin = "Pointless Point BBS, Bern (2:301/712)";
  area.tag = std::move(tag);
  area.board = board;
  area.originNumber = 1;
  area.connections = {{2, 301, 1, 0, 0x00}, {2, 301, 712, 3, 0x02}};
  return area;
}

AreaSpec jamArea(std::string tag, std::uint16_t board, std::string path) {
  // Starts from a Hudson area and changes only path and format, so the type word becomes 3 and
  // hudson() is false for it. A path of more than 50 bytes is cut when the record is written.
  AreaSpec area = hudsonArea(std::move(tag), board);
  area.path = std::move(path);
  area.format = area_format::kJam;
  return area;
}

AreaSpec otherArea(std::string tag, std::uint16_t board, std::uint8_t format) {
  AreaSpec area = hudsonArea(std::move(tag), board);
  area.format = format;
  // Only the *.MSG format gets a path, a directory named after the tag's first 8 bytes:
  // NET_GERMANY ends in NET_GERM. For other formats the path stays empty.
  if (format == area_format::kMsg) area.path = "C:\\FIDO\\MSG\\" + area.tag.substr(0, 8) + "\\";
  return area;
}

AreaFileBuilder& AreaFileBuilder::headerFirstWord(std::uint16_t value) {
  header_.headerFirstWord = value;
  return *this;
}

AreaFileBuilder& AreaFileBuilder::recordSize(std::uint16_t value) {
  header_.recordSize = value;
  return *this;
}

AreaFileBuilder& AreaFileBuilder::connectionCount(std::uint16_t value) {
  header_.connectionCount = value;
  return *this;
}

AreaFileBuilder& AreaFileBuilder::add(AreaSpec area) {
  areas_.push_back(std::move(area));
  return *this;
}

std::uint32_t AreaFileBuilder::recordOffset(std::size_t index) const {
  // Uses the header values at the time of the call, so record size and connection count have to be
  // set first. With 244-byte records and 2 connections the stride is 262, and area 2 starts at
  // 530. The index is not compared with the number of areas.
  return static_cast<std::uint32_t>(area_layout::kHeaderSize + index * areaStrideOf(header_));
}

std::string AreaFileBuilder::bytes() const {
  std::string out(area_layout::kHeaderSize, '\0');
  putWord(out, area_layout::kHeaderFirstWordOffset, header_.headerFirstWord);
  putWord(out, area_layout::kRecordSizeOffset, header_.recordSize);
  putWord(out, area_layout::kConnectionCountOffset, header_.connectionCount);
  // Each turn appends recordSize bytes and then 9 for each connection the header counts, which is
  // the stride recordOffset() multiplies by.
  for (std::size_t i = 0; i < areas_.size(); ++i) {
    out += recordBytes(areas_[i], i);
    out += connectionBlock(areas_[i]);
  }
  return out;
}

// A record is laid out in GEcho's full size and then cut to the file's
// record size, so that small record sizes make truncated records.
std::string AreaFileBuilder::recordBytes(const AreaSpec& area, std::size_t index) const {
  // The field offsets below reach byte 243, so the working buffer needs 244 bytes even when the
  // header asks for smaller records.
  const std::size_t size =
      std::max<std::size_t>(header_.recordSize, area_layout::kMinimumRecordSize);
  std::string record(size, '\0');
  putText(record, kCommentOffset, kCommentSize, area.comment);
  putText(record, area_layout::kMessageBasePathOffset, area_layout::kMessageBasePathSize,
          area.path);
  putText(record, kOriginOffset, kOriginSize, area.origin);
  putWord(record, area_layout::kBoardNumberOffset, area.board);
  putByte(record, kGroupOffset, static_cast<std::uint8_t>(area.group));
  putWord(record, area_layout::kAreaOptionsOffset, area.options);
  putByte(record, kOriginNumberOffset, area.originNumber);
  putByte(record, kAddressNumberOffset, area.addressNumber);
  putLong(record, kSeenByOffset, area.seenBy);
  putWord(record, kMaxMessagesOffset, area.maxMessages);
  putWord(record, kMaxDaysOffset, area.maxDays);
  putWord(record, kMaxReceivedDaysOffset, area.maxReceivedDays);
  putByte(record, kAreaTypeOffset, area.areaType);
  putByte(record, kFormatOffset, area.format);
  putByte(record, kExtraOptionsOffset, area.extraOptions);
  // The tag goes last: a long one runs on over the comment as it would in
  // a file whose tag field has no NUL.
  if (area.tag.size() < area_layout::kAreaTagSize) {
    putText(record, area_layout::kAreaTagOffset, area_layout::kAreaTagSize, area.tag);
  } else {
    // At most 111 bytes are copied, which leaves byte 111 for the NUL and the path at 112
    // untouched. A 60-byte tag covers the first 9 bytes of the comment and has its NUL at byte 60;
    // comment text behind that stays.
    const std::size_t length = std::min(area.tag.size(), area_layout::kMessageBasePathOffset - 1);
    record.replace(area_layout::kAreaTagOffset, length, area.tag.substr(0, length));
    record[length] = '\0';
  }
  for (std::size_t at = area_layout::kMinimumRecordSize; at < size; ++at) {
    record[at] = tailByte(index, at);
  }
  record.resize(header_.recordSize);
  return record;
}

std::string AreaFileBuilder::connectionBlock(const AreaSpec& area) const {
  std::string block;
  // Counts to the header's number, not the area's own: with a count of 3, an area with one link
  // gets two zero entries, so every block has the same size.
  for (std::size_t i = 0; i < header_.connectionCount; ++i) {
    appendConnection(block, i < area.connections.size() ? area.connections[i] : ConnectionEntry{});
  }
  return block;
}

std::string setupFileImage(std::uint16_t revision, std::size_t length) {
  // At least 2 bytes are kept, because the revision word is written whatever length was asked for.
  std::string out(std::max<std::size_t>(length, 2), '\0');
  putWord(out, 0, revision);
  // Sysop name, system name and the main address, as a setup file begins;
  // the rest holds non-zero bytes the program never looks at.
  constexpr std::string_view kSetupText =
      "Ruth Imbach\0Pointless Point BBS\0\x02\x00\x2D\x01\xC8\x02"sv;
  // The text is a string_view literal, so its inner NULs count and all 38 bytes go to offsets 2 to
  // 39. After them come fillers from 0x30 to 0x6C. A short length simply cuts the text.
  for (std::size_t at = 2; at < out.size(); ++at) {
    const std::size_t i = at - 2;
    out[at] = i < kSetupText.size() ? kSetupText[i] : static_cast<char>(0x30 + i % 61);
  }
  return out;
}

DecodedAreaFile decodeAreaFile(std::string_view bytes) {
  DecodedAreaFile file;
  if (bytes.size() < area_layout::kHeaderSize) {
    file.damaged = true;
    return file;
  }
  const auto all = asBytes(bytes);
  file.header = decodeAreaHeader(all.first<area_layout::kHeaderSize>());
  const std::size_t recordSize = file.header.recordSize;
  const std::size_t stride = areaStrideOf(file.header);
  // A smaller record would not hold the type byte that the loop reads by plain index. The check
  // also keeps the stride from being 0, with which the loop would not advance.
  if (recordSize < area_layout::kMinimumRecordSize) {
    file.damaged = true;
    return file;
  }
  std::size_t offset = area_layout::kHeaderSize;
  for (; offset + stride <= bytes.size(); offset += stride) {
    const auto record = all.subspan(offset, recordSize);
    DecodedArea area;
    area.recordOffset = static_cast<std::uint32_t>(offset);
    // The tag is not cut to its field, so an overlong one comes back as far as its NUL. The path
    // is cut, since without a NUL it would run on into the origin line.
    area.tag = textAt(record, area_layout::kAreaTagOffset);
    area.path = leftPart(textAt(record, area_layout::kMessageBasePathOffset),
                         area_layout::kMessageBasePathSize);
    area.board = wordAt(record, area_layout::kBoardNumberOffset);
    area.options = wordAt(record, area_layout::kAreaOptionsOffset);
    area.messageBaseType = wordAt(record, area_layout::kMessageBaseTypeOffset);
    area.format = record[area_layout::kMessageBaseTypeOffset];
    file.areas.push_back(area);
  }
  // Bytes left after the last whole block mean an incomplete one. With a stride of 262, 530 bytes
  // hold two areas exactly, while 600 bytes give the same two and set the flag. A bare 6-byte
  // header gives no areas and no damage.
  file.damaged = offset != bytes.size();
  return file;
}

}  // namespace tolvex
