/*
 * Checks that commandTail joins arguments with one blank, drops leading blanks but not tabs or
 * trailing blanks, ends at a carriage return or NUL, and raises only ASCII letters.
 */
#include "runtime/CommandTail.h"

#include <gtest/gtest.h>

namespace quild {
namespace {

TEST(CommandTail, JoinsSkipsLeadingBlanksCutsAndUpperCases) {
  const struct {
    std::vector<std::string> arguments;
    std::string tail;
  } cases[] = {
      {{}, ""},
      {{"my.ctl"}, "MY.CTL"},
      {{"  my.ctl  "}, "MY.CTL  "},
      {{"a", "b"}, "A B"},
      {{"", "x"}, "X"},
      {{"   "}, ""},
      {{"\tx"}, "\tX"},
      {{"one\rtwo"}, "ONE"},
      {{std::string("ab\0cd", 5)}, "AB"},
      {{"\xe4q"}, "\xe4Q"},
  };
  for (const auto& c : cases) EXPECT_EQ(commandTail(c.arguments).bytes(), c.tail);
}

}  // namespace
}  // namespace quild
