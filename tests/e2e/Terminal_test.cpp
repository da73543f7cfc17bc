#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/Summary.h"
#include "support/TempTree.h"
#include "support/Tmux.h"

namespace quild {
namespace {

using test::shellQuoted;
using test::TempTree;
using test::Tmux;

// Keys typed during the short pause before the prompt's wait are discarded.
void pressKeyAfterThePromptsPause(const Tmux& terminal) {
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  terminal.send("x");
}

// True once the screen differs from what it was, within a few seconds.
bool screenMoves(const Tmux& terminal, const std::string& before) {
  for (int i = 0; i < 100; ++i) {
    if (terminal.screenText() != before) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// A board under a temporary root, and the shell command that runs quild on it
// in the terminal: the terminal's settings are kept before and after, its
// exit status in status.txt, and ENDED marks the end.
class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
    tree.write("QUILD.CTL", "UPLOAD up\r\nDOWNLOAD dl\r\nDESCRIPTION-LENGTH 100\r\n");
    tree.mkdir("dl");
  }

  std::string command(const std::string& comspec = "/bin/true", const std::string& before = "") const {
    const std::string root = shellQuoted(tree.root().string());
    return "cd " + root + " && stty -g > before.txt && " + before + "env -i PATH=/usr/bin:/bin LANG=C.UTF-8 TERM=screen" +
           " QUILD_DRIVE_C=" + root + " QUILD_PRINTER=" + shellQuoted(tree.path("PRINTER.TXT").string()) +
           " COMSPEC=" + shellQuoted(comspec) + " " + shellQuoted(QUILD_BINARY) +
           "; echo $? > status.txt; stty -g > after.txt; touch ENDED; sleep 60";
  }

  // The shell stays alive afterwards, so nothing of tmux's own covers the
  // screen; a moment more lets tmux show the last bytes written.
  bool ended() const {
    for (int i = 0; i < 200 && !tree.exists("ENDED"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return tree.exists("ENDED");
  }

  void writeListing(int entries) const {
    std::string listing;
    for (int i = 0; i < entries; ++i) {
      const std::string number = std::to_string(i);
      listing += 'F' + number + ".ZIP entry number " + number + "\r\n";
    }
    tree.write("up/FILES.BBS", listing);
  }

  TempTree tree;
};

TEST_F(TerminalTest, TextWindowScrollsAboveAnUntouchedLastRow) {
  writeListing(30);
  Tmux terminal(command("/bin/true", "printf '\\033[25;1HLAST ROW\\033[1;1H' && "));
  ASSERT_TRUE(ended());
  const auto rows = terminal.screen();
  // Five banner lines, thirty entries and the summary on standard error from
  // row 1: the window has scrolled thirteen rows, and the cursor rests on its
  // last row.
  EXPECT_EQ(rows[0], "F8.ZIP        entry number 8");
  EXPECT_EQ(rows[21], "F29.ZIP       entry number 29");
  EXPECT_EQ(test::summaryOf(rows[22]), "30 entries, 30 done, 0 kept");
  EXPECT_EQ(rows[23], "");
  EXPECT_EQ(rows[24], "LAST ROW");
  EXPECT_EQ(terminal.screenText().find("Hit any key"), std::string::npos);
  EXPECT_EQ(tree.read("before.txt"), tree.read("after.txt"));
}

TEST_F(TerminalTest, BannerStartsWhereTheCursorIsAndLongLinesWrap) {
  tree.write("up/FILES.BBS", "A.ZIP " + std::string(66, 'd') + "E\r\nB.ZIP \xb3\x82t\xe9 glyphs\r\n");
  Tmux terminal(command("/bin/true", "printf 'before\\n' && "));
  ASSERT_TRUE(ended());
  const auto rows = terminal.screen();
  EXPECT_EQ(rows[0], "before");
  EXPECT_EQ(rows[1], "");
  EXPECT_EQ(rows[2], "    QUILD Verion 1.01");
  EXPECT_EQ(rows[6], "A.ZIP         " + std::string(66, 'd'));
  EXPECT_EQ(rows[7], "E");
  EXPECT_EQ(rows[8], "B.ZIP         \u2502\u00e9t\u0398 glyphs");
}

TEST_F(TerminalTest, FailureReportIsFollowedByTheKeyPrompt) {
  writeListing(1);
  Tmux terminal(command("/no/such/interpreter"));
  ASSERT_TRUE(terminal.waitFor("Hit any key to return to system"));
  const std::string screen = terminal.screenText();
  EXPECT_NE(screen.find("F0.ZIP        entry number 0\n\nIllegal function call in line 0 of module QUILD    at address "),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("\n\nHit any key to return to system\n"), std::string::npos) << screen;
  EXPECT_FALSE(tree.exists("ENDED"));
  pressKeyAfterThePromptsPause(terminal);
  EXPECT_TRUE(ended());
  EXPECT_EQ(tree.read("before.txt"), tree.read("after.txt"));
}

TEST_F(TerminalTest, BreakDuringALongTranslation) {
  writeListing(300000);
  Tmux terminal(command());
  ASSERT_TRUE(terminal.waitFor("entry number"));
  terminal.send("C-c");
  ASSERT_TRUE(terminal.waitFor("Hit any key to return to system"));
  const std::string screen = terminal.screenText();
  EXPECT_NE(screen.find("*Break*\nHit any key to return to system\n"), std::string::npos) << screen;
  pressKeyAfterThePromptsPause(terminal);
  EXPECT_TRUE(ended());
  EXPECT_EQ(tree.read("before.txt"), tree.read("after.txt"));
  EXPECT_EQ(tree.read("status.txt"), "130\n") << "a break shows in the exit status";
  EXPECT_TRUE(tree.exists("up/FILES.BBS"));
}

TEST_F(TerminalTest, PauseHoldsTheRunUntilAKeyAndBreakWhilePausedResumes) {
  writeListing(300000);
  Tmux terminal(command());
  ASSERT_TRUE(terminal.waitFor("entry number"));
  terminal.send("C-s");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string paused = terminal.screenText();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(terminal.screenText(), paused);
  terminal.send("C-c");  // while paused: resumes only
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_NE(terminal.screenText(), paused);
  EXPECT_EQ(terminal.screenText().find("*Break*"), std::string::npos);
  terminal.send("C-s");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string pausedAgain = terminal.screenText();
  terminal.send("y");  // any key resumes, and is not passed on
  // A break that reaches the program before the key would only resume it.
  ASSERT_TRUE(screenMoves(terminal, pausedAgain));
  terminal.send("C-c");
  ASSERT_TRUE(terminal.waitFor("Hit any key to return to system"));
  pressKeyAfterThePromptsPause(terminal);
  EXPECT_TRUE(ended());
  EXPECT_EQ(tree.read("before.txt"), tree.read("after.txt"));
}

TEST_F(TerminalTest, PrinterEchoCopiesTheScreenUntilSwitchedOff) {
  writeListing(300000);
  Tmux terminal(command());
  ASSERT_TRUE(terminal.waitFor("entry number"));
  terminal.send("C-p");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  terminal.send("C-p");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::string printed = tree.read("PRINTER.TXT");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(tree.read("PRINTER.TXT"), printed) << "echo is off again";
  EXPECT_NE(printed.find("entry number"), std::string::npos);
  EXPECT_NE(printed.find("\r"), std::string::npos);
  terminal.send("C-c");
  ASSERT_TRUE(terminal.waitFor("Hit any key to return to system"));
  pressKeyAfterThePromptsPause(terminal);
  EXPECT_TRUE(ended());
}

TEST_F(TerminalTest, BreakWhileTheInterpreterRunsReachesTheInterpreter) {
  writeListing(1);
  tree.writeProgram("slow", "#!/bin/sh\necho INTERPRETER RUNNING\nsleep 30\n");
  Tmux terminal(command(tree.path("slow").string()));
  ASSERT_TRUE(terminal.waitFor("INTERPRETER RUNNING"));
  terminal.send("C-c");
  EXPECT_TRUE(ended());
  const std::string screen = terminal.screenText();
  EXPECT_EQ(screen.find("*Break*"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Hit any key"), std::string::npos) << screen;
  EXPECT_FALSE(tree.exists("DOHATCH.BAT"));
  EXPECT_EQ(tree.read("before.txt"), tree.read("after.txt"));
}

}  // namespace
}  // namespace quild
