#pragma once

#include <string>

namespace quild::test {

// The summary that quild writes on standard error at the end of a run that
// translated a listing, "quild: 2026-12-24 03:00:12 UTC: 5 entries, ...": of
// the last such line in `err`, what follows the time stamp, "5 entries, ...";
// empty when there is none. The time is the clock's, so only its shape is
// checked.
std::string summaryOf(const std::string& err);

// `err` without that line.
std::string withoutSummary(const std::string& err);

}  // namespace quild::test
