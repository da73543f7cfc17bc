/*
 * Checks the one-line summaries of a run: the UTC time, the counts with the names kept, and what
 * became of the listing lines that had to go back.
 */
#include "driver/RunSummary.h"

#include <gtest/gtest.h>

namespace quild {
namespace {

TEST(RunSummary, TheTimeInUtc) {
  EXPECT_EQ(utcTimestamp(0), "1970-01-01 00:00:00 UTC");
  EXPECT_EQ(utcTimestamp(1798081212), "2026-12-24 03:00:12 UTC");
  // 2000 is a leap year although it ends a century; the time in 2100 below is more seconds than a
  // signed 32-bit number holds.
  EXPECT_EQ(utcTimestamp(951825599), "2000-02-29 11:59:59 UTC");
  EXPECT_EQ(utcTimestamp(4102444800), "2100-01-01 00:00:00 UTC");
}

TEST(RunSummary, WhatWasDoneAndWhereTheKeptLinesAre) {
  const std::string listing = "C:\\UP\\FILES.BBS";
  // The number done is the entries less the names kept: 5 with one kept gives 4. The first flag
  // adds the words on lines added during the run, and the second says that the listing could not
  // be rewritten. With both false and nothing kept, the line ends after the counts.
  const struct {
    ListingOutcome outcome;
    std::string line;
  } cases[] = {
      {{5, {"GAME.ZIP"}, false, false}, "5 entries, 4 done, 1 kept (GAME.ZIP), its line is back in C:\\UP\\FILES.BBS"},
      {{3, {"GAME.ZIP", "TOOL.ARJ"}, false, false},
       "3 entries, 1 done, 2 kept (GAME.ZIP, TOOL.ARJ), their lines are back in C:\\UP\\FILES.BBS"},
      {{1, {}, false, false}, "1 entry, 1 done, 0 kept"},
      {{0, {}, false, false}, "0 entries, 0 done, 0 kept"},
      {{2, {}, true, false}, "2 entries, 2 done, 0 kept; the lines added during the run are back in C:\\UP\\FILES.BBS"},
      {{2, {"A.ZIP"}, true, false},
       "2 entries, 1 done, 1 kept (A.ZIP), its line is back in C:\\UP\\FILES.BBS, with the lines added during the run"},
      {{2, {"A.ZIP"}, false, true},
       "2 entries, 1 done, 1 kept (A.ZIP), its line could not be put back in C:\\UP\\FILES.BBS"},
      {{2, {"A.ZIP"}, true, true},
       "2 entries, 1 done, 1 kept (A.ZIP), its line could not be put back in C:\\UP\\FILES.BBS, nor the lines added "
       "during the run"},
      {{2, {}, true, true},
       "2 entries, 2 done, 0 kept; the lines added during the run could not be put back in C:\\UP\\FILES.BBS"},
      {{2, {}, false, true}, "2 entries, 2 done, 0 kept; C:\\UP\\FILES.BBS could not be brought up to date"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runSummary(1798081212, c.outcome, listing), "quild: 2026-12-24 03:00:12 UTC: " + c.line + "\n");
  }
  EXPECT_EQ(dryRunSummary(0, 1, "DOHATCH.BAT"),
            "quild: 1970-01-01 00:00:00 UTC: 1 entry in DOHATCH.BAT, not run (--dry-run)\n");
}

}  // namespace
}  // namespace quild
