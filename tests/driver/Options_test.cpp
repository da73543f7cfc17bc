/*
 * Checks readOptions on whole argument lists: the request it reports, the flags it sets and the
 * arguments it leaves as the tail.
 */
#include "driver/Options.h"

#include <gtest/gtest.h>

namespace quild {
namespace {

TEST(QuildOptionsTest, OptionsAnywhereBeforeTheEndAndAnUnknownOneRefusedWherever) {
  // After -- an argument is plain tail, even --dry-run; before it, an unknown option turns even
  // --help into a usage request with an empty tail.
  const struct {
    std::vector<std::string> arguments;
    cli::Request request;
    bool dryRun;
    std::vector<std::string> tail;
    bool check = false;
  } cases[] = {
      {{"BOARD.CTL", "--dry-run"}, cli::Request::Run, true, {"BOARD.CTL"}},
      {{"--", "--dry-run"}, cli::Request::Run, false, {"--dry-run"}},
      {{"--help", "BOARD.CTL"}, cli::Request::Help, false, {"BOARD.CTL"}},
      {{"--help", "--frob"}, cli::Request::Usage, false, {}},
      {{"--version", "--", "--frob"}, cli::Request::Version, false, {"--frob"}},
      {{"NIGHT.CTL", "--check", "--dry-run"}, cli::Request::Run, true, {"NIGHT.CTL"}, true},
      {{"--", "--check"}, cli::Request::Run, false, {"--check"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const Options options = readOptions(c.arguments);
    EXPECT_EQ(options.reading.request, c.request);
    EXPECT_EQ(options.dryRun, c.dryRun);
    EXPECT_EQ(options.check, c.check);
    EXPECT_EQ(options.tail, c.tail);
  }
  // Of two unknown options, the first is the one reported.
  EXPECT_EQ(readOptions({"--help", "--frob", "--bar"}).reading.refused, "--frob");
}

}  // namespace
}  // namespace quild
