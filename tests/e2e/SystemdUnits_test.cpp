/*
 * Lets systemd-analyze verify the example units, each service together with the timer or path
 * units that start it. The units are copied into a temporary tree with the installed program's
 * path changed to the built one, and the test passes only if the tool ends with status 0 and
 * prints nothing.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/ProgramRun.h"
#include "support/TempTree.h"

namespace quild {
namespace {

// The example units as systemd reads them. systemd-analyze checks that the
// program a unit starts is there, so each copy starts the built program.
TEST(SystemdUnits, TheExampleServicesAndTimersVerify) {
  if (test::runProgram("/bin/sh", {"-c", "command -v systemd-analyze"}, "/", {"PATH=/usr/bin:/bin"}).exitCode != 0) {
    GTEST_SKIP() << "systemd-analyze is not installed";
  }
  const struct {
    const char* service;
    std::vector<const char*> starters;  // the timer, and the path unit where there is one
    // The line break or blank at the end marks the end of the program's path, so /usr/bin/quild
    // cannot match the start of /usr/bin/quild-hatch.
    std::string installed;              // the program as the service starts it
    std::string built;
  } units[] = {
      {"quild.service", {"quild.timer"}, "ExecStart=/usr/bin/quild\n", std::string("ExecStart=") + QUILD_BINARY + "\n"},
      {"quild-hatch-flush.service",
       {"quild-hatch-flush.timer"},
       "ExecStart=/usr/bin/quild-hatch ",
       std::string("ExecStart=") + QUILD_HATCH_BINARY + " "},
      {"quild-tick.service",
       {"quild-tick.timer", "quild-tick.path"},
       "ExecStart=/usr/bin/quild-tick ",
       std::string("ExecStart=") + QUILD_TICK_BINARY + " "},
  };
  for (const auto& unit : units) {
    SCOPED_TRACE(unit.service);
    test::TempTree tree;
    std::vector<std::string> names{unit.service};
    names.insert(names.end(), unit.starters.begin(), unit.starters.end());
    for (const std::string& name : names) {
      std::string text = test::readFile(std::string(QUILD_SOURCE_DIR) + "/examples/systemd/" + name);
      ASSERT_FALSE(text.empty()) << name;
      const auto at = text.find(unit.installed);
      // Timers and path units have no such line and are copied unchanged; the check after the loop
      // makes sure that the service did have one.
      if (at != std::string::npos) text.replace(at, unit.installed.size(), unit.built);
      tree.write(name, text);
    }
    EXPECT_NE(test::readFile(tree.path(unit.service)).find(unit.built), std::string::npos) << "it starts the program";
    // --man=no leaves out the check that the manual pages named in the units are installed.
    std::vector<std::string> words{"verify", "--man=no"};
    for (const std::string& name : names) words.push_back(tree.path(name).string());
    // At level notice the tool's informational messages stay away, while warnings and errors still
    // show and fail the check for empty output.
    const auto verified = test::runProgram("/usr/bin/systemd-analyze", words, tree.root(),
                                           {"PATH=/usr/bin:/bin", "SYSTEMD_LOG_LEVEL=notice"});
    EXPECT_EQ(verified.exitCode, 0) << verified.out << verified.err;
    EXPECT_EQ(verified.out + verified.err, "") << "systemd-analyze has something to say";
  }
}

}  // namespace
}  // namespace quild
