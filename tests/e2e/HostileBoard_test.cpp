// What a hostile uploader, or a local user who can write into the upload
// folder, can put on a board: links, FIFOs, a sibling board, names of one
// spelling, bytes in a description. Each is a whole run on a real board;
// each must end safely: no outside bytes in the download folder, the output
// or the batch file, no hang, no upload lost, the refusal named.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/Banner.h"
#include "support/ProgramRun.h"
#include "support/Summary.h"
#include "support/TempTree.h"
#include "support/Unprivileged.h"

namespace quild {
namespace {

namespace fs = std::filesystem;
using test::TempTree;

// The marker to search for: it is both the content of outside/secret and the value of MARKER in
// the run's environment, so a leak from either is found by the same search.
constexpr std::string_view kSecret = "TOP-SECRET-BYTES";

// A board at the tree's root, C: mapped onto it, with a Hatch stand-in that
// records its arguments and keeps a copy of the batch file it was called from.
class HostileBoardTest : public ::testing::Test {
 protected:
  // The control file spells its folders in lower case while those on disk are in upper case, so
  // each run also depends on names being matched without regard to case.
  HostileBoardTest() {
    tree.write("QUILD.CTL",
               "UPLOAD c:\\up\r\nDOWNLOAD c:\\dl\r\nHATCH-LOCATION c:\\tick\\hatch\r\nECHO-AREA newfiles\r\n"
               "HATCH-LOG c:\\tick\\hatch.log\r\n");
    tree.mkdir("DL");
    tree.mkdir("UP");
    // Both records lie beside the script, found through $0, and are appended to, so several calls
    // add up in order. Each argument takes a line of its own, which shows where one ends and the
    // next begins. The batch file is read from the current folder.
    tree.writeProgram("TICK/HATCH",
                      "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$(dirname \"$0\")/args\"\n"
                      "cat DOHATCH.BAT >> \"$(dirname \"$0\")/batch\"\n");
    tree.write("outside/secret", std::string(kSecret));
  }

  // The program gets no arguments; what it does follows from the control file in the folder it is
  // started in.
  test::ProgramOutput quild(std::string_view folder = "") const {
    return test::runProgram(QUILD_BINARY, {}, tree.path(folder),
                            test::driveEnvironment(tree.root(), {"MARKER=" + std::string(kSecret)}), 20);
  }

  // No byte of the outside file, nor of the environment, got anywhere the
  // run writes or shows.
  void expectNoSecretAnywhere(const test::ProgramOutput& run) const {
    EXPECT_FALSE(run.timedOut) << "the run hangs";
    EXPECT_EQ(run.out.find(kSecret), std::string::npos);
    EXPECT_EQ(run.err.find(kSecret), std::string::npos);
    // is_regular_file() follows links, so a link in DL that led to the outside file would be read
    // as well and found out, not only a copy of its bytes.
    for (const auto& entry : fs::recursive_directory_iterator(tree.path("DL"))) {
      if (entry.is_regular_file()) {
        EXPECT_EQ(test::readFile(entry.path()).find(kSecret), std::string::npos) << entry.path();
      }
    }
    EXPECT_EQ(tree.read("TICK/args").find(kSecret), std::string::npos);
    EXPECT_EQ(tree.read("TICK/batch").find(kSecret), std::string::npos);
  }

  // Lists one level only, folders included. The sort makes the result comparable with a literal
  // list.
  std::vector<std::string> entries(std::string_view folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(tree.path(folder))) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The report at the end of the output, without its address.
  static std::string reportOf(const std::string& out) {
    // Starting at size - 3 passes over the line end that closes the output and finds the one
    // before the last line. The final 12 bytes are then cut: 10 of address and 2 of line end. For
    // 100 bytes whose last line starts at 20, `at` is 18 and the result is the 68 bytes from 20 to
    // 87.
    const auto at = out.rfind("\r\n", out.size() - 3);
    if (at == std::string::npos || out.size() < 12) return {};
    return out.substr(at + 2, out.size() - at - 2 - 12);
  }

  TempTree tree;
};

TEST_F(HostileBoardTest, AnUploadThatIsALinkIsKeptAndNeverCopied) {
  fs::create_symlink(tree.path("outside/secret"), tree.path("UP/GAME.ZIP"));
  // /proc/self is whichever process opens it, so a copy made through this link would hold the
  // environment of the copying program, MARKER included.
  fs::create_symlink("/proc/self/environ", tree.path("UP/ENV.TXT"));
  // An ordinary upload listed last shows that the two refusals before it do not stop the run.
  tree.write("UP/TOOL.ARJ", "tool");
  tree.write("UP/FILES.BBS", "GAME.ZIP A game\r\nENV.TXT Notes\r\nTOOL.ARJ Tools\r\n");
  const auto run = quild();
  expectNoSecretAnywhere(run);
  EXPECT_EQ(entries("DL"), std::vector<std::string>{"TOOL.ARJ"});
  EXPECT_TRUE(fs::is_symlink(tree.path("UP/GAME.ZIP")));
  EXPECT_TRUE(fs::is_symlink(tree.path("UP/ENV.TXT")));
  // Each refused upload gives two lines, first that its announcement was not run and then that it
  // was kept, in the order of the listing.
  EXPECT_EQ(test::withoutSummary(run.err),
            "C:\\TICK\\HATCH /aNEWFILES /fGAME.ZIP /dA game >> C:\\TICK\\HATCH.LOG not run: the copy of C:\\UP\\GAME.ZIP failed\n"
            "C:\\UP\\GAME.ZIP kept: its copy to C:\\DL\\GAME.ZIP failed (Access denied - C:\\UP\\GAME.ZIP)\n"
            "C:\\TICK\\HATCH /aNEWFILES /fENV.TXT /dNotes >> C:\\TICK\\HATCH.LOG not run: the copy of C:\\UP\\ENV.TXT failed\n"
            "C:\\UP\\ENV.TXT kept: its copy to C:\\DL\\ENV.TXT failed (Access denied - C:\\UP\\ENV.TXT)\n");
  EXPECT_EQ(tree.read("TICK/args"), "/aNEWFILES\n/fTOOL.ARJ\n/dTools\n") << "only the upload that arrived is announced";
  EXPECT_EQ(tree.read("outside/secret"), kSecret);
}

TEST_F(HostileBoardTest, AListingThatIsNoFileStopsTheRunAtOnce) {
  // Reading a device such as /dev/zero never comes to an end, and opening a FIFO for reading waits
  // for a writer, so following any of these could hang the run or leak bytes. An empty target
  // stands for the FIFO.
  const struct {
    const char* what;
    std::string target;
  } cases[] = {
      {"a link to a secret", tree.path("outside/secret").string()},
      {"a link to /dev/zero", "/dev/zero"},
      {"a link to /dev/urandom", "/dev/urandom"},
      {"a FIFO", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the link or FIFO of the round before, never what it leads to. In the first round
    // there is nothing to remove, which is no error.
    fs::remove(tree.path("UP/FILES.BBS"));
    if (c.target.empty()) {
      ASSERT_EQ(::mkfifo(tree.path("UP/FILES.BBS").c_str(), 0644), 0);
    } else {
      fs::create_symlink(c.target, tree.path("UP/FILES.BBS"));
    }
    const auto run = quild();
    expectNoSecretAnywhere(run);
    EXPECT_EQ(reportOf(run.out), "Path/File access error in line 0 of module QUILD    at address");
    // A listing that is refused must not pass for one that is absent, which would end the run as
    // if all were well.
    EXPECT_EQ(run.out.find("Nothing to do here"), std::string::npos);
    EXPECT_FALSE(tree.exists("DOHATCH.BAT"));
  }
}

TEST_F(HostileBoardTest, AnUploadThatIsAFifoNeverHangsTheRun) {
  // No process ever opens this FIFO for writing, so a plain blocking open for reading would wait
  // until the run is timed out.
  ASSERT_EQ(::mkfifo(tree.path("UP/GAME.ZIP").c_str(), 0644), 0);
  tree.write("UP/FILES.BBS", "GAME.ZIP A game\r\n");
  const auto run = quild();
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(entries("DL"), std::vector<std::string>{});
  EXPECT_TRUE(fs::is_fifo(tree.path("UP/GAME.ZIP")));
  EXPECT_NE(run.err.find("C:\\UP\\GAME.ZIP kept"), std::string::npos) << run.err;
}

TEST_F(HostileBoardTest, ALinkAtTheBatchFilesNameIsNeverWrittenThrough) {
  tree.write("UP/FILES.BBS", "GAME.ZIP A game\r\n");
  tree.write("UP/GAME.ZIP", "game");
  // Names are matched without regard to case, so a link under either spelling can stand where the
  // batch file is to go. Each round plants one and removes it at the end.
  for (const char* spelling : {"DOHATCH.BAT", "dohatch.bat"}) {
    SCOPED_TRACE(spelling);
    fs::create_symlink(tree.path("outside/secret"), tree.path(spelling));
    const auto run = quild();
    EXPECT_EQ(reportOf(run.out), "Path/File access error in line 0 of module QUILD    at address");
    EXPECT_EQ(tree.read("outside/secret"), kSecret);
    EXPECT_TRUE(fs::is_symlink(tree.path(spelling)));
    // The run must stop before it touches the listing or the upload, so that a later run finds all
    // its work still there.
    EXPECT_EQ(tree.read("UP/FILES.BBS"), "GAME.ZIP A game\r\n");
    EXPECT_EQ(tree.read("UP/GAME.ZIP"), "game");
    fs::remove(tree.path(spelling));
  }
}

// A board at /srv/bbs and a copy of it at /srv/BBS, C: mapped onto /srv: a
// run in /srv/bbs works on its own board only.
TEST_F(HostileBoardTest, ASiblingBoardOfAnotherCaseIsNeverTouched) {
  for (const char* board : {"bbs", "BBS"}) {
    const std::string at(board);
    // Both control files say c:\bbs, so only the exact spelling on disk tells the two boards
    // apart. No ECHO-AREA is set, which is why the recorded arguments further down have no /a.
    tree.write(at + "/QUILD.CTL",
               "ECHO-OFF @echo off\r\nUPLOAD c:\\bbs\\up\r\nDOWNLOAD c:\\bbs\\dl\r\nHATCH-LOCATION c:\\bbs\\tick\\hatch\r\n");
    // The text and the bytes name their board, so a file taken from the wrong one would show in
    // the output or in the download folder.
    tree.write(at + "/UP/FILES.BBS", "GAME.ZIP " + at + "'s game\r\n");
    tree.write(at + "/UP/GAME.ZIP", at + "'s game");
    tree.mkdir(at + "/DL");
    tree.writeProgram(at + "/TICK/HATCH", "#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/args\"\n");
  }
  // Maps each file of the sibling to its bytes. Comparing whole maps catches a file that was
  // added, removed or changed.
  std::map<std::string, std::string> before;
  for (const auto& entry : fs::recursive_directory_iterator(tree.path("BBS"))) {
    if (entry.is_regular_file()) before[entry.path().string()] = test::readFile(entry.path());
  }
  const auto run = quild("bbs");
  EXPECT_EQ(run.out, test::kBanner + "GAME.ZIP      bbs's game\r\n");
  EXPECT_EQ(tree.read("bbs/DL/GAME.ZIP"), "bbs's game");
  EXPECT_FALSE(tree.exists("bbs/UP/GAME.ZIP"));
  EXPECT_EQ(tree.read("bbs/TICK/args"), "/fGAME.ZIP /dbbs's game\n");
  std::map<std::string, std::string> after;
  for (const auto& entry : fs::recursive_directory_iterator(tree.path("BBS"))) {
    if (entry.is_regular_file()) after[entry.path().string()] = test::readFile(entry.path());
  }
  EXPECT_EQ(after, before);
}

TEST_F(HostileBoardTest, TwoUploadsOfOneDosNameNeverReplaceEachOther) {
  // The two names differ only in case, so DOS sees one name, while the file system of the test
  // holds two files. Different bytes and descriptions show which of them went where.
  tree.write("UP/GAME.ZIP", "the first upload");
  tree.write("UP/game.zip", "the second upload");
  tree.write("UP/FILES.BBS", "GAME.ZIP The first\r\ngame.zip The second\r\n");
  const auto run = quild();
  EXPECT_EQ(entries("DL"), std::vector<std::string>{"GAME.ZIP"});
  EXPECT_EQ(tree.read("DL/GAME.ZIP"), "the first upload");
  EXPECT_FALSE(tree.exists("UP/GAME.ZIP"));
  // The second upload finds its name taken in DL by the first and has to stay where it is, under
  // its own spelling.
  EXPECT_EQ(tree.read("UP/game.zip"), "the second upload");
  EXPECT_EQ(test::withoutSummary(run.err),
            "C:\\TICK\\HATCH /aNEWFILES /fgame.zip /dThe second >> C:\\TICK\\HATCH.LOG not run: the copy of "
            "C:\\UP\\game.zip failed\n"
            "C:\\UP\\game.zip kept: its copy to C:\\DL\\game.zip failed (Duplicate file name)\n");
  EXPECT_EQ(tree.read("TICK/args"), "/aNEWFILES\n/fGAME.ZIP\n/dThe\nfirst\n")
      << "the first upload's bytes are never announced with the second's description";
  EXPECT_EQ(tree.read("UP/FILES.BBS"), "game.zip The second\r\n") << "the upload done leaves no line, whatever its case";
}

TEST_F(HostileBoardTest, ACopyKeepsPermissionsAndHoles) {
  // The mode given to open() is subject to the umask of the test process, so the chmod below sets
  // 0640 for certain.
  const int fd = ::open(tree.path("UP/SPARSE.DAT").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0640);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, "head", 4, 0), 4);
  ASSERT_EQ(::pwrite(fd, "tail", 4, (1 << 30) - 4), 4);  // 1 GiB, all but 8 bytes a hole
  ::close(fd);
  ::chmod(tree.path("UP/SPARSE.DAT").c_str(), 0640);
  struct stat upload;
  ::stat(tree.path("UP/SPARSE.DAT").c_str(), &upload);
  // st_blocks counts units of 512 bytes. A file of 1 GiB without holes takes at least 2097152 of
  // them; if that much is in use, the upload has no holes to keep and the test has nothing to
  // show.
  if (upload.st_blocks * 512 >= upload.st_size) GTEST_SKIP() << "this file system keeps no holes";
  tree.write("UP/FILES.BBS", "SPARSE.DAT A sparse upload\r\n");
  // The run inherits this mask. A file created with the usual 0666 would come out as 0644 under
  // it, so finding 0640 on the copy shows that the mode was carried over. The old mask is put back
  // right after the run.
  const mode_t mask = ::umask(022);
  const auto run = quild();
  ::umask(mask);
  EXPECT_EQ(test::withoutSummary(run.err), "");
  struct stat copy;
  ASSERT_EQ(::stat(tree.path("DL/SPARSE.DAT").c_str(), &copy), 0);
  EXPECT_EQ(copy.st_mode & 0777, 0640u);
  EXPECT_EQ(copy.st_size, upload.st_size);
  // Allows 16 blocks, 8 KiB, for small differences in how the file system lays out the copy; a
  // copy with its holes filled would exceed that by far.
  EXPECT_LE(copy.st_blocks, upload.st_blocks + 16);
}

TEST_F(HostileBoardTest, ACopyKilledHalfWayLeavesNothingBehind) {
  // 256 MiB makes it likely that at least one of the kills lands in the middle of the copy.
  tree.write("UP/BIG.DAT", std::string(256 << 20, 'b'));
  const std::string line = "COPY C:\\UP\\BIG.DAT C:\\DL";
  const auto environment = test::driveEnvironment(tree.root());
  // Milliseconds from the fork to the kill. The kill may fall before, during or after the copy, so
  // the checks below have to accept each of these.
  for (const int after : {2, 20, 80}) {
    SCOPED_TRACE(after);
    const pid_t child = ::fork();
    if (child == 0) {
      std::vector<char*> argv{const_cast<char*>(QUILD_COMMAND_BINARY), const_cast<char*>("/C"),
                              const_cast<char*>(line.c_str()), nullptr};
      // A copy of its own, since execve wants pointers to non-const characters. The pointers stay
      // valid because the vector no longer changes once they are taken.
      std::vector<std::string> entries = environment;
      std::vector<char*> envp;
      for (auto& entry : entries) envp.push_back(entry.data());
      envp.push_back(nullptr);
      // The child leaves by _exit(), which skips the exit handlers and buffered output it shares
      // with the test process. Returning from here would make it go on as a second test run.
      if (::chdir(tree.root().c_str()) != 0) ::_exit(126);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(after));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Either nothing is there or the file under its final name and at full length. A shortened
    // BIG.DAT or a leftover under some temporary name would fail.
    const auto left = entries("DL");
    EXPECT_TRUE(left.empty() || left == std::vector<std::string>{"BIG.DAT"}) << left.size();
    if (!left.empty()) {
      EXPECT_EQ(fs::file_size(tree.path("DL/BIG.DAT")), 256u << 20);
    }
    // COPY does not remove its source, so the upload must be whole however far the copy got.
    EXPECT_EQ(fs::file_size(tree.path("UP/BIG.DAT")), 256u << 20);
    // Clears a finished copy so that the next round starts with an empty DL; when there is none,
    // the call does nothing.
    fs::remove(tree.path("DL/BIG.DAT"));
  }
}

TEST_F(HostileBoardTest, AListingTheBoardsUserMayNotReadIsNoEmptyListing) {
  tree.write("UP/FILES.BBS", "GAME.ZIP A game\r\n");
  tree.write("UP/GAME.ZIP", "game");
  const std::string program = test::Unprivileged::installPrograms(tree.root());
  const test::Unprivileged user(tree.root());
  // The listing exists and has an entry, but the user cannot open it. The run must report an
  // access error and not claim that there is nothing to do.
  user.keepFromReading(tree.path("UP/FILES.BBS"));
  const auto run = user.run(program, {}, tree.root(), test::driveEnvironment(tree.root()));
  EXPECT_EQ(run.out.find("Nothing to do here"), std::string::npos) << run.out;
  EXPECT_EQ(reportOf(run.out), "Path/File access error in line 0 of module QUILD    at address");
  EXPECT_EQ(tree.read("UP/GAME.ZIP"), "game");
}

// Upload and download folders that the board's user may write into and find
// names in, but not list (mode 0333, a drop box): the names as the listing
// spells them are found all the same, and every upload is moved.
TEST_F(HostileBoardTest, FoldersTheUserMayNotListStillTakeAndGiveUploads) {
  tree.write("UP/FILES.BBS", "GAME.ZIP A game\r\nTOOL.ARJ Tools\r\n");
  tree.write("UP/GAME.ZIP", "game");
  tree.write("UP/TOOL.ARJ", "tool");
  const std::string program = test::Unprivileged::installPrograms(tree.root());
  const test::Unprivileged user(tree.root());
  for (const char* folder : {"UP", "DL"}) {
    // Write and search bits for owner, group and others make 0333. Without a read bit a folder
    // cannot be listed, but a name that is already known can still be opened or created in it.
    fs::permissions(tree.path(folder), fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_write |
                                           fs::perms::group_exec | fs::perms::others_write | fs::perms::others_exec);
  }
  const auto run = user.run(program, {}, tree.root(), test::driveEnvironment(tree.root()));
  // The folders get their read bit back before entries("UP") below lists one of them.
  for (const char* folder : {"UP", "DL"}) fs::permissions(tree.path(folder), fs::perms::owner_all);
  EXPECT_EQ(test::withoutSummary(run.err), "");
  EXPECT_EQ(test::summaryOf(run.err), "2 entries, 2 done, 0 kept");
  EXPECT_EQ(tree.read("DL/GAME.ZIP"), "game");
  EXPECT_EQ(tree.read("DL/TOOL.ARJ"), "tool");
  // The whole folder is empty, so the listing is gone along with the uploads once its entries are
  // done.
  EXPECT_EQ(entries("UP"), std::vector<std::string>{});
  EXPECT_EQ(tree.read("TICK/args"), "/aNEWFILES\n/fGAME.ZIP\n/dA\ngame\n/aNEWFILES\n/fTOOL.ARJ\n/dTools\n");
}

TEST_F(HostileBoardTest, ALongFolderNameIsFoundTheSameWayByTheCheckAndTheOpen) {
  // Replaces the fixture's control file. "incomingfiles" is longer than a DOS name allows: its
  // first eight letters, "incoming", and the next three, "fil", make INCOMING.FIL, and the final
  // "es" is dropped.
  tree.write("QUILD.CTL", "UPLOAD incomingfiles\r\nDOWNLOAD c:\\dl\r\n");
  tree.write("incomingfiles/FILES.BBS", "GAME.ZIP A game\r\n");
  const auto run = quild();
  // The listing in the folder with the long name is not found, since the name is cut before it is
  // looked up.
  EXPECT_EQ(run.out, test::kBanner + "No file listing found.  Nothing to do here.\r\nProgram terminating normaly.\r\n\r\n");
  // Now the folder with the cut name exists too. If the check and the open treated the name
  // differently, one would find the listing and the other fail with an error. Its removal shows
  // that the run took this listing.
  tree.write("INCOMING.FIL/FILES.BBS", "");
  EXPECT_EQ(quild().out.find(" in line 0 of module "), std::string::npos);
  EXPECT_FALSE(tree.exists("INCOMING.FIL/FILES.BBS"));
}

TEST_F(HostileBoardTest, BytesOfADescriptionCannotEndTheListingOrStartAnEntry) {
  // This file has the very name that the third entry smuggles in, so both a copy over it and an
  // announcement of it would be noticed.
  tree.write("DL/FILES.BBS", "the download area's own listing");
  // Each upload holds its own name as its bytes, so the comparison after the run also shows that
  // none was mixed up with another.
  for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP", "D.ZIP"}) tree.write(std::string("UP/") + name, name);
  tree.write("UP/FILES.BBS",
             "A.ZIP one\x1a" "two\r\n"         // an end mark inside a line
             "B.ZIP after it\r\n"
             "C.ZIP x\rFILES.BBS listing\r\n"  // a bare CR starts a line that names the listing
             "D.ZIP \x1b[31mred\x07\r\n");     // escape sequences
  const auto run = quild();
  // B, C and D come after the end mark in the first line, so their arrival shows that the mark did
  // not end the listing.
  for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP", "D.ZIP"}) {
    EXPECT_EQ(tree.read(std::string("DL/") + name), name) << name;
  }
  // The bare CR does begin an entry of its own, but the name in it is refused and the refusal is
  // shown.
  EXPECT_NE(run.out.find("FILES.BBS     Skipped: not a plain file name\r\n"), std::string::npos);
  EXPECT_EQ(tree.read("DL/FILES.BBS"), "the download area's own listing");
  const std::string args = tree.read("TICK/args");
  EXPECT_EQ(args.find("/fFILES.BBS"), std::string::npos);
  EXPECT_EQ(args.find_first_of("\x1a\x1b\x07"), std::string::npos) << args;
  // "/done" is /d followed by the word "one". The end mark between "one" and "two" has become a
  // word break, so "two" is an argument of its own.
  EXPECT_NE(args.find("/done\ntwo\n"), std::string::npos) << args;
  // The escape byte has become a blank as well. It stood first in the description, so /d is left
  // empty and the rest of the sequence follows as harmless text.
  EXPECT_NE(args.find("/d\n[31mred\n"), std::string::npos) << args;
  EXPECT_EQ(tree.read("TICK/batch").find_first_of("\x1a\x1b\x07"), std::string::npos);
}

}  // namespace
}  // namespace quild
