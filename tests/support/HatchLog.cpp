/*
 * Splits a log into lines and strips each line's leading date once it proves well-formed and
 * recent; other lines stay whole behind a mark.
 */
#include "support/HatchLog.h"

#include <ctime>
#include <regex>

namespace quild::test {

namespace {

// In seconds: a date exactly 300 old still passes, one that lies a second ahead of the clock does
// not.
constexpr std::time_t kLeeway = 300;

bool dateOfNow(const std::smatch& date) {
  std::tm parts{};
  // std::tm counts years from 1900 and months from 0, so 2025-12 becomes 125 and 11.
  parts.tm_year = std::stoi(date[1]) - 1900;
  parts.tm_mon = std::stoi(date[2]) - 1;
  parts.tm_mday = std::stoi(date[3]);
  parts.tm_hour = std::stoi(date[4]);
  parts.tm_min = std::stoi(date[5]);
  parts.tm_sec = std::stoi(date[6]);
  // Reads the parts as UTC; mktime would take them as local time.
  const std::time_t then = ::timegm(&parts);
  const std::time_t now = std::time(nullptr);
  return then <= now && now - then <= kLeeway;
}

}  // namespace

std::string undated(const std::string& log) {
  static const std::regex dated(R"(^(\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d) UTC )");
  std::string lines;
  for (std::size_t at = 0; at < log.size();) {
    const auto end = log.find('\n', at);
    // The newline stays with its line, and a last line without one is still taken.
    const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    at = end == std::string::npos ? log.size() : end + 1;
    std::smatch date;
    if (std::regex_search(line, date, dated) && dateOfNow(date)) {
      lines += line.substr(static_cast<std::size_t>(date.length(0)));
    } else {
      lines += "(undated) " + line;
    }
  }
  return lines;
}

}  // namespace quild::test
