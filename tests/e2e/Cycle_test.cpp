#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "support/Banner.h"
#include "support/ProgramRun.h"
#include "support/Summary.h"
#include "support/TempTree.h"
#include "support/Unprivileged.h"

namespace quild {
namespace {

using test::TempTree;

using test::kBanner;

// A board with every keyword set, uploads in C:\UP and a Hatch stand-in that
// records its arguments, one a line, and says what it did.
struct Board {
  // The values stand in lower case on purpose: tick.cfg and newfiles reach the Hatch program as
  // /cTICK.CFG and /aNEWFILES. The upload folder is not made here; it comes with the first file a
  // test writes into it.
  Board() {
    tree.write("quild.ctl",
               "LIST-NAME files.bbs\r\nUPLOAD c:\\up\r\nDOWNLOAD c:\\dl\r\nDESCRIPTION-LENGTH 60\r\n"
               "HATCH-BAT dohatch.bat\r\nHATCH-LOCATION c:\\tick\\hatch\r\nHATCH-CONFIG tick.cfg\r\n"
               "ECHO-OFF @echo off\r\nECHO-AREA newfiles\r\nHATCH-LOG c:\\tick\\hatch.log\r\n");
    tree.mkdir("dl");
    // The arguments are appended to args.txt beside the script, so one file shows the calls of a
    // whole run in order. With /c and /a in front, "$3" is the /f argument.
    tree.writeProgram("tick/hatch",
                      "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$(dirname \"$0\")/args.txt\"\n"
                      "echo \"hatched $3\"\n");
  }

  // The tree's root is the working folder of the run, and extra adds variables to the environment
  // that maps the drive.
  test::ProgramOutput quild(const std::vector<std::string>& extra = {}) const {
    return test::runProgram(QUILD_BINARY, {}, tree.root(), test::driveEnvironment(tree.root(), extra));
  }

  TempTree tree;
};

// GoogleTest builds a new fixture object for each test, and Board's constructor runs with it, so
// no test sees the files of another.
class CycleTest : public ::testing::Test, public Board {};

TEST_F(CycleTest, UploadsAreMovedAnnouncedAndTheListingConsumed) {
  tree.write("up/files.bbs", "GAME.ZIP  A fine   game\r\ntool.arj Tools\r\n");
  // Bytes that a copy in text mode would spoil: a zero, the DOS end-of-file mark 0x1a and a CR LF.
  // The lengths are given because a plain C string would end at the zero byte and leave the tail
  // empty.
  const std::string game = std::string("PK\x03\x04", 4) + std::string(3000, '\x7f') + std::string("\0\x1a\r\n", 4);
  tree.write("up/GAME.ZIP", game);
  tree.write("up/tool.arj", "arj");
  const auto run = quild();
  // The run of blanks in "A fine   game" comes out as one, and names are padded to 14 columns: 8
  // characters of GAME.ZIP and 6 blanks.
  EXPECT_EQ(run.out, kBanner + "GAME.ZIP      A fine game\r\ntool.arj      Tools\r\n");
  EXPECT_EQ(tree.read("dl/GAME.ZIP"), game);
  EXPECT_EQ(tree.read("dl/tool.arj"), "arj");
  EXPECT_FALSE(tree.exists("up/GAME.ZIP"));
  EXPECT_FALSE(tree.exists("up/tool.arj"));
  EXPECT_FALSE(tree.exists("up/files.bbs"));
  // The file system tells letter cases apart and the control file spells the name in lower case,
  // so both spellings have to be gone.
  EXPECT_FALSE(tree.exists("DOHATCH.BAT"));
  EXPECT_FALSE(tree.exists("dohatch.bat"));
  // The description is not quoted on the Hatch line, so "A fine game" arrives as three arguments:
  // /dA, fine and game.
  EXPECT_EQ(tree.read("tick/args.txt"),
            "/cTICK.CFG\n/aNEWFILES\n/fGAME.ZIP\n/dA\nfine\ngame\n/cTICK.CFG\n/aNEWFILES\n/ftool.arj\n/dTools\n");
  EXPECT_EQ(tree.read("tick/HATCH.LOG"), "hatched /fGAME.ZIP\nhatched /ftool.arj\n");
}

TEST_F(CycleTest, HostileDescriptionsReachHatchAsPlainText) {
  // Command substitution in both forms, a command separator and DOS variables. Had a shell read
  // any of the touch commands, a file named pwned would appear.
  tree.write("up/files.bbs", "EVIL.ZIP 100% $(touch pwned) `touch pwned` ; touch pwned & %PATH% %1\r\n");
  tree.write("up/EVIL.ZIP", "x");
  quild();
  EXPECT_FALSE(tree.exists("pwned"));
  EXPECT_FALSE(tree.exists("up/pwned"));
  // Each word arrives as it was written; %PATH% and %1 are not replaced either, although they pass
  // through a batch file.
  EXPECT_EQ(tree.read("tick/args.txt"),
            "/cTICK.CFG\n/aNEWFILES\n/fEVIL.ZIP\n/d100%\n$(touch\npwned)\n`touch\npwned`\n;\ntouch\npwned\n&\n%PATH%\n%1\n");
}

TEST_F(CycleTest, ALowerCaseComspecDoesNotCount) {
  tree.write("up/files.bbs", "A.ZIP a\r\n");
  tree.write("up/A.ZIP", "a");
  // If this variable were taken for COMSPEC, the interpreter it names could not start and the
  // upload would not be copied.
  quild({"comspec=/no/such/interpreter"});
  EXPECT_EQ(tree.read("dl/A.ZIP"), "a");
  EXPECT_FALSE(tree.exists("up/files.bbs"));
}

TEST_F(CycleTest, ALinuxListingHatchesEveryEntryAsItsDosTwin) {
  // Each listing gets a board of its own, not the fixture's, so the two runs start alike and
  // differ in nothing but the line ends.
  const auto runWith = [](const std::string& listing) {
    Board board;
    board.tree.write("up/files.bbs", listing);
    for (const char* name : {"up/GAME.ZIP", "up/TOOL.ARJ", "up/DOC.TXT"}) board.tree.write(name, name);
    const auto run = board.quild();
    EXPECT_FALSE(board.tree.exists("up/GAME.ZIP"));
    EXPECT_FALSE(board.tree.exists("up/DOC.TXT"));
    EXPECT_EQ(board.tree.read("dl/TOOL.ARJ"), "up/TOOL.ARJ");
    return std::pair{run.out, board.tree.read("tick/args.txt")};
  };
  const auto dos = runWith("GAME.ZIP A fine game\r\nTOOL.ARJ  Tools\r\nDOC.TXT\r\n");
  const auto linux = runWith("GAME.ZIP A fine game\nTOOL.ARJ  Tools\nDOC.TXT\n");
  // Compares the screen output and the Hatch arguments together, since each run returns both as a
  // pair.
  EXPECT_EQ(linux, dos);
  // DOC.TXT has no description in the listing, so the default text is handed on, split into words
  // like any other.
  EXPECT_EQ(dos.second,
            "/cTICK.CFG\n/aNEWFILES\n/fGAME.ZIP\n/dA\nfine\ngame\n/cTICK.CFG\n/aNEWFILES\n/fTOOL.ARJ\n/dTools\n"
            "/cTICK.CFG\n/aNEWFILES\n/fDOC.TXT\n/dNo\ndescription\ngiven\n");
}

// The Hatch program fails for one upload: that upload stays in the upload
// folder, named once on standard error, and the others go as always.
TEST_F(CycleTest, AnUploadWhoseHatchFailedIsKept) {
  tree.write("up/files.bbs", "GAME.ZIP A fine game\r\nTOOL.ARJ Tools\r\nDOC.TXT Docs\r\n");
  for (const char* name : {"GAME.ZIP", "TOOL.ARJ", "DOC.TXT"}) tree.write(std::string("up/") + name, name);
  // The script ends with the status of its last command, the test: 1 for /fTOOL.ARJ and 0 for the
  // others. The name is logged before that, so the failed call shows in args.txt too.
  tree.writeProgram("tick/hatch",
                    "#!/bin/sh\nprintf '%s\\n' \"$3\" >> \"$(dirname \"$0\")/args.txt\"\n"
                    "[ \"$3\" != /fTOOL.ARJ ]\n");
  const auto run = quild();
  EXPECT_EQ(run.out, kBanner + "GAME.ZIP      A fine game\r\nTOOL.ARJ      Tools\r\nDOC.TXT       Docs\r\n");
  EXPECT_EQ(test::withoutSummary(run.err), "C:\\UP\\TOOL.ARJ kept: C:\\TICK\\HATCH ended with status 1\n");
  EXPECT_EQ(test::summaryOf(run.err), "3 entries, 2 done, 1 kept (TOOL.ARJ), its line is back in C:\\UP\\FILES.BBS");
  EXPECT_EQ(tree.read("up/files.bbs"), "TOOL.ARJ Tools\r\n") << "made anew, spelled as the board spelled it";
  // One kept upload is enough for status 3, although the other two went through.
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(tree.read("tick/args.txt"), "/fGAME.ZIP\n/fTOOL.ARJ\n/fDOC.TXT\n");
  EXPECT_EQ(tree.read("up/TOOL.ARJ"), "TOOL.ARJ");
  EXPECT_FALSE(tree.exists("up/GAME.ZIP"));
  EXPECT_FALSE(tree.exists("up/DOC.TXT"));
  // TOOL.ARJ is in both folders: its copy was complete before the Hatch program failed, and only
  // the delete was held back.
  for (const char* name : {"GAME.ZIP", "TOOL.ARJ", "DOC.TXT"}) EXPECT_EQ(tree.read(std::string("dl/") + name), name);
}

// The board's own programs change the upload and download folders while the
// batch file runs, here the Hatch program as it announces the first upload:
// it renames the next upload into another letter case, and puts files of
// the names of the next two uploads into the download folder, in cases of
// their own. Both folders hold hundreds of files, as on a real board. Every
// later command finds what is there now, and no copy makes a second spelling.
TEST_F(CycleTest, FilesThatAppearMidRunInAnotherCaseAreFound) {
  // Numbers from 100000 on keep the names at one length, U100000.DAT to U100599.DAT, within the
  // eight characters of a DOS name.
  for (int i = 0; i < 600; ++i) {
    tree.write("up/U" + std::to_string(100000 + i) + ".DAT", "");
    tree.write("dl/D" + std::to_string(100000 + i) + ".DAT", "");
  }
  tree.write("up/files.bbs", "game.zip A game\r\nTOOL.ARJ Tools\r\nDOC.TXT Docs\r\n");
  for (const char* name : {"GAME.ZIP", "TOOL.ARJ", "DOC.TXT"}) tree.write(std::string("up/") + name, name);
  tree.write("dl/Doc.Txt", "an older DOC.TXT");
  // The listing spells the first upload game.zip, so "$3" is /fgame.zip although the file on disk
  // is GAME.ZIP. The changes happen during that one call, after the first copy and before the
  // other two.
  tree.write("tick/hatch",
             "#!/bin/sh\nboard=\"$(dirname \"$0\")/..\"\n"
             "if [ \"$3\" = /fgame.zip ]; then\n"
             "  mv \"$board/up/TOOL.ARJ\" \"$board/up/tool.arj\"\n"
             "  echo the board\\'s > \"$board/dl/tOOL.aRJ\"\n"
             "  mv \"$board/dl/Doc.Txt\" \"$board/dl/doc.txt\"\n"
             "fi\n"
             "echo \"hatched $3\"\n");
  const auto run = quild();
  EXPECT_EQ(run.out, kBanner + "game.zip      A game\r\nTOOL.ARJ      Tools\r\nDOC.TXT       Docs\r\n");
  EXPECT_EQ(test::withoutSummary(run.err), "");
  EXPECT_EQ(test::summaryOf(run.err), "3 entries, 3 done, 0 kept");
  EXPECT_EQ(tree.read("tick/HATCH.LOG"), "hatched /fgame.zip\nhatched /fTOOL.ARJ\nhatched /fDOC.TXT\n");
  // Each upload holds its own upper-case name as its contents, so these lines show which upload
  // ended up under which spelling. A new file takes the listing's spelling; one that is already
  // there keeps its own and gets new contents.
  EXPECT_EQ(tree.read("dl/game.zip"), "GAME.ZIP");
  EXPECT_EQ(tree.read("dl/tOOL.aRJ"), "TOOL.ARJ");
  EXPECT_EQ(tree.read("dl/doc.txt"), "DOC.TXT");
  std::vector<std::string> uploads;
  for (const auto& entry : std::filesystem::directory_iterator(tree.path("up"))) {
    uploads.push_back(entry.path().filename().string());
  }
  // The 600 U files are what remains; a leftover upload or the listing would make it 601.
  EXPECT_EQ(uploads.size(), 600u) << "every upload deleted, none but them";
  // 600 D files and the three uploads; a second spelling of one name would make it 604.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.path("dl")), {}), 603)
      << "no second spelling of any name";
}

// Whatever stops a copy, the upload is either complete in the download
// folder or still in the upload folder, and standard error names what was
// kept and why. The Hatch line of a kept upload does not run.
class FailedCopyTest : public CycleTest {
 protected:
  // 40004 bytes, more than the 16384 of the small disk in AFullDisk, while the four bytes of
  // TOOL.ARJ fit there.
  const std::string game = std::string(40000, 'g') + std::string("\0\x1a\r\n", 4);
  const std::string tool = "tool";

  void SetUp() override {
    tree.write("up/files.bbs", "GAME.ZIP A fine game\r\nTOOL.ARJ Tools\r\n");
    tree.write("up/GAME.ZIP", game);
    tree.write("up/TOOL.ARJ", tool);
  }

  // Each upload complete in DL, or untouched in UP and named as kept.
  void expectNothingLost(const test::ProgramOutput& run) const {
    for (const auto& [name, bytes] : {std::pair{std::string("GAME.ZIP"), game}, std::pair{std::string("TOOL.ARJ"), tool}}) {
      SCOPED_TRACE(name);
      const bool copied = tree.read("dl/" + name) == bytes;
      const bool kept = tree.read("up/" + name) == bytes;
      // Exactly one of the two must hold. Neither means the upload is lost or damaged; both means
      // that it was copied and its delete did not follow.
      EXPECT_TRUE(copied != kept) << "copied " << copied << ", kept " << kept;
      if (kept) {
        EXPECT_NE(run.err.find("C:\\UP\\" + name + " kept: its copy to C:\\DL\\" + name + " failed ("),
                  std::string::npos)
            << run.err;
      }
      // The line end is part of the search, so that a longer name cannot match.
      EXPECT_EQ(tree.read("tick/args.txt").find("/f" + name + "\n") != std::string::npos, copied)
          << "announced if and only if copied";
    }
    // The batch file's last line still runs; the lines of the uploads kept
    // come back.
    std::string listing;
    // Builds the expected listing from what is really still in the upload folder, in the order of
    // the original. With nothing kept it stays empty, and then the file itself must be gone.
    if (tree.read("up/GAME.ZIP") == game) listing += "GAME.ZIP A fine game\r\n";
    if (tree.read("up/TOOL.ARJ") == tool) listing += "TOOL.ARJ Tools\r\n";
    EXPECT_EQ(tree.read("up/files.bbs"), listing);
    EXPECT_EQ(tree.exists("up/files.bbs"), !listing.empty());
    EXPECT_FALSE(tree.exists("DOHATCH.BAT"));
  }
};

TEST_F(FailedCopyTest, NoDownloadFolder) {
  std::filesystem::remove(tree.path("dl"));
  const auto run = quild();
  EXPECT_EQ(run.out, kBanner + "GAME.ZIP      A fine game\r\nTOOL.ARJ      Tools\r\n");
  // Two lines for each upload, in the order of the batch file: first the Hatch line that is passed
  // over, then the delete that is refused. The failed copy has no line of its own; its reason
  // stands in the second one.
  EXPECT_EQ(test::withoutSummary(run.err),
            "C:\\TICK\\HATCH /cTICK.CFG /aNEWFILES /fGAME.ZIP /dA fine game >> C:\\TICK\\HATCH.LOG not run: "
            "the copy of C:\\UP\\GAME.ZIP failed\n"
            "C:\\UP\\GAME.ZIP kept: its copy to C:\\DL\\GAME.ZIP failed (Path not found)\n"
            "C:\\TICK\\HATCH /cTICK.CFG /aNEWFILES /fTOOL.ARJ /dTools >> C:\\TICK\\HATCH.LOG not run: "
            "the copy of C:\\UP\\TOOL.ARJ failed\n"
            "C:\\UP\\TOOL.ARJ kept: its copy to C:\\DL\\TOOL.ARJ failed (Path not found)\n");
  EXPECT_FALSE(tree.exists("tick/HATCH.LOG")) << "no Hatch line ran, and none opened its log";
  expectNothingLost(run);
}

TEST_F(FailedCopyTest, ADownloadFolderTheBoardMayNotWriteInto) {
  // Root may write into a folder whatever its mode says, so this run is made as an ordinary user,
  // with the programs installed where that user can start them.
  const std::string program = test::Unprivileged::installPrograms(tree.root());
  const test::Unprivileged user(tree.root());
  user.keepFromWriting(tree.path("dl"));
  const auto run = user.run(program, {}, tree.root(), test::driveEnvironment(tree.root()));
  EXPECT_EQ(run.out, kBanner + "GAME.ZIP      A fine game\r\nTOOL.ARJ      Tools\r\n");
  EXPECT_NE(run.err.find("failed (File creation error)"), std::string::npos) << run.err;
  EXPECT_FALSE(tree.exists("dl/GAME.ZIP"));
  expectNothingLost(run);
}

TEST_F(FailedCopyTest, AFullDisk) {
  // A download folder of 16 KiB: TOOL.ARJ fits, GAME.ZIP does not.
  const auto folder = tree.path("dl");
  // The small file system is laid over the download folder, which takes root's rights; without
  // them the test is skipped.
  if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno) << "); CI runs this as root";
  }
  const auto run = quild();
  // Read before the unmount, as the contents of a tmpfs go with it. Nothing between mount and
  // unmount may leave the test early, or the mount would stay behind. For the same reason
  // expectNothingLost is not used here: afterwards DL looks empty, and TOOL.ARJ would seem lost.
  const bool tooLate = tree.read("dl/GAME.ZIP") == game;
  ::umount(folder.c_str());
  EXPECT_FALSE(tooLate);
  EXPECT_EQ(test::withoutSummary(run.err),
            "C:\\TICK\\HATCH /cTICK.CFG /aNEWFILES /fGAME.ZIP /dA fine game >> C:\\TICK\\HATCH.LOG not run: "
            "the copy of C:\\UP\\GAME.ZIP failed\n"
            "C:\\UP\\GAME.ZIP kept: its copy to C:\\DL\\GAME.ZIP failed (Insufficient disk space)\n");
  EXPECT_EQ(tree.read("up/GAME.ZIP"), game);
  // Gone from the upload folder without a message on standard error: the small upload still went
  // through after the large one had failed.
  EXPECT_FALSE(tree.exists("up/TOOL.ARJ"));
  EXPECT_EQ(tree.read("up/files.bbs"), "GAME.ZIP A fine game\r\n");
}

// The older file is never announced with the new upload's description.
TEST_F(FailedCopyTest, AReadOnlyFileOfTheSameName) {
  tree.write("dl/GAME.ZIP", "an older upload");
  ::chmod(tree.path("dl/GAME.ZIP").c_str(), 0444);
  const auto run = quild();
  EXPECT_EQ(test::withoutSummary(run.err),
            "C:\\TICK\\HATCH /cTICK.CFG /aNEWFILES /fGAME.ZIP /dA fine game >> C:\\TICK\\HATCH.LOG not run: "
            "the copy of C:\\UP\\GAME.ZIP failed\n"
            "C:\\UP\\GAME.ZIP kept: its copy to C:\\DL\\GAME.ZIP failed (Access denied)\n");
  // Only the four arguments of TOOL.ARJ: the Hatch program was not called for the upload whose
  // copy failed.
  EXPECT_EQ(tree.read("tick/args.txt"), "/cTICK.CFG\n/aNEWFILES\n/fTOOL.ARJ\n/dTools\n");
  EXPECT_EQ(tree.read("dl/GAME.ZIP"), "an older upload");
  EXPECT_EQ(tree.read("up/GAME.ZIP"), game);
  EXPECT_EQ(tree.read("dl/TOOL.ARJ"), tool);
  EXPECT_FALSE(tree.exists("up/TOOL.ARJ"));
}

TEST_F(FailedCopyTest, AnUploadThatIsNotThere) {
  // The listing still names GAME.ZIP, so the batch file has lines for a file that does not exist.
  // expectNothingLost does not fit this case: the upload is neither copied nor kept.
  std::filesystem::remove(tree.path("up/GAME.ZIP"));
  const auto run = quild();
  EXPECT_EQ(run.out, kBanner + "GAME.ZIP      A fine game\r\nTOOL.ARJ      Tools\r\nFile not found\r\n");
  // There is no "kept" line, as nothing was there to keep, but the Hatch line is held back just as
  // after any other failed copy.
  EXPECT_EQ(test::withoutSummary(run.err),
            "C:\\TICK\\HATCH /cTICK.CFG /aNEWFILES /fGAME.ZIP /dA fine game >> C:\\TICK\\HATCH.LOG not run: "
            "the copy of C:\\UP\\GAME.ZIP failed\n");
  EXPECT_EQ(tree.read("tick/args.txt"), "/cTICK.CFG\n/aNEWFILES\n/fTOOL.ARJ\n/dTools\n");
  EXPECT_FALSE(tree.exists("dl/GAME.ZIP"));
  EXPECT_EQ(tree.read("dl/TOOL.ARJ"), tool);
  EXPECT_FALSE(tree.exists("up/TOOL.ARJ"));
}

}  // namespace
}  // namespace quild
