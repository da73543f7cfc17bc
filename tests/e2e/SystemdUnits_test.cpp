#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/ProgramRun.h"
#include "support/TempTree.h"

namespace quild {
namespace {

// The example units as systemd reads them. systemd-analyze checks that the
// program a unit starts is there, so the copy starts the built quild.
TEST(SystemdUnits, TheExampleServiceAndTimerVerify) {
  if (test::runProgram("/bin/sh", {"-c", "command -v systemd-analyze"}, "/", {"PATH=/usr/bin:/bin"}).exitCode != 0) {
    GTEST_SKIP() << "systemd-analyze is not installed";
  }
  test::TempTree tree;
  for (const char* unit : {"quild.service", "quild.timer"}) {
    std::string text = test::readFile(std::string(QUILD_SOURCE_DIR) + "/examples/systemd/" + unit);
    ASSERT_FALSE(text.empty()) << unit;
    const auto at = text.find("ExecStart=/usr/bin/quild\n");
    if (at != std::string::npos) text.replace(at, 24, std::string("ExecStart=") + QUILD_BINARY);
    tree.write(unit, text);
  }
  const auto verified = test::runProgram("/usr/bin/systemd-analyze",
                                         {"verify", "--man=no", tree.path("quild.service").string(),
                                          tree.path("quild.timer").string()},
                                         tree.root(), {"PATH=/usr/bin:/bin", "SYSTEMD_LOG_LEVEL=notice"});
  EXPECT_EQ(verified.exitCode, 0) << verified.out << verified.err;
  EXPECT_EQ(verified.out + verified.err, "") << "systemd-analyze has something to say";
}

}  // namespace
}  // namespace quild
