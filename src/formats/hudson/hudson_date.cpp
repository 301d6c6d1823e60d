/*
 * Turns the two text fields of a Hudson message into a wall-clock time with zero seconds. Lengths
 * and separators are checked first, because twoDigits reads its positions without a bounds check;
 * then the digits, and last the date as a whole.
 */
#include "formats/hudson/hudson_date.h"

namespace tolvex {

namespace {

constexpr int kPivotYear = 80;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The two digits at a position, or -1.
int twoDigits(std::string_view text, std::size_t at) {
  if (!isDigit(text[at]) || !isDigit(text[at + 1])) return -1;
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

bool isDateSeparator(char c) {
  return c == '-' || c == '/';
}

}  // namespace

std::optional<WallClock> parseHudsonPostTime(std::string_view postDate, std::string_view postTime) {
  if (postDate.size() != 8 || !isDateSeparator(postDate[2]) || postDate[5] != postDate[2]) {
    return std::nullopt;
  }
  if (postTime.size() != 5 || postTime[2] != ':') return std::nullopt;
  const int month = twoDigits(postDate, 0);
  const int day = twoDigits(postDate, 3);
  const int year = twoDigits(postDate, 6);
  const int hour = twoDigits(postTime, 0);
  const int minute = twoDigits(postTime, 3);
  if (month < 0 || day < 0 || year < 0 || hour < 0 || minute < 0) return std::nullopt;
  // The pivot belongs to the older century: 80 becomes 1980 and 79 becomes 2079.
  const WallClock time{year >= kPivotYear ? 1900 + year : 2000 + year,
                       static_cast<unsigned>(month),
                       static_cast<unsigned>(day),
                       static_cast<unsigned>(hour),
                       static_cast<unsigned>(minute),
                       0};
  // Two digits can still form month 13 or hour 25; such ranges are left to jamDateOf, whose result
  // serves only as a test.
  if (!jamDateOf(time)) return std::nullopt;
  return time;
}

}  // namespace tolvex
