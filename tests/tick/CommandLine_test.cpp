/*
 * Checks the command line parser of quild-tick with a table of argument lists. shown() flattens
 * the parser's variant result into one string, so that each row can state its whole outcome, the
 * kind of request, its flags and its file, as plain text.
 */
#include "tick/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quild::tick {
namespace {

std::string shown(const CommandLine& line) {
  if (std::holds_alternative<HelpRequest>(line)) return "help";
  if (std::holds_alternative<VersionRequest>(line)) return "version";
  if (const auto* usage = std::get_if<UsageError>(&line)) return "usage: " + usage->message;
  // Only a toss is left here; std::get would throw on another alternative.
  const auto& toss = std::get<TossRequest>(line);
  // A config of "-" means that none was given.
  return std::string(toss.check ? "check" : "toss") + (toss.dryRun ? " dry" : "") +
         " config=" + toss.config.value_or("-");
}

// Some rows fix precedence: --help wins over the unknown option after it, "--config=a=b" splits at
// the first equals sign only, and after "--" even "--config=a" is a plain argument.
TEST(TickCommandLineTest, EveryForm) {
  const struct {
    std::vector<std::string> words;
    const char* expected;
  } cases[] = {
      {{}, "toss config=-"},
      {{"--config=/etc/q.cfg"}, "toss config=/etc/q.cfg"},
      {{"--config", "/etc/q.cfg", "--dry-run"}, "toss dry config=/etc/q.cfg"},
      {{"--check", "--config=a=b"}, "check config=a=b"},
      {{"--help", "--bogus"}, "help"},
      {{"--version"}, "version"},
      {{"--bogus"}, "usage: unknown option \"--bogus\""},
      {{"--config"}, "usage: --config without a file (--config=FILE)"},
      {{"--config="}, "usage: --config without a file (--config=FILE)"},
      {{"--config=a", "--config=b"}, "usage: --config is given twice"},
      {{"--check", "--dry-run"}, "usage: --check and --dry-run do not go together"},
      {{"inbound"}, "usage: unknown argument \"inbound\" (quild-tick takes the TIC files from the inbound)"},
      {{"--", "--config=a"},
       "usage: unknown argument \"--config=a\" (quild-tick takes the TIC files from the inbound)"},
  };
  for (const auto& c : cases) {
    std::string words;
    // The joined words only label a failure.
    for (const auto& word : c.words) words += word + ' ';
    EXPECT_EQ(shown(parseCommandLine(c.words)), c.expected) << words;
  }
}

}  // namespace
}  // namespace quild::tick
