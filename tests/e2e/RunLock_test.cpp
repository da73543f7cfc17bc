#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <thread>

#include "support/Banner.h"
#include "support/ProgramRun.h"
#include "support/TempTree.h"

namespace quild {
namespace {

using test::TempTree;

bool waitFor(const TempTree& tree, const char* name) {
  for (int i = 0; i < 1000 && !tree.exists(name); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return tree.exists(name);
}

// Two runs on one board: the second finds the first inside its batch file,
// says so and leaves everything as it is.
TEST(RunLock, ASecondRunStopsAndChangesNothing) {
  TempTree tree;
  tree.write("QUILD.CTL", "UPLOAD c:\\up\r\nDOWNLOAD c:\\dl\r\nHATCH-LOCATION c:\\tick\\hatch\r\n");
  tree.write("UP/FILES.BBS", "GAME.ZIP A game\r\n");
  tree.write("UP/GAME.ZIP", "game");
  tree.mkdir("DL");
  // The Hatch stand-in notes which folders it holds open, then waits until
  // the test lets it go on.
  tree.writeProgram("TICK/HATCH",
                    "#!/bin/sh\nfor fd in /proc/$$/fd/*; do readlink \"$fd\"; done > \"$(dirname \"$0\")/fds\"\n"
                    "touch \"$(dirname \"$0\")/started\"\n"
                    "while [ ! -e \"$(dirname \"$0\")/go\" ]; do sleep 0.02; done\n");
  const auto environment = test::driveEnvironment(tree.root());

  auto first = std::async(std::launch::async, [&] { return test::runProgram(QUILD_BINARY, {}, tree.root(), environment); });
  ASSERT_TRUE(waitFor(tree, "TICK/started"));
  const std::string batch = tree.read("DOHATCH.BAT");
  ASSERT_FALSE(batch.empty());

  const auto second = test::runProgram(QUILD_BINARY, {}, tree.root(), environment);
  EXPECT_EQ(second.out, test::kBanner + "Another QUILD run is using DOHATCH.BAT\r\n");
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_EQ(tree.read("DOHATCH.BAT"), batch);
  EXPECT_EQ(tree.read("UP/FILES.BBS"), "GAME.ZIP A game\r\n");

  tree.write("TICK/go", "");
  const auto done = first.get();
  EXPECT_EQ(done.exitCode, 0);
  EXPECT_EQ(tree.read("DL/GAME.ZIP"), "game");
  EXPECT_FALSE(tree.exists("UP/FILES.BBS"));
  EXPECT_FALSE(tree.exists("DOHATCH.BAT"));
  EXPECT_EQ(tree.read("TICK/fds").find(tree.root().string() + "\n"), std::string::npos)
      << "the hold on the board's folder is not passed on to the programs of the batch file";
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(tree.root())) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"DL", "QUILD.CTL", "TICK", "UP"})) << "no lock file is left on the board";

  // The next run finds the board free again.
  tree.write("UP/FILES.BBS", "");
  EXPECT_EQ(test::runProgram(QUILD_BINARY, {}, tree.root(), environment).exitCode, 0);
  EXPECT_FALSE(tree.exists("UP/FILES.BBS"));
}

}  // namespace
}  // namespace quild
