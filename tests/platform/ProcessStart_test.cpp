#include "platform/ProcessStart.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quild::platform {
namespace {

TEST(EnvironmentValueTest, TheFirstEntryOfExactlyThatName) {
  const std::vector<std::string> environment{"COMSPECX=/bin/x", "COMSPEC", "comspec=/bin/lower", "LANG=",
                                             "COMSPEC=/bin/first", "COMSPEC=/bin/second", "EMPTY="};
  const struct {
    const char* name;
    std::optional<std::string> value;
  } cases[] = {
      {"COMSPEC", "/bin/first"},
      {"COMSPECX", "/bin/x"},
      {"COMSPE", std::nullopt},
      {"comspec", "/bin/lower"},
      {"LANG", ""},
      {"EMPTY", ""},
      {"PATH", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(environmentValue(environment, c.name), c.value) << c.name;
}

TEST(ProcessStartTest, TheCreationMaskIsReadWithoutChangingIt) {
  const mode_t before = ::umask(027);
  EXPECT_EQ(creationMask(), 027u);
  EXPECT_EQ(creationMask(), 027u) << "reading it put it back";
  EXPECT_EQ(::umask(before), 027u);
}

}  // namespace
}  // namespace quild::platform
