// Dates as JAM keeps them: seconds since 1970-01-01 00:00 of the local
// wall-clock time, with no time-zone conversion, in 32 bits.
#pragma once

#include <cstdint>
#include <optional>

namespace tolvex {

/// A wall-clock time, as a calendar shows it.
struct WallClock {
  int year = 1970;
  unsigned month = 1;
  unsigned day = 1;
  unsigned hour = 0;
  unsigned minute = 0;
  unsigned second = 0;

  friend bool operator==(const WallClock&, const WallClock&) = default;
};

/// The JAM date of a wall-clock time; nothing when a field is out of range
/// (a day the month does not have, an hour above 23 ...) or the time lies
/// outside 1970 to 2106.
std::optional<std::uint32_t> jamDateOf(const WallClock& time);
/// The wall-clock time of a JAM date.
WallClock wallClockOf(std::uint32_t date);
/// The host's local wall-clock time now, as a JAM date.
std::uint32_t jamDateNow();

}  // namespace tolvex
