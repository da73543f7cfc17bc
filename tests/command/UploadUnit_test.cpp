// The lines from a COPY to the DEL of its source, as a QUILD batch file
// writes them for each upload: the upload goes only when its copy arrived and
// every command up to its DEL did what it should.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "command/CommandRun.h"

namespace quild::test {
namespace {

// NUL swallows the count of copied files, so the expected output of a case holds only what the
// other lines print.
const std::string kCopyGame = "Copy C:\\UP\\GAME.ZIP C:\\DL\\GAME.ZIP > NUL\r\n";
// C:\NODIR is never made, so this copy fails with "Path not found" while the upload itself is in
// place.
const std::string kFailGame = "Copy C:\\UP\\GAME.ZIP C:\\NODIR\\GAME.ZIP > NUL\r\n";
const std::string kHatchGame = "C:\\TICK\\HATCH /fGAME.ZIP\r\n";
const std::string kDelGame = "DEL C:\\UP\\GAME.ZIP\r\n";
// A whole second unit, used to show that what went wrong with one upload does not touch the next.
const std::string kTool = "Copy C:\\UP\\TOOL.ARJ C:\\DL\\TOOL.ARJ > NUL\r\nC:\\TICK\\HATCH /fTOOL.ARJ\r\nDEL C:\\UP\\TOOL.ARJ\r\n";
const std::string kGameFailedCopy = "C:\\UP\\GAME.ZIP kept: its copy to C:\\NODIR\\GAME.ZIP failed (Path not found)\n";
// Only the failed copy keeps a program from running. After any other failure in the unit, later
// programs still run and only the DEL is held back.
const std::string kGameNotRun = "C:\\TICK\\HATCH /fGAME.ZIP not run: the copy of C:\\UP\\GAME.ZIP failed\n";

// A set makes the comparison independent of the order in which the host lists a folder.
std::set<std::string> entriesOf(const CommandTree& tree, std::string_view folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(tree.tree().path(folder))) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Three uploads in C:\UP, an empty C:\DL, and in C:\TICK Hatch stand-ins that
// note what they were asked to announce in ANNOUNCED.TXT: HATCH succeeds,
// FAILS exits with status 1, KILLED is ended by SIGKILL, NOEXEC cannot be
// started.
struct Board {
  Board() {
    // Each upload holds its own name as its contents, so a test can tell later that it was not
    // changed or swapped.
    for (const char* name : {"GAME.ZIP", "TOOL.ARJ", "OLD.TXT"}) tree.write(std::string("up/") + name, name);
    tree.mkdir("dl");
    const std::string note = "printf '%s\\n' \"$@\" >> '" + tree.root() + "/ANNOUNCED.TXT'\n";
    tree.script("tick/HATCH", note);
    tree.script("tick/FAILS", note + "exit 1\n");
    tree.script("tick/KILLED", note + "kill -9 $$\n");
    tree.write("tick/NOEXEC", "not a program");
  }

  CommandTree tree;
};

TEST(UploadUnitTest, TheUploadGoesOnlyWhenEveryCommandOfItsUnitDidItsPart) {
  struct Case {
    std::string what;
    std::string lines;
    std::string out;
    std::string err;
    // The status of the whole batch file: 1 as soon as one of its commands failed, even if a later
    // unit went through.
    int exitCode;
    std::string announced;
    std::set<std::string> up;
    std::set<std::string> dl;
  };
  const std::set<std::string> all{"GAME.ZIP", "TOOL.ARJ", "OLD.TXT"};
  // Take the first case: the copy to C:\NODIR fails, ECHO still prints, HATCH is told as not run
  // and leaves no note, and the DEL keeps GAME.ZIP, so C:\UP still holds all three files. With DEL
  // up\*.* after a failed FAILS line, TOOL.ARJ and OLD.TXT go and only GAME.ZIP stays, named in
  // the spelling the DEL used. Where a failed copy has no DEL, the next COPY opens a new unit, so
  // the second HATCH line runs and nothing is told as kept.
  const std::vector<Case> cases{
      {"the copy fails: its Hatch line does not run, internal commands do, the DEL keeps the upload",
       kFailGame + "ECHO after the copy\r\n" + kHatchGame + kDelGame, "after the copy\r\n",
       kGameNotRun + kGameFailedCopy, 1, "", all, {}},
      {"the copy and the Hatch line succeed", kCopyGame + kHatchGame + kDelGame, "", "", 0, "/fGAME.ZIP\n",
       {"TOOL.ARJ", "OLD.TXT"}, {"GAME.ZIP"}},
      {"the Hatch program exits with status 1", kCopyGame + "C:\\TICK\\FAILS /fGAME.ZIP\r\n" + kDelGame, "",
       "C:\\UP\\GAME.ZIP kept: C:\\TICK\\FAILS ended with status 1\n", 1, "/fGAME.ZIP\n", all, {"GAME.ZIP"}},
      {"the Hatch program is ended by a signal", kCopyGame + "C:\\TICK\\KILLED /fGAME.ZIP\r\n" + kDelGame, "",
       "C:\\UP\\GAME.ZIP kept: C:\\TICK\\KILLED was ended by signal 9\n", 1, "/fGAME.ZIP\n", all, {"GAME.ZIP"}},
      {"the Hatch program cannot be started", kCopyGame + "C:\\TICK\\NOEXEC /fGAME.ZIP\r\n" + kDelGame,
       "Cannot run C:\\TICK\\NOEXEC\r\n", "C:\\UP\\GAME.ZIP kept: C:\\TICK\\NOEXEC could not be started\n", 1, "",
       all, {"GAME.ZIP"}},
      {"the Hatch program is not there", kCopyGame + "C:\\TICK\\NONE /fGAME.ZIP\r\n" + kDelGame,
       "Bad command or file name\r\n", "C:\\UP\\GAME.ZIP kept: C:\\TICK\\NONE was not found\n", 1, "", all,
       {"GAME.ZIP"}},
      {"the Hatch line's log cannot be opened", kCopyGame + "C:\\TICK\\HATCH /fGAME.ZIP >> C:\\NODIR\\HATCH.LOG\r\n" + kDelGame,
       "File creation error\r\n",
       "C:\\UP\\GAME.ZIP kept: C:\\TICK\\HATCH did not run (File creation error - C:\\NODIR\\HATCH.LOG)\n", 1, "",
       all, {"GAME.ZIP"}},
      {"an internal command of the unit refuses", kCopyGame + "CD C:\\NODIR\r\n" + kHatchGame + kDelGame,
       "Invalid directory\r\n", "C:\\UP\\GAME.ZIP kept: CD failed (Invalid directory)\n", 1, "/fGAME.ZIP\n", all,
       {"GAME.ZIP"}},
      {"a DEL of another file inside the unit runs", kCopyGame + "DEL C:\\UP\\OLD.TXT\r\n" + kHatchGame + kDelGame,
       "", "", 0, "/fGAME.ZIP\n", {"TOOL.ARJ"}, {"GAME.ZIP"}},
      {"the DEL names the upload by a wildcard in another spelling",
       kCopyGame + "C:\\TICK\\FAILS /fGAME.ZIP\r\nDEL up\\*.*\r\n", "",
       "up\\GAME.ZIP kept: C:\\TICK\\FAILS ended with status 1\n", 1, "/fGAME.ZIP\n", {"GAME.ZIP"}, {"GAME.ZIP"}},
      {"two uploads, the first copy fails", kFailGame + kHatchGame + kDelGame + kTool, "",
       kGameNotRun + kGameFailedCopy, 1, "/fTOOL.ARJ\n", {"GAME.ZIP", "OLD.TXT"}, {"TOOL.ARJ"}},
      {"two uploads, the first Hatch line fails", kCopyGame + "C:\\TICK\\FAILS /fGAME.ZIP\r\n" + kDelGame + kTool,
       "", "C:\\UP\\GAME.ZIP kept: C:\\TICK\\FAILS ended with status 1\n", 1, "/fGAME.ZIP\n/fTOOL.ARJ\n",
       {"GAME.ZIP", "OLD.TXT"}, {"GAME.ZIP", "TOOL.ARJ"}},
      {"a unit without its DEL ends at the next COPY", kFailGame + kTool, "", "", 1, "/fTOOL.ARJ\n",
       {"GAME.ZIP", "OLD.TXT"}, {"TOOL.ARJ"}},
      {"a later copy does not undo a failed Hatch line",
       kCopyGame + "C:\\TICK\\FAILS /fGAME.ZIP\r\nCopy C:\\UP\\GAME.ZIP C:\\DL\\AGAIN.ZIP > NUL\r\n" + kHatchGame +
           kDelGame,
       "", "C:\\UP\\GAME.ZIP kept: C:\\TICK\\FAILS ended with status 1\n", 1, "/fGAME.ZIP\n/fGAME.ZIP\n", all,
       {"GAME.ZIP", "AGAIN.ZIP"}},
      {"after its DEL, a failure keeps nothing", kCopyGame + kHatchGame + kDelGame + "C:\\TICK\\FAILS /fLATER\r\n",
       "", "", 1, "/fGAME.ZIP\n/fLATER\n", {"TOOL.ARJ", "OLD.TXT"}, {"GAME.ZIP"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from a new board, since the lines delete uploads and add to ANNOUNCED.TXT.
    const Board fresh;
    const CommandTree& board = fresh.tree;
    // With echo off, the lines themselves stay out of the output that is compared.
    board.write("RUN.BAT", "@ECHO OFF\r\n" + c.lines);
    const ProgramOutput result = board.run("RUN.BAT");
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(board.read("ANNOUNCED.TXT"), c.announced);
    EXPECT_EQ(entriesOf(board, "up"), c.up);
    EXPECT_EQ(entriesOf(board, "dl"), c.dl);
    for (const auto& name : c.up) EXPECT_EQ(board.read("up/" + name), name) << "untouched";
  }
}

// Typed lines, or lines piped in: a unit that a batch file opened ends with
// that batch file, and the next line's program runs.
TEST(UploadUnitTest, AUnitEndsWithItsBatchFile) {
  const Board board;
  const CommandTree& tree = board.tree;
  // The batch file ends right after its failed copy, without a DEL, so the unit is still open when
  // its last line is done.
  tree.write("RUN.BAT", "@ECHO OFF\r\n" + kFailGame);
  // The @ keeps these lines from being echoed. HATCH stands outside the batch file, so it runs,
  // whereas inside the unit it would be held back. The failed copy itself is still remembered for
  // the DEL.
  const std::string input = "@RUN.BAT\r\n@C:\\TICK\\HATCH /fGAME.ZIP\r\n@DEL C:\\UP\\GAME.ZIP\r\n";
  tree.write("INPUT.TXT", input);
  const ProgramOutput result =
      runProgram("/bin/sh", {"-c", std::string("exec \"$0\" < INPUT.TXT"), QUILD_COMMAND_BINARY},
                 tree.tree().root(), driveEnvironment(tree.tree().root()));
  EXPECT_EQ(result.err, kGameFailedCopy) << "the Hatch line ran, and the DEL still keeps the upload";
  EXPECT_EQ(tree.read("ANNOUNCED.TXT"), "/fGAME.ZIP\n");
  EXPECT_EQ(tree.read("up/GAME.ZIP"), "GAME.ZIP");
  // The failures of the run still decide the status, although the HATCH line in between succeeded.
  EXPECT_EQ(result.exitCode, 1);
}

}  // namespace
}  // namespace quild::test
