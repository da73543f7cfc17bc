// What the exit status tells cron, a systemd timer or `quild && next-step`:
// the built programs on real boards, one status a case.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/Banner.h"
#include "support/ProgramRun.h"
#include "support/TempTree.h"

namespace quild {
namespace {

namespace fs = std::filesystem;
using test::TempTree;

// A board with one upload, the bundled interpreter and a Hatch stand-in.
void makeBoard(const TempTree& tree) {
  // No HATCH-BAT, HATCH-LOG, HATCH-CONFIG or ECHO-AREA is set, so the batch file gets its default
  // name DOHATCH.BAT and the Hatch line is just /fGAME.ZIP /dA game, without a redirection.
  tree.write("QUILD.CTL", "UPLOAD c:\\up\r\nDOWNLOAD c:\\dl\r\nHATCH-LOCATION c:\\tick\\hatch\r\nECHO-OFF @ECHO OFF\r\n");
  tree.write("UP/FILES.BBS", "GAME.ZIP A game\r\n");
  tree.write("UP/GAME.ZIP", "game");
  tree.mkdir("DL");
  tree.writeProgram("TICK/HATCH", "#!/bin/sh\nexit 0\n");
}

// Puts the interpreter line in front of the body, so "exit 4\n" makes a program that ends with
// status 4.
void script(const TempTree& tree, const std::string& name, const std::string& body) {
  tree.writeProgram(name, "#!/bin/sh\n" + body);
}

TEST(ExitStatus, OfQuild) {
  // Status 1 stands for runs that quild itself gives up, 2 for a wrong command line and 3 for a
  // failure reported by the interpreter. Statuses above 128 are passed on: SIGTERM is signal 15,
  // so 128 + 15 = 143, both for an interpreter that exits with 143 and for one that the signal
  // ends.
  const struct {
    const char* what;
    std::function<void(const TempTree&)> prepare;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    int status;
  } cases[] = {
      {"a whole run", [](const TempTree&) {}, {}, {}, 0},
      {"nothing to do", [](const TempTree& t) { fs::remove(t.path("UP/FILES.BBS")); }, {}, {}, 0},
      {"no control file", [](const TempTree& t) { fs::remove(t.path("QUILD.CTL")); }, {}, {}, 1},
      {"an invalid statement", [](const TempTree& t) { t.write("QUILD.CTL", "FOO bar\r\n"); }, {}, {}, 1},
      {"a failure report", [](const TempTree& t) { t.write("QUILD.CTL", "UPLOAD up\r\nHATCH-BAT c:\\no\\x.bat\r\n"); },
       {}, {}, 1},
      {"an unknown option", [](const TempTree&) {}, {"--frobnicate"}, {}, 2},
      {"an interpreter that reports a failure (a copy that failed)",
       [](const TempTree& t) { fs::remove(t.path("DL")); }, {}, {}, 3},
      {"an interpreter that exits with 128 + N", [](const TempTree& t) { script(t, "SH.EXE", "exit 143\n"); }, {},
       {"COMSPEC=SH.EXE"}, 143},
      {"an interpreter ended by a signal", [](const TempTree& t) { script(t, "SH.EXE", "kill -TERM $$\n"); }, {},
       {"COMSPEC=SH.EXE"}, 143},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    makeBoard(tree);
    // Runs after makeBoard, so a case states only how its board differs from the working one.
    c.prepare(tree);
    // COMSPEC=SH.EXE names the script without a folder; it is found because the run starts in the
    // tree's root, where the case wrote it.
    const auto run =
        test::runProgram(QUILD_BINARY, c.arguments, tree.root(), test::driveEnvironment(tree.root(), c.environment));
    EXPECT_EQ(run.exitCode, c.status) << run.out << run.err;
  }
}

TEST(ExitStatus, OfQuildWhileAnotherRunHoldsTheBatchFile) {
  TempTree tree;
  makeBoard(tree);
  // What a run does for as long as it uses the board's batch file.
  const int folder = ::open(tree.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The lock belongs to this opening of the folder, so quild, which opens the folder for itself,
  // finds it taken although this test is its parent. It is held until the close below, after the
  // run has ended.
  ASSERT_EQ(::flock(folder, LOCK_EX), 0);
  const auto run = test::runProgram(QUILD_BINARY, {}, tree.root(), test::driveEnvironment(tree.root()));
  ::close(folder);
  // The second run reports and ends at once. If it waited for the lock, runProgram would not
  // return and the test would hang.
  EXPECT_EQ(run.out, test::kBanner + "Another QUILD run is using DOHATCH.BAT\r\n");
  EXPECT_EQ(run.exitCode, 1);
  // The listing is untouched, so the upload is still there for a later run.
  EXPECT_EQ(tree.read("UP/FILES.BBS"), "GAME.ZIP A game\r\n");
}

TEST(ExitStatus, OfQuildCommand) {
  // Whatever goes wrong, the status is 1: the program that exits with 4 does not pass its own
  // number on. The "upload kept" case differs from the failed COPY by its > NUL, which hides the
  // message but not the failure.
  const struct {
    const char* what;
    std::string batch;
    int status;
  } cases[] = {
      {"every command succeeded", "COPY C:\\UP\\GAME.ZIP C:\\DL\r\nC:\\TICK\\HATCH\r\nDEL C:\\UP\\GAME.ZIP\r\n", 0},
      {"a COPY that failed", "COPY C:\\UP\\GAME.ZIP C:\\NODIR\\GAME.ZIP\r\n", 1},
      {"a DEL that found nothing", "DEL C:\\UP\\NONE.ZIP\r\n", 1},
      {"an upload kept", "COPY C:\\UP\\GAME.ZIP C:\\NODIR\\GAME.ZIP > NUL\r\n", 1},
      {"a program that cannot start", "C:\\TICK\\DATA\r\n", 1},
      {"a program that reports a failure", "C:\\TICK\\FAILS\r\n", 1},
      {"a command it does not know", "FROBNICATE\r\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    makeBoard(tree);
    // Plain text without an interpreter line, written as data and not as a program, so it is found
    // but cannot be started.
    tree.write("TICK/DATA", "not a program");
    script(tree, "TICK/FAILS", "exit 4\n");
    // Every batch starts with echo off, so the output shown when a case fails is that of its
    // commands alone.
    tree.write("RUN.BAT", "@ECHO OFF\r\n" + c.batch);
    const auto run = test::runProgram(QUILD_COMMAND_BINARY, {"/C", "RUN.BAT"}, tree.root(),
                                      test::driveEnvironment(tree.root()));
    EXPECT_EQ(run.exitCode, c.status) << run.out << run.err;
  }
}

TEST(Options, HelpVersionAndUsageErrorsOfBothPrograms) {
  TempTree tree;
  makeBoard(tree);
  const auto environment = test::driveEnvironment(tree.root());
  for (const char* program : {QUILD_BINARY, QUILD_COMMAND_BINARY}) {
    // Both programs name themselves in their help, version and error texts, so the expected name
    // is taken from the binary's file name.
    const std::string name = fs::path(program).filename().string();
    SCOPED_TRACE(name);
    const auto help = test::runProgram(program, {"--help"}, tree.root(), environment);
    EXPECT_EQ(help.exitCode, 0);
    // rfind with position 0 looks only at the start of the text, so the usage line has to come
    // first.
    EXPECT_EQ(help.out.rfind("Usage: " + name + " ", 0), 0u) << help.out;
    for (const char* part : {"--help", "--version", "QUILD_DRIVE_C", "Exit status:", "See " }) {
      EXPECT_NE(help.out.find(part), std::string::npos) << part;
    }
    const auto version = test::runProgram(program, {"--version"}, tree.root(), environment);
    EXPECT_EQ(version.out, name + " " QUILD_VERSION "\n");
    EXPECT_EQ(version.exitCode, 0);
    const auto wrong = test::runProgram(program, {"--frobnicate"}, tree.root(), environment);
    EXPECT_EQ(wrong.exitCode, 2);
    // A usage error leaves standard output empty, so a script that reads the output does not take
    // the message for a result.
    EXPECT_EQ(wrong.out, "");
    EXPECT_EQ(wrong.err, name + ": unrecognized option '--frobnicate'\nTry '" + name + " --help' for more information.\n");
  }
  // Nothing of the board was touched.
  EXPECT_EQ(tree.read("UP/FILES.BBS"), "GAME.ZIP A game\r\n");
  EXPECT_FALSE(tree.exists("DOHATCH.BAT"));
  // "--" ends the options: what follows names the control file, as on DOS.
  tree.write("--HELP", "UPLOAD c:\\up\r\nDOWNLOAD c:\\dl\r\n");
  // The file is written as --HELP and asked for as --help, so the name is found whatever its
  // letter case. A usage text here would mean that the word was still read as an option.
  const auto named = test::runProgram(QUILD_BINARY, {"--", "--help"}, tree.root(), environment);
  EXPECT_EQ(named.out.find("Usage:"), std::string::npos);
  EXPECT_EQ(named.exitCode, 0) << named.out;
  // quild-command reads everything from /C on as on DOS, "--" words included.
  const auto echoed = test::runProgram(QUILD_COMMAND_BINARY, {"/C", "ECHO", "--help"}, tree.root(), environment);
  EXPECT_EQ(echoed.out, "--help\r\n");
}

TEST(Options, ADryRunWritesTheBatchFileAndRunsNothing) {
  TempTree tree;
  makeBoard(tree);
  // Paths with their bytes, taken before the run, so that a changed, missing or new file shows in
  // the comparison. Folders are not recorded.
  std::map<std::string, std::string> before;
  for (const auto& entry : fs::recursive_directory_iterator(tree.root())) {
    if (entry.is_regular_file()) before[entry.path().string()] = test::readFile(entry.path());
  }
  const auto run = test::runProgram(QUILD_BINARY, {"--dry-run"}, tree.root(), test::driveEnvironment(tree.root()));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, test::kBanner + "GAME.ZIP      A game\r\nDOHATCH.BAT written and not run (--dry-run).\r\n");
  // The batch file as a real run would use it: copy, announce and delete the upload, then delete
  // the listing.
  EXPECT_EQ(tree.read("DOHATCH.BAT"),
            "@ECHO OFF\r\nCopy C:\\UP\\GAME.ZIP C:\\DL\\GAME.ZIP > NUL\r\nC:\\TICK\\HATCH /fGAME.ZIP /dA game\r\n"
            "DEL C:\\UP\\GAME.ZIP\r\nDEL C:\\UP\\FILES.BBS\r\n");
  std::map<std::string, std::string> after;
  for (const auto& entry : fs::recursive_directory_iterator(tree.root())) {
    // The batch file is the one file a dry run may add, so it is left out of the comparison.
    if (entry.is_regular_file() && entry.path().filename() != "DOHATCH.BAT") {
      after[entry.path().string()] = test::readFile(entry.path());
    }
  }
  EXPECT_EQ(after, before);
  // The real run afterwards does the work.
  EXPECT_EQ(test::runProgram(QUILD_BINARY, {}, tree.root(), test::driveEnvironment(tree.root())).exitCode, 0);
  EXPECT_EQ(tree.read("DL/GAME.ZIP"), "game");
  // The real run makes the batch file anew over the one the dry run left, and removes it when
  // done.
  EXPECT_FALSE(tree.exists("DOHATCH.BAT"));
}

}  // namespace
}  // namespace quild
