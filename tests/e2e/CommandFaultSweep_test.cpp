// quild-command running a QUILD batch file on a real board, through a double
// of the host layer that fails one call of a whole run in turn: whatever
// fails, no upload is lost, none is announced that did not arrive, none
// leaves that was not announced, no part-copy stays, and no handle is left
// open.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "command/Interpreter.h"
#include "command/Session.h"
#include "platform/PosixHost.h"
#include "support/HostDouble.h"
#include "support/TempTree.h"

namespace quild {
namespace {

using platform::DosError;
using test::TempTree;

const std::string kBatch =
    "@ECHO OFF\r\n"
    "Copy C:\\UP\\GAME.ZIP C:\\DL\\GAME.ZIP > NUL\r\n"
    "C:\\TICK\\HATCH /aNEWFILES /fGAME.ZIP /dA fine game >> C:\\TICK\\HATCH.LOG\r\n"
    "DEL C:\\UP\\GAME.ZIP\r\n"
    "Copy C:\\UP\\TOOL.ARJ C:\\DL\\TOOL.ARJ > NUL\r\n"
    "C:\\TICK\\HATCH /aNEWFILES /fTOOL.ARJ /dTools >> C:\\TICK\\HATCH.LOG\r\n"
    "DEL C:\\UP\\TOOL.ARJ\r\n"
    "DEL C:\\UP\\FILES.BBS\r\n";
const std::string kGame = std::string(3000, 'g');
const std::string kTool = "tool";

struct SweepRun {
  std::vector<std::string> log;
  // Read while the double and the session are still alive, so it counts what the run itself left
  // open.
  int openHandles = 0;
  std::vector<std::string> problems;
};

// Runs the batch file once on a fresh board. Calls count from 1, so call 0 means that no fault is
// set and error is not used.
SweepRun runWithFault(int call, DosError error) {
  TempTree tree;
  tree.write("DOHATCH.BAT", kBatch);
  tree.write("UP/FILES.BBS", "GAME.ZIP A fine game\r\nTOOL.ARJ Tools\r\n");
  tree.write("UP/GAME.ZIP", kGame);
  tree.write("UP/TOOL.ARJ", kTool);
  tree.mkdir("DL");
  tree.writeProgram("TICK/HATCH", "#!/bin/sh\necho \"hatched $2\"\n");

  // The current folder belongs to the whole process. It is set back after the run, or the next run
  // would save this board's folder as its own starting point.
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(tree.root());
  SweepRun result;
  {
    const std::vector<std::string> environment{"QUILD_DRIVE_C=" + tree.root().string(), "PATH=/usr/bin:/bin"};
    platform::PosixHost real(environment);
    test::HostDouble host(real);
    // Set before the session is built, so that a call made during the building counts as well.
    if (call > 0) host.failCall(call, error);
    // The signals come from the real host, past the double, so the sweep neither logs nor fails
    // them.
    command::Session session({host.disk, host.handles, host.terminal, host.keyboard, host.programs, real.signals}, environment);
    command::Interpreter(session).runCommand("DOHATCH.BAT");
    result.log = host.log();
    result.openHandles = host.openHandles();
  }
  std::filesystem::current_path(saved);

  const std::string announced = tree.read("TICK/HATCH.LOG");
  for (const auto& [name, bytes] : {std::pair{std::string("GAME.ZIP"), kGame}, std::pair{std::string("TOOL.ARJ"), kTool}}) {
    // Whole contents are compared, so a part-copy counts as not copied. Copied and kept together
    // is no problem: that is a DEL that failed, and the upload is merely there twice.
    const bool copied = tree.read("DL/" + name) == bytes;
    const bool kept = tree.read("UP/" + name) == bytes;
    const bool hatched = announced.find("hatched /f" + name + "\n") != std::string::npos;
    if (!copied && !kept) result.problems.push_back(name + " is lost");
    if (hatched && !copied) result.problems.push_back(name + " is announced but did not arrive");
    if (!kept && !hatched) result.problems.push_back(name + " left the upload folder unannounced");
    if (tree.exists("DL/" + name) && !copied) result.problems.push_back(name + " is cut short in DL");
  }
  for (const auto& entry : std::filesystem::directory_iterator(tree.path("DL"))) {
    if (entry.path().filename().string().rfind(".quild-copy", 0) == 0) result.problems.push_back("a part-copy stays");
  }
  return result;
}

TEST(CommandFaultSweep, EveryHostCallFailedInTurn) {
  // The run without a fault supplies the number of calls and the name of each.
  const SweepRun reference = runWithFault(0, DosError::None);
  ASSERT_TRUE(reference.problems.empty());
  const std::size_t calls = reference.log.size();
  // Guards against a log with next to nothing in it, with which the loops below would pass without
  // testing much.
  ASSERT_GT(calls, 10u);
  const struct {
    const char* name;
    DosError error;
  } classes[] = {
      {"not found", DosError::FileNotFound},     {"access denied", DosError::AccessDenied},
      {"disk full", DosError::DirectoryFull},    {"device I/O error", DosError::GeneralFailure},
      {"no memory", DosError::NoMemory},
  };
  int runs = 0;
  for (const auto& faultClass : classes) {
    for (std::size_t k = 0; k < calls; ++k) {
      // The log counts from 0 and failCall from 1: k = 0 fails call 1, which is reference.log[0].
      const SweepRun run = runWithFault(static_cast<int>(k + 1), faultClass.error);
      ++runs;
      const std::string where =
          std::string(faultClass.name) + " at call " + std::to_string(k + 1) + " (" + reference.log[k] + ")";
      EXPECT_EQ(run.openHandles, 0) << where;
      for (const auto& problem : run.problems) ADD_FAILURE() << where << ": " << problem;
    }
  }
  std::cout << "quild-command fault sweep: " << std::size(classes) << " classes x " << calls << " calls, " << runs
            << " runs, all checked\n";
}

}  // namespace
}  // namespace quild
