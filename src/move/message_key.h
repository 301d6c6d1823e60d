// What tells one moved message from another, wherever it stands in a base:
// its subfields, its text and the date it was written. The message's
// number, offsets and reply links follow from where it landed, its date
// processed from when it was moved, and readers, scanners and tossers
// change its attributes afterwards; none of them is part of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/jam/jam_layout.h"

namespace tolvex {

/// The key of a message without its text's bytes: its date written, its
/// subfields and its text's length. Two messages whose keys differ here
/// differ whatever their texts.
std::string messageHeadingKey(const std::vector<JamSubfield>& subfields, std::size_t textLength,
                              std::uint32_t dateWritten);

/// The whole key: the heading key and the text.
std::string messageKey(const std::vector<JamSubfield>& subfields, std::string_view text,
                       std::uint32_t dateWritten);

}  // namespace tolvex
