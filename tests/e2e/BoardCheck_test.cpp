// quild --check, and the same checks before a dry run: each planted cause of a
// lost night gives one line naming the control file and the statement to fix,
// status 1, and no file changed.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ProcessStart.h"
#include "support/Banner.h"
#include "support/HatchedBoard.h"
#include "support/ProgramRun.h"
#include "support/Summary.h"
#include "support/TempTree.h"
#include "support/Unprivileged.h"

namespace quild {
namespace {

namespace fs = std::filesystem;
using test::TempTree;

// Every file and folder of the tree, with the bytes and the mode of each.
std::map<std::string, std::string> treeOf(const fs::path& root) {
  // Two of these maps are compared to show that a run changed nothing. lstat gives the mode of a
  // link itself, not of what it points to. A file of mode 0644 holding "game" becomes
  // "33188:game", and a folder has nothing after the colon. Times are not recorded, so a file
  // rewritten with the same bytes and mode goes unnoticed.
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    struct stat info {};
    ::lstat(entry.path().c_str(), &info);
    entries[entry.path().string()] =
        std::to_string(info.st_mode) + ":" + (entry.is_regular_file() ? test::readFile(entry.path()) : "");
  }
  return entries;
}

const std::string kControl =
    "UPLOAD c:\\up\r\nDOWNLOAD c:\\dl\\\r\nHATCH-LOCATION c:\\tick\\hatch\r\nHATCH-CONFIG c:\\tick\\hatch.cfg\r\n"
    "ECHO-AREA newfiles\r\n";

// Starts each test with a board that passes the check, so that a test only has to break the one
// thing it is about.
class BoardCheckTest : public ::testing::Test {
 protected:
  // The table of causes calls this again for each row, after emptying the root, so it has to set
  // up the whole board by itself.
  void SetUp() override {
    tree.write("QUILD.CTL", kControl);
    tree.write("UP/FILES.BBS", "GAME.ZIP A game\r\n");
    tree.write("UP/GAME.ZIP", "game");
    tree.mkdir("DL");
    tree.writeProgram("TICK/HATCH", "#!/bin/sh\nexit 0\n");
  }

  test::ProgramOutput check(const std::vector<std::string>& environment) const {
    return test::runProgram(QUILD_BINARY, {"--check"}, tree.root(), environment);
  }

  TempTree tree;
  // Reads tree, so it has to be declared after it: members are initialised in the order of their
  // declaration.
  const std::string root = tree.root().string();
};

TEST_F(BoardCheckTest, EachCauseIsOneLineNamingItsStatement) {
  // lines is the whole of standard error, not an excerpt, so a row also fails on one report too
  // many. Whether it is empty also decides the expected status and closing sentence.
  const struct {
    const char* what;
    std::function<void(const TempTree&)> plant;
    bool unprivileged;
    std::vector<std::string> environment;  // beyond PATH; QUILD_DRIVE_C when empty
    std::string lines;
  } cases[] = {
      {"all is well", [](const TempTree&) {}, false, {}, ""},
      {"no upload folder",
       [](const TempTree& t) { fs::remove_all(t.path("UP")); },
       false,
       {},
       "quild: QUILD.CTL: UPLOAD C:\\UP: " + root + "/UP does not exist\n"},
      {"a download folder this user may not write",
       [](const TempTree&) {},
       true,
       {},
       "quild: QUILD.CTL: DOWNLOAD C:\\DL: this user may not make and delete files in " + root + "/DL\n"},
      {"a file in the download folder's place",
       [](const TempTree& t) {
         // The folder has to go first, as a file cannot be made under a name that a folder holds;
         // remove is enough because DL is empty.
         fs::remove(t.path("DL"));
         t.write("DL", "x");
       },
       false,
       {},
       "quild: QUILD.CTL: DOWNLOAD C:\\DL: " + root + "/DL is not a folder\n"},
      {"no Hatch program",
       [](const TempTree& t) { fs::remove(t.path("TICK/HATCH")); },
       false,
       {},
       "quild: QUILD.CTL: HATCH-LOCATION C:\\TICK\\HATCH: no program HATCH.COM, HATCH.EXE, HATCH.BAT or HATCH in " +
           root + "/TICK\n"},
      {"a Hatch program that may not be run",
       [](const TempTree& t) { fs::permissions(t.path("TICK/HATCH"), fs::perms::owner_read | fs::perms::owner_write); },
       false,
       {},
       "quild: QUILD.CTL: HATCH-LOCATION C:\\TICK\\HATCH: " + root + "/TICK/HATCH may not be run by this user\n"},
      {"no Hatch folder",
       [](const TempTree& t) { fs::remove_all(t.path("TICK")); },
       false,
       {},
       "quild: QUILD.CTL: HATCH-LOCATION C:\\TICK\\HATCH: no program HATCH.COM, HATCH.EXE, HATCH.BAT or HATCH in "
       "C:\\TICK\\: " +
           root + "/TICK does not exist\n"},
      {"no HATCH-LOCATION",
       [](const TempTree& t) { t.write("QUILD.CTL", "UPLOAD c:\\up\r\nDOWNLOAD c:\\dl\r\n"); },
       false,
       {},
       "quild: QUILD.CTL: HATCH-LOCATION: not given, so no Hatch line names a program to run\n"},
      {"the batch file in a missing folder",
       [](const TempTree& t) { t.write("QUILD.CTL", kControl + "HATCH-BAT c:\\run\\dohatch.bat\r\n"); },
       false,
       {},
       "quild: QUILD.CTL: HATCH-BAT C:\\RUN\\DOHATCH.BAT: " + root + "/RUN does not exist\n"},
      {"C: not mapped",
       [](const TempTree&) {},
       false,
       {"PATH=/usr/bin:/bin"},
       "quild: QUILD_DRIVE_C: not set, so C: is the root folder / (set QUILD_DRIVE_C=/ where that is meant)\n"
       "quild: QUILD.CTL: UPLOAD C:\\UP: /UP does not exist; QUILD_DRIVE_C is not set, so C: is the root folder\n"
       "quild: QUILD.CTL: DOWNLOAD C:\\DL: /DL does not exist; QUILD_DRIVE_C is not set, so C: is the root folder\n"
       "quild: QUILD.CTL: HATCH-LOCATION C:\\TICK\\HATCH: no program HATCH.COM, HATCH.EXE, HATCH.BAT or HATCH in "
       "C:\\TICK\\: /TICK does not exist; QUILD_DRIVE_C is not set, so C: is the root folder\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // remove_all takes the root folder away too, so it is made anew before SetUp fills it. The
    // cause is planted last, or SetUp would put right what the row broke.
    fs::remove_all(tree.root());
    fs::create_directories(tree.root());
    SetUp();
    c.plant(tree);
    const std::string program = c.unprivileged ? test::Unprivileged::installPrograms(tree.root()) : QUILD_BINARY;
    std::optional<test::Unprivileged> user;
    if (c.unprivileged) {
      user.emplace(tree.root());
      user->keepFromWriting(tree.path("DL"));
    }
    const auto environment = c.environment.empty() ? test::driveEnvironment(tree.root()) : c.environment;
    // Taken after the programs are installed and DL is closed to the user, so that only what the
    // check itself does can show up as a difference.
    const auto before = treeOf(tree.root());
    const auto run = user ? user->run(program, {"--check"}, tree.root(), environment) : check(environment);
    EXPECT_EQ(run.err, c.lines);
    EXPECT_EQ(run.exitCode, c.lines.empty() ? 0 : 1);
    EXPECT_EQ(run.out,
              test::kBanner + (c.lines.empty() ? "QUILD.CTL checked: nothing to fix.\r\n"
                                               : "QUILD.CTL checked: see standard error for what to fix.\r\n"));
    EXPECT_EQ(treeOf(tree.root()), before) << "nothing made, removed or changed";
  }
}

// When the Hatch program is quild-hatch, its own check runs with what the
// Hatch lines would hand it, and its lines and status count.
TEST_F(BoardCheckTest, QuildHatchChecksTheAreaTheHatchLinesName) {
  for (const int status : {0, 1, 2}) {
    SCOPED_TRACE(status);
    // The script writes its arguments to ARGS, reports a problem unless status is 0, and ends with
    // status, so the test sees both what it was given and what quild makes of its answer.
    tree.writeProgram("OTHER/quild-hatch", "#!/bin/sh\necho \"$@\" > " + tree.path("OTHER/ARGS").string() +
                                               "\n"
                                               "[ " +
                                               std::to_string(status) +
                                               " = 0 ] || echo 'quild-hatch: its problem' >&2\n"
                                               "exit " +
                                               std::to_string(status) + "\n");
    // In the second and third rounds this removes the link made before, not the program it points
    // to; create_symlink would fail on a name that exists.
    fs::remove(tree.path("TICK/HATCH"));
    // The control file says HATCH, so only the target of the link shows that the program is
    // quild-hatch.
    fs::create_symlink(tree.path("OTHER/quild-hatch"), tree.path("TICK/HATCH"));
    const auto run = check(test::driveEnvironment(tree.root()));
    EXPECT_EQ(tree.read("OTHER/ARGS"), "--check /cC:\\TICK\\HATCH.CFG /aNEWFILES\n");
    EXPECT_EQ(run.exitCode, status == 0 ? 0 : 1);
    std::string lines = status == 0 ? "" : "quild-hatch: its problem\n";
    // With status 1 the program's own line is passed on alone; with 2, quild adds one that names
    // the statement. Either way quild ends with 1.
    if (status == 2)
      lines += "quild: QUILD.CTL: HATCH-LOCATION C:\\TICK\\HATCH: quild-hatch --check ended with status 2\n";
    EXPECT_EQ(run.err, lines);
  }
  // A program of another name is not asked.
  fs::remove(tree.path("OTHER/ARGS"));
  fs::remove(tree.path("TICK/HATCH"));
  // The same script now lies under the name HATCH itself. It would still end with 2, as in the
  // last round, so the status 0 below shows, like the missing ARGS, that it was not run.
  fs::copy_file(tree.path("OTHER/quild-hatch"), tree.path("TICK/HATCH"));
  EXPECT_EQ(check(test::driveEnvironment(tree.root())).exitCode, 0);
  EXPECT_FALSE(tree.exists("OTHER/ARGS"));
}

// A dry run makes the same checks, writes the batch file all the same for
// the sysop to read, and says by its status that something is wrong.
TEST_F(BoardCheckTest, ADryRunChecksFirstAndStillWritesTheBatchFile) {
  fs::remove(tree.path("DL"));
  const auto run = test::runProgram(QUILD_BINARY, {"--dry-run"}, tree.root(), test::driveEnvironment(tree.root()));
  EXPECT_EQ(test::withoutSummary(run.err), "quild: QUILD.CTL: DOWNLOAD C:\\DL: " + root + "/DL does not exist\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, test::kBanner + "GAME.ZIP      A game\r\nDOHATCH.BAT written and not run (--dry-run).\r\n");
  EXPECT_NE(tree.read("DOHATCH.BAT").find("Copy C:\\UP\\GAME.ZIP C:\\DL\\GAME.ZIP > NUL\r\n"), std::string::npos);
  // The listing and the upload are as before: the commands were written down, not carried out.
  EXPECT_EQ(tree.read("UP/FILES.BBS"), "GAME.ZIP A game\r\n");
  EXPECT_EQ(tree.read("UP/GAME.ZIP"), "game");
}

// `err` without quild-hatch's warnings, which do not change its status (as
// of the umask the tests run with).
std::string withoutWarnings(const std::string& err) {
  std::string kept;
  for (std::size_t at = 0; at < err.size();) {
    // Without a last line end, find gives npos and min brings that down to the last character, so
    // end becomes the size of err: in "a\nb" the second line runs from 2 to 3. For an empty err
    // the loop does not start, so size() - 1 is not worked out.
    const std::size_t end = std::min(err.find('\n', at), err.size() - 1) + 1;
    const std::string line = err.substr(at, end - at);
    // rfind at position 0 tests whether the line starts with the prefix. Only a line with both
    // that and "warning: " is left out, so quild's own lines stay.
    if (line.rfind("quild-hatch: ", 0) != 0 || line.find("warning: ") == std::string::npos) kept += line;
    at = end;
  }
  return kept;
}

// Each cause of a kept upload, planted as the whole cycle plants it on a
// board whose Hatch program is the built quild-hatch: --check names it, ends
// with 1 and changes nothing, and a dry run names it the same way.
TEST(HatchedBoardCheckTest, EachCauseOfAKeptUploadIsFound) {
  using test::HatchedBoard;
  const auto nothing = [](const HatchedBoard&) {};
  // The path of the root is known only once a board exists, so the table holds marks that the loop
  // below fills in.
  const std::string outbound = "quild-hatch: C:\\TICK\\HATCH.CFG:2: OUTBOUND {root}/outb: ";
  const std::string refused = "quild: C:\\UP\\FILES.BBS:";
  const struct {
    const char* what;
    std::function<void(const HatchedBoard&)> plant;  // as the board's user
    bool locked;                                     // the outbound taken from that user
    std::string lines;                               // {root} and {user} filled in
  } cases[] = {
      {"all is well", nothing, false, ""},
      {"the hatch configuration missing", [](const HatchedBoard& b) { fs::remove(b.tree.path("tick/hatch.cfg")); },
       false, "quild-hatch: cannot read the configuration C:\\TICK\\HATCH.CFG (file not found)\n"},
      {"an unknown area", [](const HatchedBoard& b) { b.configure("AREA GAMES 2:250/2 1:104/36\n"); }, false,
       "quild-hatch: C:\\TICK\\HATCH.CFG: the area NEWFILES is not configured (no AREA statement names it)\n"},
      {"an outbound the board's user may not write into", nothing, true, outbound + "not writable by user {user}\n"},
      {"a link busy now", [](const HatchedBoard& b) { b.raiseBusyFlag(); }, false,
       outbound +
           "the busy flag {root}/outb/00fa0002.bsy (for 2:250/2) is there, so the link's files will be deferred while "
           "it stays (remove it if no mailer is in a session with the link)\n"},
      {"an older read-only download", [](const HatchedBoard& b) { b.plantOlderReadOnlyDownload("GAME.ZIP"); }, false,
       refused +
           "1: GAME.ZIP: C:\\DL\\GAME.ZIP is a read-only file ({root}/dl/GAME.ZIP), so the copy would fail and the "
           "upload stay in C:\\UP\\ (move it away, or make it writable)\n"},
      {"a folder in a download's place", [](const HatchedBoard& b) { b.tree.mkdir("dl/TOOL.ARJ"); }, false,
       refused +
           "2: TOOL.ARJ: C:\\DL\\TOOL.ARJ is a folder ({root}/dl/TOOL.ARJ), so the copy would fail and the upload "
           "stay in C:\\UP\\ (move it away)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HatchedBoard board;
    c.plant(board);
    const test::Unprivileged user(board.tree.root());
    if (c.locked) user.keepFromWriting(board.tree.path("outb"));
    std::string lines = c.lines;
    // Run by root, the reports are expected to name nobody; otherwise they name the user the tests
    // run as.
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{root}", board.tree.root().string()},
                                      {"{user}", ::geteuid() == 0 ? "nobody" : platform::processUserName()}}) {
      // A mark can occur more than once, as {root} does in the busy flag row. Each search starts
      // from the front again, which ends only because no value contains its own mark.
      for (auto at = lines.find(mark); at != std::string::npos; at = lines.find(mark))
        lines.replace(at, mark.size(), value);
    }
    const auto before = treeOf(board.tree.root());
    const auto check = board.runQuild(user, {"--check"});
    EXPECT_EQ(withoutWarnings(check.err), lines);
    EXPECT_EQ(check.exitCode, lines.empty() ? 0 : 1);
    EXPECT_EQ(check.out,
              test::kBanner + (lines.empty() ? "QUILD.CTL checked: nothing to fix.\r\n"
                                             : "QUILD.CTL checked: see standard error for what to fix.\r\n"));
    // Has to come before the dry run, which writes the batch file and so changes the tree.
    EXPECT_EQ(treeOf(board.tree.root()), before) << "nothing made, removed or changed";
    const auto dry = board.runQuild(user, {"--dry-run"});
    EXPECT_EQ(withoutWarnings(test::withoutSummary(dry.err)), lines);
    EXPECT_EQ(dry.exitCode, lines.empty() ? 0 : 1);
    // A cause found does not shorten the batch file: both entries are counted even where one of
    // them would be kept.
    EXPECT_EQ(test::summaryOf(dry.err), "2 entries in DOHATCH.BAT, not run (--dry-run)");
  }
}

// The example board, with quild-hatch as its Hatch program, is fit to run
// (quild-hatch may still warn, as of a umask that keeps binkd's group out).
TEST(ExampleBoardCheck, TheExampleBoardPasses) {
  TempTree tree;
  fs::copy(fs::path(QUILD_SOURCE_DIR) / "examples/bbs", tree.root(), fs::copy_options::recursive);
  fs::create_symlink(QUILD_HATCH_BINARY, tree.path("TICK/HATCH"));
  fs::permissions(tree.path("TICK/HATCH.CFG"), fs::perms::owner_read | fs::perms::owner_write);
  const auto run = test::runProgram(QUILD_BINARY, {"--check"}, tree.root(), test::driveEnvironment(tree.root()));
  for (std::size_t at = 0; at < run.err.size();) {
    // "quild-hatch: warning: " is 22 characters long, and each line has to begin with it, so a
    // line from quild itself or a problem other than a warning fails the test.
    EXPECT_EQ(run.err.compare(at, 22, "quild-hatch: warning: "), 0) << run.err;
    const std::size_t end = run.err.find('\n', at);
    // A last line without a line end moves at to the end and stops the loop; npos + 1 would wrap
    // to 0 and start over.
    at = end == std::string::npos ? run.err.size() : end + 1;
  }
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, test::kBanner + "QUILD.CTL checked: nothing to fix.\r\n");
}

}  // namespace
}  // namespace quild
