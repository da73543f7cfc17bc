/*
 * Runs two small statements against a fake terminal and a test keyboard and checks how the run
 * ends: normally, by a break, by a failure or after a pause. Keys are pressed between the
 * statements, so the break check at the start of the second is the one that sees them. The tests
 * then compare the visible text, the number of statements run and the keys waited for.
 */
#include "runtime/Termination.h"

#include <gtest/gtest.h>

#include <cctype>

#include "support/FakeTerminal.h"
#include "support/InProcessRun.h"
#include "support/MockClock.h"
#include "support/MockDisk.h"
#include "support/MockHandles.h"
#include "support/MockPrograms.h"
#include "support/MockSignals.h"
#include "support/MockSpooling.h"
#include "support/TempTree.h"
#include "support/TestKeyboard.h"

namespace quild {
namespace {

using platform::kBreakKey;
using platform::kPauseKey;
using platform::kPrinterKey;

// What a terminal shows of `bytes`: control sequences and carriage returns
// left out, each line feed a new line.
std::string visible(const std::string& bytes) {
  std::string shown;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The loop stops on the letter that ends the sequence and the outer loop steps over it, so ESC
    // [1;24r vanishes whole. A sequence cut off by the end of the bytes vanishes too.
    if (bytes[i] == '\x1b') {
      while (i < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[i]))) ++i;
    } else if (bytes[i] != '\r') {
      shown += bytes[i];
    }
  }
  return shown;
}

// A run of a few statements on a terminal that the test describes, with
// keys that the test presses; it touches no file and starts no program.
struct TerminalRun {
  test::FakeTerminal screen;
  test::TestKeyboard keyboard;
  ::testing::StrictMock<test::MockDisk> disk;
  ::testing::StrictMock<test::MockHandles> handles;
  ::testing::StrictMock<test::MockPrograms> programs;
  ::testing::StrictMock<test::MockSignals> signals;
  ::testing::StrictMock<test::MockSpooling> spooling;
  ::testing::StrictMock<test::MockClock> clock;
  std::string output;
  // Counted after each break check, so a break at the second check leaves it at 1.
  int statementsRun = 0;

  // The hook runs while the cursor stands behind "line", with no line end written yet, which lets
  // the tests see whether a message starts on a new line. It may also throw, which ends the run in
  // the first statement.
  void run(const std::function<void()>& afterFirst = [] {}) {
    RunContext context({disk, handles, screen, keyboard, programs, signals, spooling, clock}, {}, {});
    runToEnd(context, [&] {
      checkBreak(context, QuildStatement::Banner);
      ++statementsRun;
      context.console.printText("line");
      afterFirst();
      checkBreak(context, QuildStatement::ReadControlFile);
      ++statementsRun;
      context.console.endLine();
    });
    output = visible(screen.output);
  }
};

TEST(Termination, NormalEndWritesNothingAndAsksForNoKey) {
  TerminalRun terminal;
  terminal.run();
  EXPECT_EQ(terminal.statementsRun, 2);
  EXPECT_EQ(terminal.keyboard.keysAwaited, 0);
  EXPECT_EQ(terminal.keyboard.keyboardTaken, 1);
  EXPECT_EQ(terminal.keyboard.keyboardReleased, 1);
}

TEST(Termination, BreakAtTheTerminalShowsBreakAndThePrompt) {
  TerminalRun terminal;
  terminal.run([&] { terminal.keyboard.keys = kBreakKey; });
  EXPECT_EQ(terminal.statementsRun, 1);
  EXPECT_EQ(terminal.output, "line*Break*\nHit any key to return to system\n");
  EXPECT_EQ(terminal.keyboard.keysAwaited, 1);
}

TEST(Termination, FailureAtTheTerminalLeavesAnEmptyLineBeforeThePrompt) {
  TerminalRun terminal;
  terminal.run([] { raise(Error::DiskFull); });
  EXPECT_EQ(terminal.output,
            "line\nDisk full in line 0 of module QUILD    at address 1F3C:0047\n\nHit any key to return to system\n");
}

TEST(Termination, RedirectedOutputHasNoPrompt) {
  TerminalRun terminal;
  terminal.screen.console = false;
  terminal.run([&] { terminal.keyboard.keys = kBreakKey; });
  // The raw output is compared, not the visible text, so control sequences or carriage returns
  // would fail the test as well.
  EXPECT_EQ(terminal.screen.output, "line*Break*");
  EXPECT_EQ(terminal.keyboard.keysAwaited, 0);
}

// Both keys are down at the same check. The pause waits for one key, and the break is used up by
// it: the second statement still runs.
TEST(Termination, PauseWaitsForAKeyAndABreakWhilePausedOnlyResumes) {
  TerminalRun terminal;
  terminal.run([&] { terminal.keyboard.keys = kPauseKey | kBreakKey; });
  EXPECT_EQ(terminal.statementsRun, 2);
  EXPECT_EQ(terminal.keyboard.keysAwaited, 1);
  EXPECT_EQ(terminal.output.find("*Break*"), std::string::npos);
}

TEST(Termination, PrinterEchoCopiesWhatTheScreenShows) {
  TerminalRun terminal;
  terminal.run([&] { terminal.keyboard.keys = kPrinterKey; });
  // The echo is switched on after "line" was printed, so the printer gets only the line end of the
  // second statement.
  EXPECT_EQ(terminal.screen.printer, "\r");

  TerminalRun failing;
  failing.screen.printerError = platform::DosError::DeviceNotReady;
  failing.run([&] { failing.keyboard.keys = kPrinterKey; });
  // The first 46 characters end just after the module name, which leaves the rest of the message
  // open.
  EXPECT_EQ(failing.output.substr(0, 46), "line\nDevice timeout in line 0 of module QUILD ");
}

}  // namespace
}  // namespace quild
