/*
 * Turns Unix seconds into two English date texts in UTC, independent of locale and time zone: both
 * functions split the moment into a calendar day and the second within that day, then share the
 * padding helpers for the time.
 */
#include "hatch/UtcDate.h"

#include <array>
#include <chrono>

namespace quild::hatch {

namespace {

constexpr std::array<const char*, 7> kWeekdays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Holds for 0 to 99 only: 7 gives "07", but 100 would give ':' as its first character.
std::string twoDigits(long value) { return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)}; }

// "21:50:00"
std::string timeOfDay(long secondOfDay) {
  return twoDigits(secondOfDay / 3600) + ':' + twoDigits(secondOfDay / 60 % 60) + ':' + twoDigits(secondOfDay % 60);
}

}  // namespace

std::string utcDateText(std::int64_t unixTime) {
  using namespace std::chrono;
  const sys_seconds moment{seconds{unixTime}};
  // floor rounds toward the past, so -1 becomes 1969-12-31 with second 86399; plain truncation
  // would leave a negative second for timeOfDay.
  const sys_days day = floor<days>(moment);
  const year_month_day date{day};
  const long secondOfDay = static_cast<long>((moment - day).count());
  const unsigned dayOfMonth = static_cast<unsigned>(date.day());
  // c_encoding counts from Sunday as 0, the order of kWeekdays.
  std::string text = kWeekdays[weekday{day}.c_encoding()];
  text += ' ';
  text += kMonths[static_cast<unsigned>(date.month()) - 1];
  // A one-digit day gets a second blank, so "Jan  5" and "Jan 15" are equally wide.
  text += dayOfMonth < 10 ? "  " : " ";
  text += std::to_string(dayOfMonth);
  text += ' ' + timeOfDay(secondOfDay);
  text += ' ' + std::to_string(static_cast<int>(date.year())) + " UTC";
  return text;
}

std::string logDateText(std::int64_t unixTime) {
  using namespace std::chrono;
  const sys_seconds moment{seconds{unixTime}};
  const sys_days day = floor<days>(moment);
  const year_month_day date{day};
  const long secondOfDay = static_cast<long>((moment - day).count());
  return std::to_string(static_cast<int>(date.year())) + '-' + twoDigits(static_cast<unsigned>(date.month())) + '-' +
         twoDigits(static_cast<unsigned>(date.day())) + ' ' + timeOfDay(secondOfDay) + " UTC";
}

}  // namespace quild::hatch
