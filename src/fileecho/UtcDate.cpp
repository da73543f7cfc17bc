/*
 * Writes Unix times as UTC text by calendar arithmetic, so that neither the time zone nor the
 * locale of the system plays a part. Both public functions split the time into a day and a second
 * of that day, then build the text from fixed English names and padded numbers.
 */
#include "fileecho/UtcDate.h"

#include <array>
#include <chrono>

namespace quild::fileecho {

namespace {

// Sunday comes first because c_encoding counts the weekdays from Sunday as 0.
constexpr std::array<const char*, 7> kWeekdays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// For 0 to 99 only: 7 gives "07".
std::string twoDigits(long value) { return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)}; }

// "21:50:00"
std::string timeOfDay(long secondOfDay) {
  // 78600 gives hour 21, then 1310 minutes, of which 50 are left over, and second 0.
  return twoDigits(secondOfDay / 3600) + ':' + twoDigits(secondOfDay / 60 % 60) + ':' + twoDigits(secondOfDay % 60);
}

// A Unix time's day and time of day in UTC.
struct UtcMoment {
  std::chrono::sys_days day;
  std::chrono::year_month_day date;
  long secondOfDay;
};

UtcMoment utcMoment(std::int64_t unixTime) {
  using namespace std::chrono;
  const sys_seconds moment{seconds{unixTime}};
  // Rounds down, not towards zero: -1 falls on 31 December 1969 with second 86399, so the second
  // of the day is never negative.
  const sys_days day = floor<days>(moment);
  return {day, year_month_day{day}, static_cast<long>((moment - day).count())};
}

}  // namespace

std::string utcDateText(std::int64_t unixTime) {
  const UtcMoment at = utcMoment(unixTime);
  const unsigned dayOfMonth = static_cast<unsigned>(at.date.day());
  std::string text = kWeekdays[std::chrono::weekday{at.day}.c_encoding()];
  text += ' ';
  // Months count from 1, the table from 0.
  text += kMonths[static_cast<unsigned>(at.date.month()) - 1];
  text += dayOfMonth < 10 ? "  " : " ";
  text += std::to_string(dayOfMonth);
  text += ' ' + timeOfDay(at.secondOfDay);
  text += ' ' + std::to_string(static_cast<int>(at.date.year())) + " UTC";
  return text;
}

std::string logDateText(std::int64_t unixTime) {
  const UtcMoment at = utcMoment(unixTime);
  return std::to_string(static_cast<int>(at.date.year())) + '-' + twoDigits(static_cast<unsigned>(at.date.month())) +
         '-' + twoDigits(static_cast<unsigned>(at.date.day())) + ' ' + timeOfDay(at.secondOfDay) + " UTC";
}

}  // namespace quild::fileecho
