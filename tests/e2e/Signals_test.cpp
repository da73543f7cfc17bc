// Signals that reach a run: a hang-up or a break to the run's whole process
// group, as a terminal or an SSH connection sends it, while the batch file
// runs; a nohup run; a run in the background of an interactive shell; a run
// killed while it owns the terminal.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/ProgramRun.h"
#include "support/TempTree.h"
#include "support/Tmux.h"

namespace quild {
namespace {

namespace fs = std::filesystem;
using test::shellQuoted;
using test::TempTree;
using test::Tmux;

// Listing lines "F0" `rest` "0", "F1" `rest` "1", and so on.
std::string numberedLines(int count, std::string_view rest) {
  std::string lines;
  for (int i = 0; i < count; ++i) {
    const std::string number = std::to_string(i);
    lines.append(1, 'F').append(number).append(rest).append(number).append("\r\n");
  }
  return lines;
}

bool waitFor(const TempTree& tree, const std::string& name, int seconds = 20) {
  for (int i = 0; i < seconds * 100 && !tree.exists(name); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return tree.exists(name);
}

// A board of three uploads, the second one large; the Hatch stand-in notes
// each file it announces, and for the first waits until the test lets it go.
class SignalBoard {
 public:
  SignalBoard() {
    tree.write("QUILD.CTL", "UPLOAD c:\\up\r\nDOWNLOAD c:\\dl\r\nHATCH-LOCATION c:\\tick\\hatch\r\nECHO-OFF @ECHO OFF\r\n");
    tree.write("UP/FILES.BBS", "A.ZIP first\r\nBIG.DAT large\r\nC.ZIP last\r\n");
    tree.write("UP/A.ZIP", "a");
    tree.write("UP/BIG.DAT", big);
    tree.write("UP/C.ZIP", "c");
    tree.mkdir("DL");
    tree.writeProgram("TICK/HATCH",
                      "#!/bin/sh\ntouch \"$(dirname \"$0\")/${1#/f}.hatched\"\n"
                      "if [ \"$1\" = /fA.ZIP ]; then while [ ! -e \"$(dirname \"$0\")/go\" ]; do sleep 0.01; done; fi\n");
  }

  // Every upload is complete in the download folder or untouched in the
  // upload folder, and no part-copy stays.
  void expectNothingHalfDone() const {
    for (const auto& [name, bytes] : {std::pair{std::string("A.ZIP"), std::string("a")}, std::pair{std::string("BIG.DAT"), big},
                                      std::pair{std::string("C.ZIP"), std::string("c")}}) {
      const bool copied = tree.read("DL/" + name) == bytes;
      EXPECT_TRUE(copied || tree.read("UP/" + name) == bytes) << name << " is lost";
      EXPECT_TRUE(copied || !tree.exists("DL/" + name)) << name << " is cut short";
    }
    for (const auto& entry : fs::directory_iterator(tree.path("DL"))) {
      EXPECT_NE(entry.path().filename().string().rfind(".quild-copy", 0), 0u) << entry.path();
    }
  }

  const std::string big = std::string(64 << 20, 'b');
  TempTree tree;
};

TEST(Signals, ABreakOrHangUpDuringTheBatchFileStopsItCleanly) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    for (const bool afterHatch : {false, true}) {
      // While Hatch waits for the first upload, or just as it goes on (which
      // falls on its end, its DEL or the large copy after it).
      SCOPED_TRACE(std::string(strsignal(signal)) + (afterHatch ? ", as Hatch goes on" : ", during Hatch"));
      SignalBoard board;
      test::RunningProgram run(QUILD_BINARY, {}, board.tree.root(), test::driveEnvironment(board.tree.root()));
      ASSERT_TRUE(waitFor(board.tree, "TICK/A.ZIP.hatched"));
      if (afterHatch) board.tree.write("TICK/go", "");
      run.signalGroup(signal);
      const auto ended = run.finish(30);
      EXPECT_FALSE(ended.timedOut);
      EXPECT_EQ(ended.exitCode, 128 + signal) << ended.out << ended.err;
      board.expectNothingHalfDone();
      EXPECT_FALSE(board.tree.exists("TICK/C.ZIP.hatched")) << "no further line runs";
      // The listing holds the lines of the uploads still there, and no other.
      std::string listing;
      for (const char* line : {"A.ZIP first\r\n", "BIG.DAT large\r\n", "C.ZIP last\r\n"}) {
        if (board.tree.exists("UP/" + std::string(line).substr(0, std::string(line).find(' ')))) listing += line;
      }
      EXPECT_EQ(board.tree.read("UP/FILES.BBS"), listing);
      EXPECT_NE(listing.find("C.ZIP last"), std::string::npos);
      EXPECT_FALSE(board.tree.exists("DOHATCH.BAT"));
      EXPECT_NE(ended.err.find("quild: DOHATCH.BAT was interrupted (status " + std::to_string(128 + signal) +
                               "); an upload it announced but did not delete yet keeps its line"),
                std::string::npos)
          << ended.err;
    }
  }
}

TEST(Signals, ANohupRunOutlivesAHangUpOfItsGroup) {
  SignalBoard board;
  test::RunningProgram run("/bin/sh", {"-c", "trap '' HUP; exec \"$0\"", QUILD_BINARY}, board.tree.root(),
                           test::driveEnvironment(board.tree.root()));
  ASSERT_TRUE(waitFor(board.tree, "TICK/A.ZIP.hatched"));
  run.signalGroup(SIGHUP);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  board.tree.write("TICK/go", "");
  const auto ended = run.finish(30);
  EXPECT_EQ(ended.exitCode, 0) << ended.out << ended.err;
  EXPECT_TRUE(board.tree.exists("TICK/C.ZIP.hatched"));
  EXPECT_EQ(board.tree.read("DL/BIG.DAT"), board.big);
  EXPECT_FALSE(board.tree.exists("UP/FILES.BBS"));
}

// In a real terminal: the terminal's settings as `stty -a` shows them, before
// and after.
class TerminalSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
    tree.write("QUILD.CTL", "UPLOAD up\r\nDOWNLOAD dl\r\n");
    tree.mkdir("dl");
  }

  // Without `comspec`, quild runs the bundled interpreter beside it.
  std::string environment(const std::string& comspec = "/bin/true") const {
    return "env -i PATH=/usr/bin:/bin LANG=C.UTF-8 TERM=screen QUILD_DRIVE_C=" + shellQuoted(tree.root().string()) +
           (comspec.empty() ? std::string(" ") : " COMSPEC=" + comspec + " ");
  }

  // `program` runs in the terminal's foreground with its pid in pid.txt; its
  // status goes to status.txt, and ENDED marks the end.
  std::string command(const std::string& program) const {
    return "cd " + shellQuoted(tree.root().string()) + " && stty -a > before.txt; sh -c 'echo $$ > pid.txt; exec \"$@\"' sh " +
           environment() + program + "; echo $? > status.txt; stty -a > after.txt; touch ENDED; sleep 60";
  }

  // Once the shell has written the whole line.
  long pid() const {
    std::string written = tree.read("pid.txt");
    for (int i = 0; i < 1000 && (written.empty() || written.back() != '\n'); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      written = tree.read("pid.txt");
    }
    return std::stol(written);
  }

  TempTree tree;
};

// (SIGINT and SIGQUIT are quild's break and pause keys while it owns the
// terminal; the terminal tests of those keys show what they do.)
TEST_F(TerminalSignalsTest, KilledWhileItOwnsTheTerminalItGivesTheTerminalBack) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    tree.write("up/FILES.BBS", numberedLines(300000, ".ZIP entry number "));
    for (const char* file : {"pid.txt", "status.txt", "ENDED"}) fs::remove(tree.path(file));
    Tmux terminal(command(shellQuoted(QUILD_BINARY)));
    ASSERT_TRUE(terminal.waitFor("entry number"));
    ASSERT_TRUE(waitFor(tree, "pid.txt"));
    ::kill(static_cast<pid_t>(pid()), signal);
    ASSERT_TRUE(waitFor(tree, "ENDED"));
    EXPECT_EQ(tree.read("status.txt"), std::to_string(128 + signal) + "\n");
    EXPECT_EQ(tree.read("after.txt"), tree.read("before.txt"));
  }
}

TEST_F(TerminalSignalsTest, APauseEndedByABreakGivesTheTerminalBack) {
  Tmux terminal(command(shellQuoted(QUILD_COMMAND_BINARY) + " /C PAUSE"));
  ASSERT_TRUE(terminal.waitFor("Press any key to continue"));
  terminal.send("C-c");
  ASSERT_TRUE(waitFor(tree, "ENDED"));
  EXPECT_EQ(tree.read("status.txt"), "130\n");
  EXPECT_EQ(tree.read("after.txt"), tree.read("before.txt"));
}

// It never stops (on SIGTTOU or SIGTTIN), and never changes the mode of the
// terminal, which belongs to the job in the foreground.
TEST_F(TerminalSignalsTest, ARunInTheBackgroundOfAnInteractiveShellFinishes) {
  // Lines that take a while to show, and no further upload to copy.
  tree.write("up/FILES.BBS", "GAME.ZIP A game\r\n" + numberedLines(300000, "..ZIP not a plain name "));
  tree.write("up/GAME.ZIP", "game");
  Tmux terminal("env PS1='ready> ' bash --norc --noprofile -i");
  ASSERT_TRUE(terminal.waitFor("ready>"));
  terminal.send(shellQuoted("cd " + shellQuoted(tree.root().string()) + " || exit; stty -a > before.txt; " + environment("") +
                            shellQuoted(QUILD_BINARY) + " & wait $!; echo $? > status.txt; stty -a > after.txt; touch ENDED") +
                " Enter");
  ASSERT_TRUE(terminal.waitFor("Skipped"));
  const auto during = test::runProgram("/bin/stty", {"-a", "-F", terminal.device()}, "/", {"PATH=/usr/bin:/bin"});
  ASSERT_TRUE(waitFor(tree, "ENDED")) << terminal.screenText();
  EXPECT_EQ(during.out, tree.read("before.txt"));
  EXPECT_EQ(tree.read("status.txt"), "0\n");
  EXPECT_EQ(tree.read("after.txt"), tree.read("before.txt"));
  EXPECT_FALSE(tree.exists("up/FILES.BBS"));
}

}  // namespace
}  // namespace quild
