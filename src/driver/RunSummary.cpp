/*
 * Builds the one-line reports that end a run or a dry run on standard error. Both start with the
 * same heading, a UTC time, followed by the number of entries. runSummary then splits that number
 * into done and kept, and whereTheyAre adds what became of the listing's lines. The caller must
 * have filled in outcome.entries beforehand, as RunSequence::putListingBack does.
 */
#include "driver/RunSummary.h"

#include <chrono>
#include <cstdio>

namespace quild {

namespace {

std::string counted(std::size_t count, std::string_view one, std::string_view more) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : more);
}

std::string heading(std::int64_t unixTime) { return "quild: " + utcTimestamp(unixTime) + ": "; }

// What became of the kept lines and of those added during the run.
std::string whereTheyAre(const ListingOutcome& outcome, std::string_view listing) {
  // The branches go from most to least to tell: kept names, then only added lines, then a bare
  // failure. With none of these the text stays empty and the summary ends after the counts.
  const std::size_t kept = outcome.keptNames.size();
  std::string text;
  if (kept > 0) {
    text = " (";
    for (std::size_t i = 0; i < kept; ++i) text += (i == 0 ? "" : ", ") + outcome.keptNames[i];
    text += kept == 1 ? "), its line" : "), their lines";
    text += outcome.failed ? " could not be put back in " : (kept == 1 ? " is back in " : " are back in ");
    text += listing;
    if (outcome.added)
      text += outcome.failed ? ", nor the lines added during the run" : ", with the lines added during the run";
    return text;
  }
  if (outcome.added) {
    return std::string("; the lines added during the run") +
           (outcome.failed ? " could not be put back in " : " are back in ") + std::string(listing);
  }
  // Nothing was kept or added here, yet the listing still could not be changed, for which the
  // counts alone would give no sign.
  if (outcome.failed) return "; " + std::string(listing) + " could not be brought up to date";
  return text;
}

}  // namespace

std::string utcTimestamp(std::int64_t unixTime) {
  using namespace std::chrono;
  const sys_seconds at{seconds{unixTime}};
  // floor rounds towards the earlier day, so the time of day is not negative even before 1970: -1
  // gives 1969-12-31 23:59:59.
  const sys_days day = floor<days>(at);
  const year_month_day date{day};
  const hh_mm_ss time{at - day};
  char text[64];
  // The casts make the arguments match %d, %u and %ld, as the chrono types do not fix which
  // integer types they use.
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02ld:%02ld:%02ld UTC", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<long>(time.hours().count()), static_cast<long>(time.minutes().count()),
                static_cast<long>(time.seconds().count()));
  return text;
}

std::string runSummary(std::int64_t unixTime, const ListingOutcome& outcome, std::string_view listing) {
  const std::size_t kept = outcome.keptNames.size();
  // Done is entries less kept, both unsigned, so kept must not exceed entries: 5 entries with 1
  // kept name give "4 done, 1 kept".
  return heading(unixTime) + counted(outcome.entries, "entry", "entries") + ", " +
         std::to_string(outcome.entries - kept) + " done, " + std::to_string(kept) + " kept" +
         whereTheyAre(outcome, listing) + "\n";
}

std::string dryRunSummary(std::int64_t unixTime, std::size_t entries, std::string_view batch) {
  return heading(unixTime) + counted(entries, "entry", "entries") + " in " + std::string(batch) +
         ", not run (--dry-run)\n";
}

}  // namespace quild
