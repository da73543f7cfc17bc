/*
 * Checks two UTC renderings of Unix times against fixed tables, one with weekday and month names,
 * one numeric with the year first.
 */
#include "fileecho/UtcDate.h"

#include <gtest/gtest.h>

namespace quild::fileecho {
namespace {

TEST(UtcDateTest, UnixTimesAsPathLinesShowThem) {
  // Rows sit on calendar edges: 2000 has a 29 February though divisible by 100, while 4107542399
  // and 4107542400, one second apart, go from 28 February to 1 March 2100. The -1 row must round
  // down into 1969.
  const struct {
    std::int64_t time;
    const char* text;
  } cases[] = {
      {0, "Thu Jan  1 00:00:00 1970 UTC"},          {-1, "Wed Dec 31 23:59:59 1969 UTC"},
      {68256000, "Wed Mar  1 00:00:00 1972 UTC"},   {946684799, "Fri Dec 31 23:59:59 1999 UTC"},
      {951782400, "Tue Feb 29 00:00:00 2000 UTC"},  {951868799, "Tue Feb 29 23:59:59 2000 UTC"},
      {1078012799, "Sat Feb 28 23:59:59 2004 UTC"}, {1078012800, "Sun Feb 29 00:00:00 2004 UTC"},
      {1709164800, "Thu Feb 29 00:00:00 2024 UTC"}, {1766526600, "Tue Dec 23 21:50:00 2025 UTC"},
      {2147483648, "Tue Jan 19 03:14:08 2038 UTC"}, {4107542399, "Sun Feb 28 23:59:59 2100 UTC"},
      {4107542400, "Mon Mar  1 00:00:00 2100 UTC"},
  };
  for (const auto& c : cases) EXPECT_EQ(utcDateText(c.time), c.text) << c.time;
}

TEST(UtcDateTest, UnixTimesAsLogLinesBeginWithThem) {
  // 2147483648 is one more than a signed 32-bit integer holds.
  const struct {
    std::int64_t time;
    const char* text;
  } cases[] = {
      {0, "1970-01-01 00:00:00 UTC"},          {951868799, "2000-02-29 23:59:59 UTC"},
      {1766526600, "2025-12-23 21:50:00 UTC"}, {1767225599, "2025-12-31 23:59:59 UTC"},
      {2147483648, "2038-01-19 03:14:08 UTC"},
  };
  for (const auto& c : cases) EXPECT_EQ(logDateText(c.time), c.text) << c.time;
}

}  // namespace
}  // namespace quild::fileecho
