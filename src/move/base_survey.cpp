/*
 * Checks an open JAM base record by record and counts the line's messages found in it. surveyBase
 * loads the whole index, has readNamedHeader fetch and check the header behind each used record,
 * and stops at the first damage. A message that passes is compared in two steps, first by its
 * heading and then, with its text read, by its full key.
 */
#include "move/base_survey.h"

#include <algorithm>
#include <map>
#include <span>

#include "move/message_key.h"

namespace tolvex {

namespace {

using namespace jam_layout;

/// Most headers and their subfields fit in one read of this size.
constexpr std::size_t kHeaderRead = 1024;

/// A message header the index names, with its subfields.
struct NamedHeader {
  JamMessageHeader header;
  std::vector<JamSubfield> subfields;
  /// The subfields fill SubfieldLen: the message is one a key can tell.
  bool readable = false;
};

// The header an index record names, or why it names none.
bool readNamedHeader(JamBaseFiles& base, const JamBaseState& state, std::uint32_t offset,
                     NamedHeader& named, std::string& damage, std::string& error) {
  // Computed in 64 bits, so that a large offset plus the header size cannot wrap round and pass
  // the bounds check.
  const auto start = std::int64_t{offset};
  if (start < std::int64_t{kFixedHeaderSize} ||
      start + std::int64_t{kMessageHeaderSize} > state.headerLength) {
    damage = "lies outside " + base.shownPath() + kHeaderExtension + " (" +
             std::to_string(state.headerLength) + " bytes)";
    return true;
  }
  std::string bytes(
      static_cast<std::size_t>(std::min<std::int64_t>(kHeaderRead, state.headerLength - start)),
      '\0');
  if (!base.readAt(JamFile::header, start, bytes.data(), bytes.size())) {
    // False is kept for a file that could not be read; damage is reported through `damage` with a
    // true result, and the caller must look at both.
    error = base.error();
    return false;
  }
  const auto view = std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  if (!hasJamSignature(view)) {
    damage = "holds no message header";
    return true;
  }
  named.header = decodeMessageHeader(view.first<kMessageHeaderSize>());
  const std::int64_t end = start + std::int64_t{kMessageHeaderSize} + named.header.subfieldLen;
  if (end > state.headerLength) {
    damage =
        "names a header whose subfields run past the end of " + base.shownPath() + kHeaderExtension;
    return true;
  }
  const auto subfieldLength = static_cast<std::size_t>(named.header.subfieldLen);
  // Only long subfields need a second read. With 76 bytes of fixed header and 1000 of subfields,
  // 1076 are needed, so 52 more follow the first 1024.
  if (kMessageHeaderSize + subfieldLength > bytes.size()) {
    std::string rest(kMessageHeaderSize + subfieldLength - bytes.size(), '\0');
    if (!base.readAt(JamFile::header, start + static_cast<std::int64_t>(bytes.size()), rest.data(),
                     rest.size())) {
      error = base.error();
      return false;
    }
    bytes += rest;
  }
  const auto subfields = decodeSubfields(std::span(
      reinterpret_cast<const unsigned char*>(bytes.data()) + kMessageHeaderSize, subfieldLength));
  // Subfields that do not decode are not damage: the message merely cannot be matched by key.
  named.readable = subfields.has_value();
  if (subfields) named.subfields = std::move(*subfields);
  return true;
}

}  // namespace

bool surveyBase(JamBaseFiles& base, const JamBaseState& state, const LineKeys& line,
                const std::vector<NumberRange>& others, BaseSurvey& survey, std::string& error) {
  survey = BaseSurvey{};
  std::vector<JamIndexRecord> records;
  if (!base.readIndex(0, state.indexCount(), records)) {
    error = base.error();
    return false;
  }
  // How often the line has each key.
  std::map<std::string, std::uint32_t> wanted;
  for (const std::string& key : line.keys) ++wanted[key];
  std::string text;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].empty()) continue;
    // The position in the index gives the number: with a base number of 1, the record at position
    // 4 is message 5.
    const std::uint32_t number = state.fixed.baseMsgNum + static_cast<std::uint32_t>(i);
    NamedHeader named;
    std::string damage;
    if (!readNamedHeader(base, state, records[i].headerOffset, named, damage, error)) return false;
    if (!damage.empty()) {
      survey.damage = "the index record of message " + std::to_string(number) + " (offset " +
                      std::to_string(records[i].headerOffset) + ") " + damage;
      return true;
    }
    const bool another = std::any_of(others.begin(), others.end(),
                                     [&](const NumberRange& range) { return range.holds(number); });
    // Stands after the damage check, so that a line without keys, or messages moved by other
    // lines, still have their headers checked.
    if (wanted.empty() || !named.readable || another) continue;
    const JamMessageHeader& header = named.header;
    // The heading is tested first to spare reading texts that cannot match. A text reaching past
    // the end of the text file is passed over and not counted.
    if (!line.headings.contains(
            messageHeadingKey(named.subfields, header.txtLen, header.dateWritten)) ||
        std::int64_t{header.txtOffset} + header.txtLen > state.textLength) {
      continue;
    }
    text.resize(header.txtLen);
    if (header.txtLen > 0 &&
        !base.readAt(JamFile::text, header.txtOffset, text.data(), text.size())) {
      error = base.error();
      return false;
    }
    auto it = wanted.find(messageKey(named.subfields, text, header.dateWritten));
    if (it == wanted.end() || it->second == 0) continue;
    // Each match uses up one wanted copy: a key the line has twice and the base three times adds 2
    // to `held`.
    --it->second;
    ++survey.held;
  }
  return true;
}

}  // namespace tolvex
