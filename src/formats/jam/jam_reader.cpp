/*
 * Loads the four files of a base into memory, then goes over the header bytes twice. The first
 * pass follows the index records, builds the messages and refuses the base at the first record
 * that does not hold together. The second steps from header to header and only counts. Both rely
 * on headerAt for bounds, and the second needs the set of offsets the first one gathered.
 */
#include "formats/jam/jam_reader.h"

#include <set>
#include <span>

#include "dos/dos_files.h"
#include "text/code_page.h"

namespace tolvex {

namespace {

using namespace jam_layout;

using Bytes = std::string;

// `at` must not exceed the string's size, or the unsigned subtraction wraps. The view borrows the
// string's bytes.
std::span<const unsigned char> asBytes(const Bytes& bytes, std::size_t at = 0) {
  return {reinterpret_cast<const unsigned char*>(bytes.data()) + at, bytes.size() - at};
}

// The header at an offset of .JHR, when it is there whole: its fixed part and
// the end of its subfields.
bool headerAt(const Bytes& jhr, std::uint64_t offset, JamMessageHeader& header,
              std::uint64_t& end) {
  // The sum is 64-bit, so an offset near the 32-bit limit cannot wrap past this check, which must
  // precede asBytes.
  if (offset + kMessageHeaderSize > jhr.size()) return false;
  const auto bytes = asBytes(jhr, static_cast<std::size_t>(offset));
  if (!hasJamSignature(bytes)) return false;
  header = decodeMessageHeader(bytes.first<kMessageHeaderSize>());
  // A header at 1024 with 40 subfield bytes ends at 1024 + 76 + 40 = 1140. On failure here both
  // outputs are already overwritten.
  end = offset + kMessageHeaderSize + header.subfieldLen;
  return end <= jhr.size();
}

}  // namespace

// The pointer leads into this message's own subfields, so it lasts only while they stay unchanged.
// HiID is not compared.
const std::string* JamMessage::field(std::uint16_t loId) const {
  for (const JamSubfield& subfield : subfields) {
    if (subfield.loId == loId) return &subfield.data;
  }
  return nullptr;
}

std::vector<std::string> JamMessage::fields(std::uint16_t loId) const {
  std::vector<std::string> found;
  for (const JamSubfield& subfield : subfields) {
    if (subfield.loId == loId) found.push_back(subfield.data);
  }
  return found;
}

std::optional<JamBaseImage> readJamBase(DosFiles& files, const HostEncoding& encoding,
                                        const ShortString& basePath, std::string& error) {
  const std::string shown = encoding.toHostReadable(basePath.view());
  Bytes jhr, jdt, jdx, jlr;
  const std::pair<const char*, Bytes*> parts[] = {{kHeaderExtension, &jhr},
                                                  {kTextExtension, &jdt},
                                                  {kIndexExtension, &jdx},
                                                  {kLastReadExtension, &jlr}};
  for (const auto& [extension, bytes] : parts) {
    if (!readWholeFile(files, ShortString(basePath.str() + extension), *bytes)) {
      error = "cannot read " + shown + extension;
      return std::nullopt;
    }
  }
  if (jhr.size() < kFixedHeaderSize || !hasJamSignature(asBytes(jhr))) {
    error = shown + kHeaderExtension + " is not a JAM header file";
    return std::nullopt;
  }
  // A whole number of records guarantees the loop below 8 bytes at each step.
  if (jdx.size() % kIndexRecordSize != 0) {
    error = shown + kIndexExtension + " is not a whole number of index records";
    return std::nullopt;
  }
  JamBaseImage image;
  image.fixed = decodeFixedHeader(asBytes(jhr));
  image.headerLength = static_cast<std::int64_t>(jhr.size());
  image.textLength = static_cast<std::int64_t>(jdt.size());
  image.indexLength = static_cast<std::int64_t>(jdx.size());
  image.lastReadLength = static_cast<std::int64_t>(jlr.size());
  image.lastReads = decodeLastReadRecords(asBytes(jlr));

  std::set<std::uint32_t> indexed;
  for (std::size_t at = 0; at < jdx.size(); at += kIndexRecordSize) {
    JamMessage message;
    // With BaseMsgNum 1, the record at byte 16 is message 3. Empty records are skipped but still
    // use up their number.
    message.number = image.fixed.baseMsgNum + static_cast<std::uint32_t>(at / kIndexRecordSize);
    message.index = decodeIndexRecord(asBytes(jdx, at).first<kIndexRecordSize>());
    if (message.index.empty()) continue;
    message.headerOffset = message.index.headerOffset;
    const std::string where = shown + " message " + std::to_string(message.number);
    std::uint64_t end = 0;
    // The fixed header begins with the same signature, so headerAt alone could take offset 0 for a
    // message.
    if (message.headerOffset < kFixedHeaderSize ||
        !headerAt(jhr, message.headerOffset, message.header, end)) {
      error = where + ": no whole header at " + std::to_string(message.headerOffset);
      return std::nullopt;
    }
    if (message.header.revision != kRevision) {
      error = where + ": header revision " + std::to_string(message.header.revision);
      return std::nullopt;
    }
    // headerAt has already checked that these bytes lie inside the file.
    const auto subfieldBytes =
        asBytes(jhr, message.headerOffset + kMessageHeaderSize).first(message.header.subfieldLen);
    std::optional<std::vector<JamSubfield>> subfields = decodeSubfields(subfieldBytes);
    if (!subfields) {
      error = where + ": its subfields do not fill SubfieldLen";
      return std::nullopt;
    }
    message.subfields = std::move(*subfields);
    // Widened to 64 bits because two 32-bit fields could wrap. An empty text exactly at the end of
    // .JDT passes.
    if (std::uint64_t{message.header.txtOffset} + message.header.txtLen > jdt.size()) {
      error = where + ": its text lies outside " + shown + kTextExtension;
      return std::nullopt;
    }
    message.text = jdt.substr(message.header.txtOffset, message.header.txtLen);
    indexed.insert(message.headerOffset);
    image.messages.push_back(std::move(message));
  }

  std::uint64_t offset = kFixedHeaderSize;
  JamMessageHeader header;
  std::uint64_t end = 0;
  // Each header advances the offset by at least 76 bytes, so the walk ends; it stops at the first
  // place that is not a whole header.
  while (offset < jhr.size() && headerAt(jhr, offset, header, end)) {
    if (!indexed.contains(static_cast<std::uint32_t>(offset)) &&
        (header.attribute & jam_attr::kDeleted) == 0) {
      ++image.unindexedHeaders;
    }
    offset = end;
  }
  // The offset never passes the file's end, so this is not negative: 1200 bytes with the last
  // header ending at 1140 leave 60.
  image.unwalkableBytes = static_cast<std::int64_t>(jhr.size() - offset);
  return image;
}

}  // namespace tolvex
