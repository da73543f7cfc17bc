#pragma once

#include <string>

namespace quild::test {

// quild-hatch's lines for the log as they would read without the date and
// time each begins with ("2025-12-23 21:50:00 UTC "), which must be there,
// in that form, and no more than a few minutes from now. A line that lacks
// it shows as "(undated) " and the line.
std::string undated(const std::string& log);

}  // namespace quild::test
