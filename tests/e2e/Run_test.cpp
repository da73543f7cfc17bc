/*
 * Runs quild on small boards in temporary folders and compares its screen text, exit status, batch
 * file and remaining files with what is expected. quild() starts the built program with the tree
 * as drive C:, and a capturing interpreter named in COMSPEC saves the batch text before the run
 * removes it. The tests of failures check that the upload listing survives, since it is the record
 * of what still has to be done. The full-disk test instead runs RunSequence inside the test
 * process, where a chosen host call can be made to fail.
 */
#include <gtest/gtest.h>

#include "driver/RunSequence.h"
#include "runtime/Termination.h"
#include "support/InProcessRun.h"
#include "support/Banner.h"
#include "support/ProgramRun.h"
#include "support/TempTree.h"

namespace quild {
namespace {

using test::TempTree;

using test::kBanner;

// The values are in lower case on purpose: the batch file is expected to show the paths, the area
// and the ECHO-OFF line in capitals.
const std::string kControl =
    "% the example set-up\r\n"
    "UPLOAD c:\\up\r\nDOWNLOAD c:\\dl\r\nHATCH-LOCATION c:\\tick\\hatch\r\nHATCH-CONFIG tick.cfg\r\n"
    "ECHO-AREA newfiles\r\nHATCH-LOG c:\\tick\\hatch.log\r\nECHO-OFF @echo off\r\n";

// An interpreter that keeps a copy of the batch file it is given.
void writeCapturingInterpreter(const TempTree& tree) {
  // The batch file is the second argument of the interpreter. It is only copied, into the folder
  // the run works in, and none of its lines is carried out.
  tree.writeProgram("capture", "#!/bin/sh\ncp \"$2\" CAPTURED.BAT\n");
}

// `extra` adds settings such as COMSPEC to the drive's environment; `arguments` go on quild's
// command line.
test::ProgramOutput quild(const TempTree& tree, const std::vector<std::string>& extra = {},
                          const std::vector<std::string>& arguments = {}) {
  return test::runProgram(QUILD_BINARY, arguments, tree.root(), test::driveEnvironment(tree.root(), extra));
}

TEST(Run, WithoutAControlFile) {
  TempTree tree;
  const auto run = quild(tree);
  EXPECT_EQ(run.out, kBanner + "Control File not found\r\n\r\n");
  EXPECT_EQ(run.exitCode, 1);
}

// An empty control file is not an error in itself: both missing statements are reported, and the
// run still reaches its normal ending without making a batch file.
TEST(Run, WithoutAListing) {
  TempTree tree;
  tree.write("QUILD.CTL", "");
  const auto run = quild(tree);
  EXPECT_EQ(run.out, kBanner +
                         "Upload file listing not defined with UPLOAD Statement\r\n"
                         "Download file listing not defined with DOWNLOAD Statement\r\n"
                         "No file listing found.  Nothing to do here.\r\nProgram terminating normaly.\r\n\r\n");
  EXPECT_FALSE(tree.exists("DOHATCH.BAT"));
}

// The screen says what DOS said; standard error says where that was.
TEST(Run, WhatWasNotFoundIsNamedByItsLinuxPath) {
  TempTree tree;
  const std::string root = tree.root().string();
  // The cases differ in how a DOS path becomes a Linux one. Without QUILD_DRIVE_C, C: falls back
  // to the root folder, so /UP/FILES.BBS is looked for; D: without its variable has no folder at
  // all, and the message names no Linux path.
  const struct {
    const char* what;
    std::string control;  // empty: none
    std::vector<std::string> environment;
    // What follows the banner; empty stands for the usual ending of a run that finds no listing.
    std::string screen;
    std::string error;
  } cases[] = {
      {"no control file", "", test::driveEnvironment(tree.root()), "Control File not found\r\n\r\n",
       "quild: no control file QUILD.CTL: " + root + "/QUILD.CTL does not exist\n"},
      {"no listing", "UPLOAD c:\\up\r\nDOWNLOAD c:\\dl\r\n", test::driveEnvironment(tree.root()), "",
       "quild: no listing C:\\UP\\FILES.BBS: " + root + "/UP/FILES.BBS does not exist\n"},
      {"no upload folder", "UPLOAD c:\\up\\new\r\nDOWNLOAD c:\\dl\r\n", test::driveEnvironment(tree.root()), "",
       "quild: no listing C:\\UP\\NEW\\FILES.BBS: " + root + "/UP/NEW/FILES.BBS does not exist\n"},
      {"C: not mapped", "UPLOAD c:\\up\r\nDOWNLOAD c:\\dl\r\n", {"PATH=/usr/bin:/bin"}, "",
       "quild: no listing C:\\UP\\FILES.BBS: /UP/FILES.BBS does not exist; QUILD_DRIVE_C is not set, so C: is the "
       "root folder\n"},
      {"a drive not mapped", "UPLOAD d:\\up\r\nDOWNLOAD c:\\dl\r\n", test::driveEnvironment(tree.root()), "",
       "quild: no listing D:\\UP\\FILES.BBS: drive D: is not mapped (QUILD_DRIVE_D is not set)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one tree, so the control file of the case before has to go; remove does not
    // mind when there is none.
    std::filesystem::remove(tree.path("QUILD.CTL"));
    if (!c.control.empty()) tree.write("QUILD.CTL", c.control);
    const auto run = test::runProgram(QUILD_BINARY, {}, tree.root(), c.environment);
    const std::string nothing = "No file listing found.  Nothing to do here.\r\nProgram terminating normaly.\r\n\r\n";
    EXPECT_EQ(run.out, kBanner + (c.screen.empty() ? nothing : c.screen));
    EXPECT_EQ(run.err, c.error);
  }
}

// Eight lines are the ECHO-OFF line, three for each of the two uploads (copy, announce, delete)
// and the final DEL of the listing. The skipped name appears on the screen but adds no line.
TEST(Run, TwoUploadsMakeEightBatchLines) {
  TempTree tree;
  tree.write("quild.ctl", kControl);
  // Covers three kinds of entry: a description whose run of blanks shrinks to one, a name that is
  // refused, and a name without a description, which gets a standard text.
  tree.write("up/files.bbs", "GAME.ZIP  A fine   game\r\nbad..name skipped\r\nTOOL.ARJ\r\n");
  writeCapturingInterpreter(tree);
  const auto run = quild(tree, {"COMSPEC=" + tree.path("capture").string()});
  EXPECT_EQ(run.out, kBanner +
                         "GAME.ZIP      A fine game\r\n"
                         "bad..name     Skipped: not a plain file name\r\n"
                         "TOOL.ARJ      No description given\r\n");
  EXPECT_EQ(tree.read("CAPTURED.BAT"),
            "@ECHO OFF\r\n"
            "Copy C:\\UP\\GAME.ZIP C:\\DL\\GAME.ZIP > NUL\r\n"
            "C:\\TICK\\HATCH /cTICK.CFG /aNEWFILES /fGAME.ZIP /dA fine game >> C:\\TICK\\HATCH.LOG\r\n"
            "DEL C:\\UP\\GAME.ZIP\r\n"
            "Copy C:\\UP\\TOOL.ARJ C:\\DL\\TOOL.ARJ > NUL\r\n"
            "C:\\TICK\\HATCH /cTICK.CFG /aNEWFILES /fTOOL.ARJ /dNo description given >> C:\\TICK\\HATCH.LOG\r\n"
            "DEL C:\\UP\\TOOL.ARJ\r\n"
            "DEL C:\\UP\\FILES.BBS\r\n");
  EXPECT_FALSE(tree.exists("DOHATCH.BAT")) << "the batch file is removed after its run";
}

// With no uploads only the DEL of the listing is left, and without an ECHO-OFF statement no line
// comes before it. HATCH-BAT also changes the batch file's name, and the relative upload path
// stays relative.
TEST(Run, EmptyListingStillDeletesTheListing) {
  TempTree tree;
  tree.write("QUILD.CTL", "UPLOAD up\r\nDOWNLOAD dl\r\nHATCH-BAT run.bat\r\n");
  tree.write("UP/FILES.BBS", "");
  writeCapturingInterpreter(tree);
  const auto run = quild(tree, {"COMSPEC=" + tree.path("capture").string()});
  EXPECT_EQ(tree.read("CAPTURED.BAT"), "DEL UP\\FILES.BBS\r\n");
  EXPECT_FALSE(tree.exists("RUN.BAT"));
}

// There is no QUILD.CTL here, so a complaint about the line itself shows that the named file was
// read.
TEST(Run, ControlFileNamedOnTheCommandLine) {
  TempTree tree;
  tree.write("sysop.ctl", "bogus line\r\n");
  EXPECT_EQ(quild(tree, {}, {"sysop.ctl"}).out,
            kBanner + "Invalid Command, Terminating program!\r\nBOGUS  In line number 1  of control file.\r\n");
}

TEST(Run, InterpreterThatCannotStartLeavesEverything) {
  TempTree tree;
  tree.write("QUILD.CTL", kControl);
  tree.write("UP/FILES.BBS", "GAME.ZIP fun\r\n");
  const auto run = quild(tree, {"COMSPEC=/no/such/command.com"});
  const std::string report = "GAME.ZIP      fun\r\n\r\nIllegal function call in line 0 of module QUILD    at address ";
  // The report is followed by 11 more characters, which begin with the address and are not
  // compared. The length is checked first because the unsigned subtraction below would wrap around
  // on a shorter output.
  ASSERT_GE(run.out.size(), report.size() + 11);
  EXPECT_EQ(run.out.substr(run.out.size() - report.size() - 11, report.size()), report);
  EXPECT_EQ(run.exitCode, 1);
  // No line of the batch file has run, so both it and the listing must stay.
  EXPECT_TRUE(tree.exists("DOHATCH.BAT"));
  EXPECT_EQ(tree.read("UP/FILES.BBS"), "GAME.ZIP fun\r\n");
}

TEST(Run, BatchFileInAMissingFolder) {
  TempTree tree;
  tree.write("QUILD.CTL", "UPLOAD up\r\nDOWNLOAD dl\r\nHATCH-BAT c:\\nowhere\\go.bat\r\n");
  tree.write("UP/FILES.BBS", "GAME.ZIP fun\r\n");
  const auto run = quild(tree);
  // The text after "at address " is left open, so only the part before it is searched for.
  EXPECT_NE(run.out.find("\r\nPath not found in line 0 of module QUILD    at address "), std::string::npos);
  EXPECT_EQ(tree.read("UP/FILES.BBS"), "GAME.ZIP fun\r\n");
}

TEST(Run, FullDiskWhileWritingTheBatchFile) {
  TempTree tree;
  tree.write("QUILD.CTL", kControl);
  std::string listing;
  // Twenty uploads make a batch file well over 256 bytes long, so a file of that size is clearly a
  // part of it.
  for (int i = 0; i < 20; ++i) listing += "FILE" + std::to_string(i) + ".ZIP a description\r\n";
  tree.write("UP/FILES.BBS", listing);
  test::InProcessRun run(tree.root(), tree.root(), {}, {"COMSPEC=/bin/true"});
  // Find the first write of the batch file, then fail it short.
  int firstWrite = 0;
  {
    // The undisturbed run gets a tree of its own, with the same control file and listing as the
    // runs that fail.
    TempTree probe;
    probe.write("QUILD.CTL", kControl);
    probe.write("UP/FILES.BBS", listing);
    test::InProcessRun counting(probe.root(), probe.root(), {}, {"COMSPEC=/bin/true"});
    runToEnd(counting.context(), [&] { RunSequence(counting.context()).execute(); });
    // One program run shows that this run got as far as the interpreter, so its count of calls
    // takes in the writing of the batch file.
    EXPECT_EQ(counting.host().programsRun(), 1);
    // Read after the run has ended, this is the number of all its host calls. It is the upper
    // limit of the search below, not the position of the write itself.
    firstWrite = counting.host().calls();
  }
  ASSERT_GT(firstWrite, 0);
  // The listing is read in one piece; the batch file's first write comes after it.
  for (int call = 1; call <= firstWrite; ++call) {
    // Every attempt starts from a fresh board, so nothing an earlier failed run left behind can
    // affect it.
    TempTree each;
    each.write("QUILD.CTL", kControl);
    each.write("UP/FILES.BBS", listing);
    test::InProcessRun faulty(each.root(), each.root(), {}, {"COMSPEC=/bin/true"});
    // A failure without an error code stands for a write that stores fewer bytes than asked, which
    // is how DOS reports a full disk.
    faulty.host().failCall(call, platform::DosError::None);
    runToEnd(faulty.context(), [&] { RunSequence(faulty.context()).execute(); });
    const std::string out = faulty.output();
    // The failed call was not a write of the batch file; try the next one.
    if (out.find("Disk full") == std::string::npos) continue;
    EXPECT_NE(out.find("\r\nDisk full in line 0 of module QUILD    at address "), std::string::npos);
    // A batch file cut short must never reach the interpreter, and the listing has to stay whole
    // for a later run.
    EXPECT_EQ(faulty.host().programsRun(), 0);
    EXPECT_EQ(each.read("UP/FILES.BBS"), listing);
    const std::string partial = each.read("DOHATCH.BAT");
    EXPECT_EQ(partial.size(), 256u);
    EXPECT_EQ(partial.substr(0, 11), "@ECHO OFF\r\n");
    // The first write that stops short settles the test; later ones are not tried.
    return;
  }
  FAIL() << "no write stopped short";
}

}  // namespace
}  // namespace quild
