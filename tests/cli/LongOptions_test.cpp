/*
 * Runs readLongOptions over a table of word lists and compares the request, the refused word, the
 * flag and the operands it yields. The helper read() supplies one flag and an operand callback,
 * and gathers what both receive into a Read. Each row picks what the callback answers, since that
 * answer decides whether options are still looked for after an operand.
 */
#include "cli/LongOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quild::cli {
namespace {

using Words = std::vector<std::string>;

struct Read {
  Reading reading;
  bool dryRun = false;
  Words operands;  // each operand, or with TakeTheRest the words it was left
};

// ReadOn collects operands one at a time; otherwise the span, which begins with the operand
// itself, is taken whole. So A --dry-run B gives the operands A and B with the flag set in the
// first case, and all three words with the flag unset in the second.
Read read(const Words& words, Next afterOperand) {
  Read result;
  // The flag writes through a pointer into `result`, so the reading must be done before `result`
  // is returned.
  const Flag flags[] = {{"--dry-run", &result.dryRun}};
  result.reading = readLongOptions(words, flags, [&](std::span<const std::string> fromOperand) {
    if (afterOperand == Next::ReadOn) {
      result.operands.push_back(fromOperand.front());
    } else {
      result.operands.assign(fromOperand.begin(), fromOperand.end());
    }
    return afterOperand;
  });
  return result;
}

TEST(LongOptionsTest, WhereOptionsStandWhatEndsThemAndWhatIsRefused) {
  constexpr Next kPermute = Next::ReadOn;
  constexpr Next kStop = Next::TakeTheRest;
  const struct {
    const char* what;
    Words words;
    Next afterOperand;
    Request request;
    // The first unknown option, filled in even where an earlier --help decides the request: --help
    // --frob gives Help and still names --frob.
    const char* refused;
    bool dryRun;
    Words operands;
  } cases[] = {
      {"nothing", {}, kPermute, Request::Run, "", false, {}},
      {"options among the operands", {"A", "--dry-run", "B"}, kPermute, Request::Run, "", true, {"A", "B"}},
      {"the first operand ends the options", {"A", "--dry-run", "B"}, kStop, Request::Run, "", false,
       {"A", "--dry-run", "B"}},
      {"options before the first operand", {"--dry-run", "/C", "ECHO", "--help"}, kStop, Request::Run, "", true,
       {"/C", "ECHO", "--help"}},
      {"-- ends the options", {"--", "--help", "--dry-run", "X"}, kPermute, Request::Run, "", false,
       {"--help", "--dry-run", "X"}},
      {"a second -- is an operand", {"--", "--", "X"}, kPermute, Request::Run, "", false, {"--", "X"}},
      {"-- before the first operand", {"--", "--help"}, kStop, Request::Run, "", false, {"--help"}},
      {"one dash, an empty word", {"-h", "-", ""}, kPermute, Request::Run, "", false, {"-h", "-", ""}},
      {"help", {"A", "--help"}, kPermute, Request::Help, "", false, {"A"}},
      {"version", {"--version", "A"}, kStop, Request::Version, "", false, {"A"}},
      {"the first of help and version", {"--version", "--help"}, kPermute, Request::Version, "", false, {}},
      {"an unknown option", {"--frob"}, kPermute, Request::Usage, "--frob", false, {}},
      {"help beats a later unknown option", {"--help", "--frob"}, kPermute, Request::Help, "--frob", false, {}},
      {"an unknown option beats a later help", {"--frob", "--help"}, kPermute, Request::Usage, "--frob", false,
       {}},
      {"the first unknown option is refused", {"--frob", "--dry-run", "--bar"}, kPermute, Request::Usage, "--frob",
       true, {}},
      {"an unknown option after the operands", {"A", "--frob"}, kPermute, Request::Usage, "--frob", false, {"A"}},
      {"no unknown option once the operand took the rest", {"A", "--frob"}, kStop, Request::Run, "", false,
       {"A", "--frob"}},
      {"written whole, in its own case, without a value", {"--dry", "--DRY-RUN", "--dry-run=yes"}, kPermute,
       Request::Usage, "--dry", false, {}},
      {"three dashes", {"---"}, kPermute, Request::Usage, "---", false, {}},
  };
  for (const auto& c : cases) {
    // Names the row in a failure, as all rows share the same four expectations.
    SCOPED_TRACE(c.what);
    const Read got = read(c.words, c.afterOperand);
    EXPECT_EQ(got.reading.request, c.request);
    EXPECT_EQ(got.reading.refused, c.refused);
    EXPECT_EQ(got.dryRun, c.dryRun);
    EXPECT_EQ(got.operands, c.operands);
  }
}

}  // namespace
}  // namespace quild::cli
