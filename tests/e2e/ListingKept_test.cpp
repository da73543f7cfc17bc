// What the listing holds after a whole cycle: the lines of the uploads still
// in the upload folder, as they stood in it, and what the board added while
// the batch file ran; whichever interpreter ran it, however it ended.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/HatchedBoard.h"
#include "support/ProgramRun.h"
#include "support/Summary.h"
#include "support/TempTree.h"
#include "support/Unprivileged.h"

namespace quild {
namespace {

namespace fs = std::filesystem;
using test::TempTree;

// A board of three uploads with the bundled interpreter; the Hatch stand-in
// fails for TOOL.ARJ when asked to.
class ListingKeptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.write("QUILD.CTL",
               "UPLOAD c:\\up\r\nDOWNLOAD c:\\dl\r\nHATCH-LOCATION c:\\tick\\hatch\r\nECHO-OFF @ECHO OFF\r\n");
    for (const char* name : {"GAME.ZIP", "TOOL.ARJ", "DOC.TXT"}) tree.write(std::string("UP/") + name, name);
    tree.mkdir("DL");
    hatch("");
  }

  // The Hatch stand-in, which runs `extra` first (with $1 the /f argument).
  void hatch(const std::string& extra) const {
    tree.writeProgram("TICK/HATCH", "#!/bin/sh\nUP=\"$(dirname \"$0\")/../UP\"\n" + extra + "exit 0\n");
  }

  // An interpreter standing in for COMSPEC: a shell script.
  std::string shell(const std::string& body) const {
    tree.writeProgram("SHELL", "#!/bin/sh\n" + body);
    return "COMSPEC=" + tree.path("SHELL").string();
  }
  // The same around `interpreter`, which runs the batch file first; `after`
  // follows, with $status what it ended with.
  std::string around(const std::string& interpreter, const std::string& after) const {
    std::string body = "\"";
    body.append(interpreter).append("\" \"$@\"\nstatus=$?\n").append(after);
    return shell(body);
  }

  test::ProgramOutput quild(const std::vector<std::string>& extra = {}) const {
    return test::runProgram(QUILD_BINARY, {}, tree.root(), test::driveEnvironment(tree.root(), extra));
  }

  TempTree tree;
};

TEST_F(ListingKeptTest, TheListingKeepsExactlyTheLinesOfTheUploadsStillThere) {
  const std::string failsForTool = "[ \"$1\" != /fTOOL.ARJ ] || exit 1\n";
  const struct {
    const char* what;
    std::string listing;
    bool bundled;        // else COMSPEC below
    std::string script;  // COMSPEC's stand-in
    std::string after;   // the listing afterwards; empty: there is none
    std::string summary;
    int status;
  } cases[] = {
      {"an interpreter that deletes nothing, DOS line ends",
       "GAME.ZIP A fine game\r\nbad..name skipped\r\n  TOOL.ARJ   Tools \r\nDOC.TXT\r\n", false, "exit 0\n",
       "GAME.ZIP A fine game\r\n  TOOL.ARJ   Tools \r\nDOC.TXT\r\n",
       "3 entries, 0 done, 3 kept (GAME.ZIP, TOOL.ARJ, DOC.TXT), their lines are back in C:\\UP\\FILES.BBS", 0},
      {"an interpreter that deletes nothing, Linux line ends, the last line without one",
       "GAME.ZIP A fine game\nbad..name skipped\nTOOL.ARJ Tools\nDOC.TXT Docs", false, "exit 0\n",
       "GAME.ZIP A fine game\nTOOL.ARJ Tools\nDOC.TXT Docs\n",
       "3 entries, 0 done, 3 kept (GAME.ZIP, TOOL.ARJ, DOC.TXT), their lines are back in C:\\UP\\FILES.BBS", 0},
      {"an interpreter that deletes every upload and the listing",
       "GAME.ZIP A fine game\r\nTOOL.ARJ Tools\r\nDOC.TXT\r\n", false, "rm -f UP/*\n", "", "3 entries, 3 done, 0 kept",
       0},
      {"the bundled interpreter, the Hatch program failing for one upload, DOS line ends",
       "GAME.ZIP A fine game\r\nTOOL.ARJ  Tools,\tfresh\r\nDOC.TXT\r\n", true, "", "TOOL.ARJ  Tools,\tfresh\r\n",
       "3 entries, 2 done, 1 kept (TOOL.ARJ), its line is back in C:\\UP\\FILES.BBS", 3},
      {"the bundled interpreter, the Hatch program failing for one upload, Linux line ends",
       "GAME.ZIP A fine game\nTOOL.ARJ  Tools\r\nDOC.TXT\n", true, "", "TOOL.ARJ  Tools\r\n",
       "3 entries, 2 done, 1 kept (TOOL.ARJ), its line is back in C:\\UP\\FILES.BBS", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    hatch(failsForTool);
    tree.write("UP/FILES.BBS", c.listing);
    const auto run = quild(c.bundled ? std::vector<std::string>{} : std::vector<std::string>{shell(c.script)});
    EXPECT_EQ(tree.read("UP/FILES.BBS"), c.after);
    EXPECT_EQ(tree.exists("UP/FILES.BBS"), !c.after.empty());
    EXPECT_EQ(test::summaryOf(run.err), c.summary) << run.err;
    EXPECT_EQ(run.exitCode, c.status) << run.err;
    EXPECT_FALSE(tree.exists("DOHATCH.BAT"));
    for (const auto& entry : fs::directory_iterator(tree.path("UP"))) {
      EXPECT_NE(entry.path().filename().string().rfind(".quild-", 0), 0u) << entry.path();
    }
  }
}

// The board adds entries while the batch file runs: one while an upload is
// announced, before the batch file's DEL of the listing, and one in a new
// listing after it.
TEST_F(ListingKeptTest, EntriesTheBoardAddsDuringTheRunStay) {
  tree.write("UP/FILES.BBS", "GAME.ZIP A fine game\r\nTOOL.ARJ Tools\r\nDOC.TXT Docs\r\n");
  hatch(
      "if [ \"$1\" = /fTOOL.ARJ ]; then printf 'new' > \"$UP/NEW1.ZIP\";"
      " printf 'NEW1.ZIP The first new upload\\r\\n' >> \"$UP/FILES.BBS\"; exit 1; fi\n");
  const auto run = quild({around(QUILD_COMMAND_BINARY,
                                 "printf 'newer' > UP/NEW2.ZIP\n"
                                 "printf 'NEW2.ZIP The second, after the DEL\\r\\n' >> UP/FILES.BBS\nexit $status\n")});
  EXPECT_EQ(tree.read("UP/FILES.BBS"),
            "NEW2.ZIP The second, after the DEL\r\nTOOL.ARJ Tools\r\nNEW1.ZIP The first new upload\r\n");
  EXPECT_EQ(tree.read("UP/NEW1.ZIP"), "new");
  EXPECT_EQ(tree.read("UP/NEW2.ZIP"), "newer");
  EXPECT_FALSE(tree.exists("DL/NEW1.ZIP"));
  EXPECT_EQ(test::summaryOf(run.err),
            "3 entries, 2 done, 1 kept (TOOL.ARJ), its line is back in C:\\UP\\FILES.BBS, with the lines added during "
            "the run");
  EXPECT_EQ(run.exitCode, 3);

  // And where nothing deletes the listing, what was added follows its lines
  // in the listing that takes its place.
  SetUp();
  tree.write("UP/FILES.BBS", "GAME.ZIP A fine game\r\n");
  const auto kept = quild({shell("printf 'NEW1.ZIP Added\\r\\n' >> UP/FILES.BBS\n")});
  EXPECT_EQ(tree.read("UP/FILES.BBS"), "GAME.ZIP A fine game\r\nNEW1.ZIP Added\r\n");
  EXPECT_EQ(kept.exitCode, 0);
  // Nor does a board's listing without a last line end swallow the first
  // line put after it.
  SetUp();
  tree.write("UP/FILES.BBS", "TOOL.ARJ Tools\r\n");
  hatch("[ \"$1\" != /fTOOL.ARJ ] || exit 1\n");
  quild({around(QUILD_COMMAND_BINARY, "printf 'NEW.ZIP No line end' > UP/FILES.BBS\n")});
  EXPECT_EQ(tree.read("UP/FILES.BBS"), "NEW.ZIP No line end\r\nTOOL.ARJ Tools\r\n");
}

// The same on a board whose Hatch program is the built quild-hatch, run as a
// user whom permissions stop: the board adds an entry once quild has read the
// listing, before the batch file's DEL of it, and one in a new listing after
// it; an older read-only download keeps TOOL.ARJ.
TEST(ListingKeptHatchedTest, EntriesTheBoardAddsStayAndTheirUploadsAreUntouched) {
  test::HatchedBoard board;
  board.plantOlderReadOnlyDownload("TOOL.ARJ");
  board.tree.writeProgram("bin/comspec",
                          "#!/bin/sh\n"
                          "printf 'new' > up/NEW1.ZIP\n"
                          "printf 'NEW1.ZIP The first new upload\\r\\n' >> up/files.bbs\n\"" +
                              board.tree.path("bin/quild-command").string() +
                              "\" \"$@\"\nstatus=$?\n"
                              "printf 'newer' > up/NEW2.ZIP\n"
                              "printf 'NEW2.ZIP The second, after the DEL\\r\\n' >> up/files.bbs\n"
                              "exit $status\n");
  const test::Unprivileged user(board.tree.root());
  const auto run = board.runQuild(user, {}, {"COMSPEC=" + board.tree.path("bin/comspec").string()});
  EXPECT_EQ(board.tree.read("up/files.bbs"), "NEW2.ZIP The second, after the DEL\r\n" +
                                                 test::HatchedBoard::listingOf({"TOOL.ARJ"}) +
                                                 "NEW1.ZIP The first new upload\r\n");
  EXPECT_EQ(test::summaryOf(run.err),
            "2 entries, 1 done, 1 kept (TOOL.ARJ), its line is back in C:\\UP\\FILES.BBS, with the lines added during "
            "the run");
  EXPECT_EQ(board.tree.read("up/NEW1.ZIP"), "new");
  EXPECT_EQ(board.tree.read("up/NEW2.ZIP"), "newer");
  EXPECT_FALSE(board.tree.exists("dl/NEW1.ZIP"));
  EXPECT_FALSE(board.tree.exists("dl/NEW2.ZIP"));
  EXPECT_EQ(board.wrongTics(), std::vector<std::string>{}) << "no TIC names a new upload";
  const auto queued = board.queued();
  EXPECT_EQ(queued, (std::map<std::string, int>{{"GAME.ZIP 1:104/36", 1}, {"GAME.ZIP 2:250/2", 1}}));
  EXPECT_EQ(board.tree.read("up/TOOL.ARJ"), test::HatchedBoard::uploads().at("TOOL.ARJ"));
}

// The permissions and the spelling of the listing the board made are those
// of the one put back in its place: a board that writes "files.bbs" finds
// its own listing again.
TEST_F(ListingKeptTest, AListingMadeAnewHasTheOldOnesPermissionsAndSpelling) {
  for (const char* name : {"UP/FILES.BBS", "UP/files.bbs", "UP/Files.Bbs"}) {
    SCOPED_TRACE(name);
    fs::remove_all(tree.path("UP"));
    SetUp();
    tree.write(name, "TOOL.ARJ Tools\r\n");
    ::chmod(tree.path(name).c_str(), 0604);
    hatch("exit 1\n");
    quild();
    EXPECT_EQ(tree.read(name), "TOOL.ARJ Tools\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(tree.path("UP")), fs::directory_iterator()), 4)
        << "three uploads and the listing";
    struct stat info {};
    ::stat(tree.path(name).c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0604u);
  }
}

// The lines cannot go back: the upload folder is no longer the board's to
// write in when the batch file is done. The run says so, names the file and
// the lines, and its status says it did not fully succeed.
TEST_F(ListingKeptTest, LinesThatCannotGoBackAreReported) {
  tree.write("UP/FILES.BBS", "GAME.ZIP A fine game\r\nTOOL.ARJ Tools\r\n");
  hatch("[ \"$1\" != /fTOOL.ARJ ] || exit 1\n");
  const std::string program = test::Unprivileged::installPrograms(tree.root());
  const std::string comspec = around(tree.path("bin/quild-command").string(), "chmod a-w UP\n");
  const test::Unprivileged user(tree.root());
  const auto run = user.run(program, {}, tree.root(), test::driveEnvironment(tree.root(), {comspec}));
  fs::permissions(tree.path("UP"), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("quild: C:\\UP\\FILES.BBS: its lines to keep could not be written back (" +
                         tree.path("UP/FILES.BBS").string() + ": access denied); here they are:\nTOOL.ARJ Tools\r\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(test::summaryOf(run.err),
            "2 entries, 1 done, 1 kept (TOOL.ARJ), its line could not be put back in C:\\UP\\FILES.BBS");
  EXPECT_EQ(tree.read("UP/TOOL.ARJ"), "TOOL.ARJ");
  EXPECT_FALSE(tree.exists("UP/FILES.BBS"));
}

// An interrupted batch file keeps the listing; the lines of the uploads it
// got to leave it all the same, so that they are not announced twice.
TEST_F(ListingKeptTest, ADryRunAndABatchFileThatStopsHalfWay) {
  tree.write("UP/FILES.BBS", "GAME.ZIP A fine game\r\nTOOL.ARJ Tools\r\nDOC.TXT Docs\r\n");
  hatch("[ \"$1\" != /fTOOL.ARJ ] || kill -TERM $PPID\n");
  const auto run = quild();
  EXPECT_EQ(run.exitCode, 143) << run.err;
  EXPECT_EQ(tree.read("UP/FILES.BBS"), "TOOL.ARJ Tools\r\nDOC.TXT Docs\r\n");
  EXPECT_EQ(test::summaryOf(run.err),
            "3 entries, 1 done, 2 kept (TOOL.ARJ, DOC.TXT), their lines are back in C:\\UP\\FILES.BBS");
  const auto dry = test::runProgram(QUILD_BINARY, {"--dry-run"}, tree.root(), test::driveEnvironment(tree.root()));
  EXPECT_EQ(test::summaryOf(dry.err), "2 entries in DOHATCH.BAT, not run (--dry-run)");
  EXPECT_EQ(tree.read("UP/FILES.BBS"), "TOOL.ARJ Tools\r\nDOC.TXT Docs\r\n");
}

}  // namespace
}  // namespace quild
