/*
 * Joins a message's date, subfields and text into one byte string, so two messages compare as
 * plain strings.
 */
#include "move/message_key.h"

namespace tolvex {

std::string messageHeadingKey(const std::vector<JamSubfield>& subfields, std::size_t textLength,
                              std::uint32_t dateWritten) {
  std::string key;
  appendLong(key, dateWritten);
  // Order counts: the same subfields in another order give another key.
  for (const JamSubfield& subfield : subfields) {
    appendLong(key, subfield.loId);
    // Without the length, data could run on into the next subfield's id.
    appendLong(key, static_cast<std::uint32_t>(subfield.data.size()));
    key += subfield.data;
  }
  appendLong(key, static_cast<std::uint32_t>(textLength));
  return key;
}

std::string messageKey(const std::vector<JamSubfield>& subfields, std::string_view text,
                       std::uint32_t dateWritten) {
  std::string key = messageHeadingKey(subfields, text.size(), dateWritten);
  key += text;
  return key;
}

}  // namespace tolvex
