/*
 * Checks how readOptions splits the arguments into leading options and the words of the command
 * line. The first word that is no option ends the options, so a later --help or -- stays a word,
 * while a leading -- is dropped.
 */
#include "command/Options.h"

#include <gtest/gtest.h>

namespace quild::command {
namespace {

TEST(CommandOptionsTest, OptionsOnlyBeforeTheCommandLine) {
  const struct {
    std::vector<std::string> arguments;
    cli::Request request;
    std::vector<std::string> words;
  } cases[] = {
      {{"/C", "ECHO", "--help", "--", "--frob"}, cli::Request::Run, {"/C", "ECHO", "--help", "--", "--frob"}},
      {{"--", "/C", "ECHO"}, cli::Request::Run, {"/C", "ECHO"}},
      {{"--help", "--frob", "/C", "ECHO"}, cli::Request::Help, {"/C", "ECHO"}},
      {{"--dry-run", "/C", "ECHO"}, cli::Request::Usage, {"/C", "ECHO"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const Options options = readOptions(c.arguments);
    EXPECT_EQ(options.reading.request, c.request);
    EXPECT_EQ(options.words, c.words);
  }
  // The refused option is reported by name, as it was written.
  EXPECT_EQ(readOptions({"--dry-run"}).reading.refused, "--dry-run");
}

}  // namespace
}  // namespace quild::command
