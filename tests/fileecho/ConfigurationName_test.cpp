/*
 * Checks which name wins: the first argument beats the second even when both are given, and an
 * empty second one counts as absent, which leaves the built-in path.
 */
#include <gtest/gtest.h>

#include <optional>

#include "fileecho/ConfigurationFile.h"

namespace quild::fileecho {
namespace {

TEST(ConfigurationFileTest, ConfigurationNameFromTheLineElseTheEnvironmentElseTheDefault) {
  EXPECT_EQ(configurationName("C:\\TICK\\H.CFG", "/srv/h.cfg"), "C:\\TICK\\H.CFG");
  EXPECT_EQ(configurationName(std::nullopt, "/srv/h.cfg"), "/srv/h.cfg");
  EXPECT_EQ(configurationName(std::nullopt, ""), "/etc/quild/hatch.cfg");
  EXPECT_EQ(configurationName(std::nullopt, std::nullopt), "/etc/quild/hatch.cfg");
}

}  // namespace
}  // namespace quild::fileecho
