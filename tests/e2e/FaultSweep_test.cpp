#include <gtest/gtest.h>

#include <iostream>

#include "driver/RunSequence.h"
#include "runtime/Termination.h"
#include "support/ExpectedHostErrors.h"
#include "support/InProcessRun.h"
#include "support/TempTree.h"

namespace quild {
namespace {

using platform::DosError;
using test::TempTree;

const std::string kListing = "GAME.ZIP  A fine game\r\nbad..name rejected\r\ntool.arj Tools, 100% fresh\r\nDOCS.TXT\r\n";
const std::string kBatch =
    "@ECHO OFF\r\n"
    "Copy C:\\UP\\GAME.ZIP C:\\DL\\GAME.ZIP > NUL\r\n"
    "C:\\TICK\\HATCH /cTICK.CFG /aNEWFILES /fGAME.ZIP /dA fine game >> C:\\TICK\\HATCH.LOG\r\n"
    "DEL C:\\UP\\GAME.ZIP\r\n"
    "Copy C:\\UP\\tool.arj C:\\DL\\tool.arj > NUL\r\n"
    "C:\\TICK\\HATCH /cTICK.CFG /aNEWFILES /ftool.arj /dTools, 100%% fresh >> C:\\TICK\\HATCH.LOG\r\n"
    "DEL C:\\UP\\tool.arj\r\n"
    "Copy C:\\UP\\DOCS.TXT C:\\DL\\DOCS.TXT > NUL\r\n"
    "C:\\TICK\\HATCH /cTICK.CFG /aNEWFILES /fDOCS.TXT /dNo description given >> C:\\TICK\\HATCH.LOG\r\n"
    "DEL C:\\UP\\DOCS.TXT\r\n"
    "DEL C:\\UP\\FILES.BBS\r\n";

void makeBoard(const TempTree& tree) {
  tree.write("QUILD.CTL",
             "LIST-NAME files.bbs\r\nUPLOAD c:\\up\r\nDOWNLOAD c:\\dl\r\nDESCRIPTION-LENGTH 50\r\n"
             "HATCH-BAT dohatch.bat\r\nHATCH-LOCATION c:\\tick\\hatch\r\nHATCH-CONFIG tick.cfg\r\n"
             "ECHO-OFF @echo off\r\nECHO-AREA newfiles\r\nHATCH-LOG c:\\tick\\hatch.log\r\n");
  tree.write("UP/FILES.BBS", kListing);
  tree.write("UP/GAME.ZIP", "game");
  tree.write("UP/tool.arj", "tool");
  tree.write("UP/DOCS.TXT", "docs");
  tree.mkdir("DL");
  tree.writeProgram("TICK/HATCH", "#!/bin/sh\necho \"hatched $3\"\n");
}

// The presence probe opens a file and closes it at once, without reading.
bool isProbe(const std::vector<std::string>& log, std::size_t index) {
  return log[index].rfind("open ", 0) == 0 && index + 1 < log.size() && log[index + 1] == "close";
}

// The error a run must end with when call `index` of the reference run fails
// with `error`, as the table of host errors says for that kind of call; 0
// where the failure is not an error of the run.
int expectedError(const std::vector<std::string>& log, std::size_t index, DosError error, bool shortWrite) {
  const std::string& entry = log[index];
  const auto expected = [&](test::HostErrorColumn column) { return test::expectedHostError(error, column); };
  if (isProbe(log, index)) return expected(test::kProbe);
  if (entry == "close" && index > 0 && isProbe(log, index - 1)) return 0;  // the probe ignores its close
  if (entry.rfind("open ", 0) == 0) return expected(test::kRead);
  if (entry.rfind("create ", 0) == 0) return expected(test::kCreate);
  if (entry == "write" && shortWrite) return 61;  // "Disk full"
  if (entry == "read" || entry == "write" || entry == "close") return expected(test::kTransfer);
  // The check that the batch file is still the one written.
  if (entry.rfind("inspect ", 0) == 0) return expected(test::kRecheck);
  if (entry.rfind("find", 0) == 0) return expected(test::kFind);
  if (entry.rfind("hold", 0) == 0) return expected(test::kHold);
  if (entry == "release") return 0;  // the hold goes with the handle, whatever the close says
  if (entry.rfind("remove", 0) == 0) return expected(test::kDelete);
  if (entry.rfind("run", 0) == 0) return expected(test::kStart);
  ADD_FAILURE() << "a call the sweep does not know: " << entry;
  return -1;
}

struct FaultRun {
  std::string output;
  std::vector<std::string> log;
  int exitCode = -1;
  int openHandles = 0;
  int programsRun = 0;
  bool startedIncomplete = false;
  std::string listing;
  std::string upload;
};

FaultRun runWithFault(int call, DosError error) {
  TempTree tree;
  makeBoard(tree);
  test::InProcessRun run(tree.root(), tree.root(), {}, {"COMSPEC=" + std::string(QUILD_COMMAND_BINARY)});
  FaultRun result;
  if (call > 0) run.host().failCall(call, error);
  run.host().programs.beforeProgram = [&] {
    result.startedIncomplete = run.host().openHandles() != 0 || run.host().heldFolders() != 1 ||
                               tree.read("DOHATCH.BAT") != kBatch;
  };
  result.exitCode = runToEnd(run.context(), [&] { RunSequence(run.context()).execute(); });
  result.output = run.output();
  result.log = run.host().log();
  result.openHandles = run.host().openHandles() + run.host().heldFolders();
  result.programsRun = run.host().programsRun();
  result.listing = tree.read("UP/FILES.BBS");
  result.upload = tree.read("UP/GAME.ZIP");
  return result;
}

TEST(FaultSweep, EveryHostCallFailedInTurn) {
  const FaultRun reference = runWithFault(0, DosError::None);
  ASSERT_EQ(reference.output.find(" in line 0 of module "), std::string::npos) << reference.output;
  ASSERT_EQ(reference.programsRun, 1);
  ASSERT_FALSE(reference.startedIncomplete);
  ASSERT_EQ(reference.listing, "") << "the batch file consumed the listing";
  const std::size_t calls = reference.log.size();

  const struct {
    const char* name;
    DosError error;
    bool shortWrite;
  } classes[] = {
      {"not found", DosError::FileNotFound, false},
      {"access denied", DosError::AccessDenied, false},
      {"disk full", DosError::None, true},
      {"device I/O error", DosError::GeneralFailure, false},
      {"no memory", DosError::NoMemory, false},
  };
  int runs = 0;
  for (const auto& faultClass : classes) {
    for (std::size_t k = 0; k < calls; ++k) {
      // A full disk shows in writes; elsewhere it is a full directory.
      const DosError injected = faultClass.shortWrite && reference.log[k] != "write" ? DosError::DirectoryFull : faultClass.error;
      const FaultRun run = runWithFault(static_cast<int>(k + 1), injected);
      ++runs;
      const std::string where = std::string(faultClass.name) + " at call " + std::to_string(k + 1) + " (" + reference.log[k] + ")";
      const int expected = expectedError(reference.log, k, injected, faultClass.shortWrite && reference.log[k] == "write");
      const bool stopped = expected != 0 || run.output.find("Control File not found") != std::string::npos;
      EXPECT_EQ(run.exitCode, stopped ? 1 : 0) << where;
      EXPECT_EQ(run.openHandles, 0) << where;
      EXPECT_FALSE(run.startedIncomplete) << where;
      if (run.programsRun == 0) {
        EXPECT_EQ(run.listing, kListing) << where;
        EXPECT_EQ(run.upload, "game") << where;
      }
      if (expected == 0) {
        EXPECT_EQ(run.output.find(" in line 0 of module "), std::string::npos) << where << "\n" << run.output;
      } else {
        const std::string report = "\r\n" + std::string(test::expectedMessage(expected)) +
                                   " in line 0 of module QUILD    at address ";
        const auto at = run.output.rfind(report);
        EXPECT_NE(at, std::string::npos) << where << "\n" << run.output;
        if (at != std::string::npos) {
          EXPECT_EQ(run.output.size(), at + report.size() + 11) << where;
        }
      }
    }
  }
  std::cout << "fault sweep: " << std::size(classes) << " classes x " << calls << " calls, " << runs
            << " runs, all checked\n";
}

}  // namespace
}  // namespace quild
