// The date and time a Hudson message was posted: PostDate "MM-DD-YY" and
// PostTime "HH:MM", with a two-digit year.
#pragma once

#include <optional>
#include <string_view>

#include "formats/jam/jam_date.h"

namespace tolvex {

/// The wall-clock time of a message's PostDate and PostTime; years 80 to 99
/// are 1980 to 1999, 00 to 79 are 2000 to 2079. The date's separators may be
/// "-" or "/". Nothing when either does not parse or names no real time.
std::optional<WallClock> parseHudsonPostTime(std::string_view postDate, std::string_view postTime);

}  // namespace tolvex
