// The CRC that JAM keeps of names and message ids.
//
// CRC-32 with the reflected polynomial 0xEDB88320, started at 0xFFFFFFFF and
// not inverted at the end (the check value of "123456789" is 0x340BC6D9),
// taken over the text with the letters A to Z lower-cased and every other
// byte as it is. The CRC of the empty text is 0xFFFFFFFF.
#pragma once

#include <cstdint>
#include <string_view>

namespace tolvex {

/// The JAM CRC of a text, lower-cased A to Z.
std::uint32_t jamCrc(std::string_view text);

}  // namespace tolvex
