// Calendar arithmetic on the proleptic Gregorian calendar (days from the
// civil date and back, by eras of 400 years), independent of the host's time
// zone: a JAM date names a wall-clock time, not an instant.
#include "formats/jam/jam_date.h"

#include <ctime>

namespace tolvex {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kLastJamDate = 0xFFFFFFFF;

bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must already be 1 to 12, as it indexes the table; `jamDateOf` tests it first and its
// || stops there.
unsigned daysInMonth(int year, unsigned month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a civil date.
std::int64_t daysFromCivil(int year, unsigned month, unsigned day) {
  // Years are counted from March, so January and February belong to the year before and the leap
  // day falls at the end.
  const int y = year - (month <= 2 ? 1 : 0);
  // Rounds down for negative years too: -1 gives -400 / 400 = -1, where plain division would give
  // 0.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(y - era * 400);
  // (153 * m + 2) / 5 is the number of days before month m counted from March: 0 for March, 31 for
  // April.
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For 1970-01-01
  // the era is 4 and the day of era 135080: 584388 + 135080 - 719468 = 0.
  return static_cast<std::int64_t>(era) * 146097 + dayOfEra - 719468;
}

}  // namespace

std::optional<std::uint32_t> jamDateOf(const WallClock& time) {
  if (time.month < 1 || time.month > 12 || time.day < 1 ||
      time.day > daysInMonth(time.year, time.month) || time.hour > 23 || time.minute > 59 ||
      time.second > 59) {
    return std::nullopt;
  }
  const std::int64_t seconds = daysFromCivil(time.year, time.month, time.day) * kSecondsPerDay +
                               time.hour * 3600 + time.minute * 60 + time.second;
  if (seconds < 0 || seconds > kLastJamDate) return std::nullopt;
  return static_cast<std::uint32_t>(seconds);
}

// Undoes `daysFromCivil`. The day count is never negative here, so plain division finds the era.
WallClock wallClockOf(std::uint32_t date) {
  const std::int64_t days = date / kSecondsPerDay;
  const std::int64_t secondOfDay = date % kSecondsPerDay;
  const std::int64_t z = days + 719468;
  const std::int64_t era = z / 146097;
  const auto dayOfEra = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing: 135080 - 92 + 3 - 0 = 134991, and 134991 / 365 gives
  // year 369 of the era.
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
  WallClock time;
  time.day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  time.month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  time.year = static_cast<int>(yearOfEra + era * 400) + (time.month <= 2 ? 1 : 0);
  time.hour = static_cast<unsigned>(secondOfDay / 3600);
  time.minute = static_cast<unsigned>(secondOfDay / 60 % 60);
  time.second = static_cast<unsigned>(secondOfDay % 60);
  return time;
}

std::uint32_t jamDateNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Without a local time, the UTC seconds stand in.
  if (::localtime_r(&now, &local) == nullptr) return static_cast<std::uint32_t>(now);
  const WallClock time{local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                       static_cast<unsigned>(local.tm_mday), static_cast<unsigned>(local.tm_hour),
                       static_cast<unsigned>(local.tm_min),
                       // A leap second counts as the last second of its minute.
                       static_cast<unsigned>(local.tm_sec > 59 ? 59 : local.tm_sec)};
  return jamDateOf(time).value_or(static_cast<std::uint32_t>(now));
}

}  // namespace tolvex
