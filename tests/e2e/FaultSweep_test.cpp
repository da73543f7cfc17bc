#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <set>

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

// What the batch file and the programs around it do to the listing: each of
// the ways the listing's write-back takes after the run.
struct Board {
  const char* name;  // of the test case
  const char* what;
  std::string hatch;    // the Hatch stand-in
  std::string comspec;  // a script standing for the interpreter; empty for the bundled one
  std::string listing;  // what the listing holds after a run without faults
  int status;           // the status of that run
};

void PrintTo(const Board& board, std::ostream* out) { *out << board.what; }

const std::string kHatches = "#!/bin/sh\necho \"hatched $3\"\n";
// DOCS.TXT's Hatch line fails, so it is kept; while tool.arj is announced,
// the board adds an entry to the listing.
const std::string kHatchesKeepingOne =
    "#!/bin/sh\ncase \"$3\" in\n"
    "  /ftool.arj) printf 'NEW.ZIP added meanwhile\\r\\n' >> \"$(dirname \"$0\")/../UP/FILES.BBS\";;\n"
    "  /fDOCS.TXT) exit 1;;\nesac\necho \"hatched $3\"\n";

const Board kBoards[] = {
    {"ListingConsumed", "the batch file consumes the listing", kHatches, "", "", 0},
    {"ListingMadeAnew", "a line kept and one added, in a listing made anew", kHatchesKeepingOne, "",
     "DOCS.TXT\r\nNEW.ZIP added meanwhile\r\n", 3},
    {"BoardsNewListing", "a line kept, after the board's new listing", kHatchesKeepingOne,
     "#!/bin/sh\n\"" + std::string(QUILD_COMMAND_BINARY) +
         "\" \"$@\"\nstatus=$?\nprintf 'NEW.ZIP a new listing\\r\\n' > UP/FILES.BBS\nexit $status\n",
     "NEW.ZIP a new listing\r\nDOCS.TXT\r\nNEW.ZIP added meanwhile\r\n", 3},
    {"ListingReplaced", "an interpreter that does nothing, so the listing is replaced", kHatches, "#!/bin/sh\nexit 0\n",
     "GAME.ZIP  A fine game\r\ntool.arj Tools, 100% fresh\r\nDOCS.TXT\r\n", 0},
};

void makeBoard(const TempTree& tree, const Board& board) {
  tree.write("QUILD.CTL",
             "LIST-NAME files.bbs\r\nUPLOAD c:\\up\r\nDOWNLOAD c:\\dl\r\nDESCRIPTION-LENGTH 50\r\n"
             "HATCH-BAT dohatch.bat\r\nHATCH-LOCATION c:\\tick\\hatch\r\nHATCH-CONFIG tick.cfg\r\n"
             "ECHO-OFF @echo off\r\nECHO-AREA newfiles\r\nHATCH-LOG c:\\tick\\hatch.log\r\n");
  tree.write("UP/FILES.BBS", kListing);
  tree.write("UP/GAME.ZIP", "game");
  tree.write("UP/tool.arj", "tool");
  tree.write("UP/DOCS.TXT", "docs");
  tree.mkdir("DL");
  tree.writeProgram("TICK/HATCH", board.hatch);
  if (!board.comspec.empty()) tree.writeProgram("SHELL", board.comspec);
}

// The presence probe opens a file and closes it at once, without reading.
bool isProbe(const std::vector<std::string>& log, std::size_t index) {
  return log[index].rfind("open ", 0) == 0 && index + 1 < log.size() && log[index + 1] == "close";
}

bool startsWith(const std::string& entry, const char* prefix) { return entry.rfind(prefix, 0) == 0; }

// The calls from the interpreter's end up to the summary put the listing's
// lines back: none of them ends the run with a failure report.
bool inWriteBack(const std::vector<std::string>& log, std::size_t index) {
  bool afterRun = false;
  for (std::size_t i = 0; i < index; ++i) {
    if (startsWith(log[i], "run ")) afterRun = true;
    if (log[i] == "clock") return false;
  }
  return afterRun && log[index] != "clock";
}

// Whether failing call `index`, one of the write-back, leaves lines that
// could not be put back, which the run reports and its status says.
bool writeBackFails(const std::vector<std::string>& log, std::size_t index, DosError error) {
  const std::string& entry = log[index];
  // Without the look at the upload folder every line noted is kept; the
  // permissions of a new listing, the closes and the look at the last byte
  // of the board's new listing (for whether a line end must come first)
  // count for nothing.
  if (startsWith(entry, "find ") || entry == "close" || entry == "take permissions") return false;
  if (entry == "read at" && startsWith(log[index - 1], "append ")) return false;
  // A read that stops short is read on; a listing not found is made anew,
  // and where it is there after all, found again.
  if (entry == "read at" || entry == "sync" || startsWith(entry, "sync folder") || startsWith(entry, "unnamed") ||
      startsWith(entry, "append") || startsWith(entry, "remove")) {
    return error != DosError::None;
  }
  if (startsWith(entry, "inspect ") || startsWith(entry, "replace ")) return error != DosError::FileNotFound;
  if (entry == "write" || startsWith(entry, "name ")) return true;
  ADD_FAILURE() << "a call of the write-back the sweep does not know: " << entry;
  return false;
}

// The error a run must end with when call `index` of the reference run fails
// with `error`, as the table of host errors says for that kind of call; 0
// where the failure is not an error of the run.
int expectedError(const std::vector<std::string>& log, std::size_t index, DosError error, bool shortWrite) {
  const std::string& entry = log[index];
  const auto expected = [&](test::HostErrorColumn column) { return test::expectedHostError(error, column); };
  if (inWriteBack(log, index) || entry == "clock") return 0;
  if (isProbe(log, index)) return expected(test::kProbe);
  if (entry == "close" && index > 0 && isProbe(log, index - 1)) return 0;  // the probe ignores its close
  if (entry.rfind("open ", 0) == 0) return expected(test::kRead);
  if (entry.rfind("create ", 0) == 0) return expected(test::kCreate);
  if (entry == "write" && shortWrite) return 61;  // "Disk full"
  if (entry == "read" || entry == "write" || entry == "close") return expected(test::kTransfer);
  // The look at how the listing read is spelled, for one made anew: without
  // it, the name is spelled as the control file gives it.
  if (entry == "inspect C:\\UP\\FILES.BBS") return 0;
  // The check that the batch file is still the one written.
  if (entry.rfind("inspect ", 0) == 0) return expected(test::kRecheck);
  // The look at the uploads there are before the translation: without it,
  // every entry is noted.
  if (entry == "find C:\\UP\\*.*") return 0;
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
  std::string errors;
  std::vector<std::string> log;
  int exitCode = -1;
  int openHandles = 0;
  int programsRun = 0;
  bool startedIncomplete = false;
  bool hiddenFileLeft = false;
  std::string listing;
  bool listingThere = false;
  std::string upload;
};

FaultRun runWithFault(const Board& board, int call, DosError error) {
  TempTree tree;
  makeBoard(tree, board);
  const std::string comspec = board.comspec.empty() ? std::string(QUILD_COMMAND_BINARY) : tree.path("SHELL").string();
  test::InProcessRun run(tree.root(), tree.root(), {}, {"COMSPEC=" + comspec});
  FaultRun result;
  if (call > 0) run.host().failCall(call, error);
  run.host().programs.beforeProgram = [&] {
    // Only the listing is open, kept from its read for what the run leaves.
    result.startedIncomplete = run.host().openHandles() != 1 || run.host().heldFolders() != 1 ||
                               tree.read("DOHATCH.BAT") != kBatch;
  };
  result.exitCode = runToEnd(run.context(), [&] { RunSequence(run.context()).execute(); });
  result.output = run.output();
  result.errors = run.host().errors();
  result.log = run.host().log();
  result.openHandles = run.host().openHandles() + run.host().heldFolders();
  result.programsRun = run.host().programsRun();
  result.listing = tree.read("UP/FILES.BBS");
  result.listingThere = tree.exists("UP/FILES.BBS");
  result.upload = tree.read("UP/GAME.ZIP");
  for (const auto& entry : std::filesystem::directory_iterator(tree.path("UP"))) {
    if (entry.path().filename().string().rfind(".quild-", 0) == 0) result.hiddenFileLeft = true;
  }
  return result;
}

// The lines of `bytes`, each with its CR LF.
std::multiset<std::string> linesOf(const std::string& bytes) {
  std::multiset<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", at);
    const std::size_t next = end == std::string::npos ? bytes.size() : end + 2;
    lines.insert(bytes.substr(at, next - at));
    at = next;
  }
  return lines;
}

class FaultSweep : public ::testing::TestWithParam<Board> {};

TEST_P(FaultSweep, EveryHostCallFailedInTurn) {
  const Board& board = GetParam();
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
  {
    const FaultRun reference = runWithFault(board, 0, DosError::None);
    ASSERT_EQ(reference.output.find(" in line 0 of module "), std::string::npos) << reference.output;
    ASSERT_EQ(reference.programsRun, 1);
    ASSERT_FALSE(reference.startedIncomplete);
    ASSERT_EQ(reference.exitCode, board.status) << reference.errors;
    ASSERT_EQ(reference.listing, board.listing) << reference.errors;
    ASSERT_EQ(reference.listingThere, !board.listing.empty());
    const std::size_t calls = reference.log.size();
    int runs = 0;
    for (const auto& faultClass : classes) {
      for (std::size_t k = 0; k < calls; ++k) {
        // A full disk shows in writes; elsewhere it is a full directory.
        const bool shortWrite = faultClass.shortWrite && reference.log[k] == "write";
        const DosError injected = faultClass.shortWrite && !shortWrite ? DosError::DirectoryFull : faultClass.error;
        const FaultRun run = runWithFault(board, static_cast<int>(k + 1), injected);
        ++runs;
        const std::string where =
            std::string(faultClass.name) + " at call " + std::to_string(k + 1) + " (" + reference.log[k] + ")";
        const int expected = expectedError(reference.log, k, injected, shortWrite);
        const bool stopped = expected != 0 || run.output.find("Control File not found") != std::string::npos;
        const bool nothingToDo = run.output.find("Nothing to do here.") != std::string::npos;
        const bool lost = inWriteBack(reference.log, k) && writeBackFails(reference.log, k, injected);
        EXPECT_EQ(run.exitCode, stopped || lost ? 1 : nothingToDo ? 0 : board.status) << where << "\n" << run.errors;
        EXPECT_EQ(run.openHandles, 0) << where;
        EXPECT_FALSE(run.startedIncomplete) << where;
        EXPECT_FALSE(run.hiddenFileLeft) << where;
        if (run.programsRun == 0) {
          EXPECT_EQ(run.listing, kListing) << where;
          EXPECT_EQ(run.upload, "game") << where;
        } else if (lost) {
          // The lines are named on standard error, and the listing holds
          // no half of them.
          EXPECT_NE(run.errors.find("quild: C:\\UP\\FILES.BBS: "), std::string::npos) << where << "\n" << run.errors;
          const auto lines = linesOf(run.listing);
          for (const auto& line : lines) EXPECT_TRUE(linesOf(board.listing + kListing).count(line)) << where << line;
        } else if (reference.log[k] == "find C:\\UP\\*.*" && inWriteBack(reference.log, k)) {
          // Unable to tell which uploads are gone, the run keeps every line
          // that it may not have done; told that none is left, it keeps
          // only the lines added.
          const auto lines = linesOf(run.listing);
          for (const auto& line : linesOf(board.listing)) {
            EXPECT_TRUE(lines.count(line) || injected == DosError::FileNotFound) << where << line;
          }
          for (const auto& line : lines) EXPECT_TRUE(linesOf(board.listing + kListing).count(line)) << where << line;
        } else {
          EXPECT_EQ(run.listing, board.listing) << where;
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
    std::cout << "fault sweep, " << board.what << ": " << std::size(classes) << " classes x " << calls << " calls, "
              << runs << " runs, all checked\n";
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, FaultSweep, ::testing::ValuesIn(kBoards),
                         [](const ::testing::TestParamInfo<Board>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quild
