/*
 * Checks three small process helpers: environmentValue against a made-up list of entries, and
 * creationMask and startTimeOf against the live system. The latter two cases act on the real test
 * process: one changes its mask and sets it back, the other forks a child, and later kills and
 * reaps it.
 */
#include "platform/ProcessStart.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quild::platform {
namespace {

TEST(EnvironmentValueTest, TheFirstEntryOfExactlyThatName) {
  // The decoys come before the entry that counts: a longer name, a name without "=", and another
  // case. Of the two COMSPEC entries the first wins.
  const std::vector<std::string> environment{
      "COMSPECX=/bin/x",     "COMSPEC", "comspec=/bin/lower", "LANG=", "COMSPEC=/bin/first",
      "COMSPEC=/bin/second", "EMPTY="};
  const struct {
    const char* name;
    std::optional<std::string> value;
  } cases[] = {
      {"COMSPEC", "/bin/first"}, {"COMSPECX", "/bin/x"}, {"COMSPE", std::nullopt},
      {"comspec", "/bin/lower"}, {"LANG", ""},           {"EMPTY", ""},
      {"PATH", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(environmentValue(environment, c.name), c.value) << c.name;
}

TEST(ProcessStartTest, TheCreationMaskIsReadWithoutChangingIt) {
  // umask can be read only by setting it, so this call both installs 027 and yields the old mask.
  const mode_t before = ::umask(027);
  EXPECT_EQ(creationMask(), 027u);
  EXPECT_EQ(creationMask(), 027u) << "reading it put it back";
  // Restores the old mask and in the same call shows that 027 was still in force.
  EXPECT_EQ(::umask(before), 027u);
}

// The start time is read past the program's name, which may hold blanks and
// parentheses of its own.
TEST(ProcessStartTest, AStartTimeIsTheProcessesOwnWhateverItsName) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::prctl(PR_SET_NAME, "odd) (name 1 2", 0, 0, 0);
    (void)!::write(ready[1], "x", 1);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  // Blocks until the child has written its byte, which it does after renaming itself, so the odd
  // name is in place when the start time is read.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  const auto started = startTimeOf(child);
  ASSERT_TRUE(started);
  EXPECT_GE(*started, processStartTime()) << "started after this process";
  EXPECT_EQ(startTimeOf(child), started) << "the same each time";
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // The child must be reaped first, since a zombie still holds its process number.
  EXPECT_FALSE(startTimeOf(child));
  EXPECT_FALSE(startTimeOf(-1));
}

}  // namespace
}  // namespace quild::platform
