#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/ListingWriteBack.h"

namespace quild {

// A Unix time as the summary gives it: "2026-12-24 03:00:12 UTC".
std::string utcTimestamp(std::int64_t unixTime);

// The line on standard error at the end of a run that ran its batch file:
// "quild: 2026-12-24 03:00:12 UTC: 5 entries, 4 done, 1 kept (GAME.ZIP), its
// line is back in C:\UP\FILES.BBS".
std::string runSummary(std::int64_t unixTime, const ListingOutcome& outcome, std::string_view listing);

// The same for a dry run, which runs nothing.
std::string dryRunSummary(std::int64_t unixTime, std::size_t entries, std::string_view batch);

}  // namespace quild
