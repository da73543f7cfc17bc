#pragma once

#include <cstdint>
#include <string>

namespace quild::fileecho {

// A Unix time as a Path line shows it after the number, in the layout of the C
// library's asctime and in UTC: "Tue Dec 23 21:50:00 2025 UTC", the day of the
// month padded with a blank ("Sat Jan  1 ...").
std::string utcDateText(std::int64_t unixTime);

// The same moment as a log line begins with it, in UTC and in the order that
// sorts: "2025-12-23 21:50:00 UTC".
std::string logDateText(std::int64_t unixTime);

}  // namespace quild::fileecho
