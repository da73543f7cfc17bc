/*
 * Runs quild and quild-hatch as real programs on a board in a temporary tree, lets one binkd node
 * send what they queued to another, and judges the result by what lands in the downlink's inbound.
 * Each test lays out the board, hatches, starts the downlink and only then polls, so an
 * expectation about arrival covers the flow file, the TIC and the spooled bytes together. The
 * first two tests write their own configuration with a separate TIC folder; the later ones share a
 * board type that hatches GAME.ZIP and checks for a single arrival. Without binkd installed each
 * test is skipped.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fileecho/Crc32.h"
#include "fileecho/HexDigits.h"
#include "support/BinkdPair.h"
#include "support/BoardUsers.h"
#include "support/HatchLog.h"
#include "support/ProgramRun.h"
#include "support/Summary.h"
#include "support/TempTree.h"

namespace quild {
namespace {

namespace fs = std::filesystem;
using test::BinkdPair;
using test::TempTree;

// A TIC's lines by keyword; a keyword that comes again adds to the value.
std::map<std::string, std::string> ticLines(const std::string& text) {
  // Two lines "Seenby 2:250/1" and "Seenby 2:250/2" end up as the one value "2:250/1|2:250/2",
  // which is the form the tests compare with.
  std::map<std::string, std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const auto end = text.find("\r\n", at);
    const std::string line = text.substr(at, end - at);
    // Steps past the line's CRLF, or to the end of the text when the last line has none; substr()
    // above cuts an overlong count, so such a line is still taken whole.
    at = end == std::string::npos ? text.size() : end + 2;
    // In a line without a blank, npos + 1 wraps to 0, so the whole line becomes both the keyword
    // and the value.
    const auto blank = line.find(' ');
    std::string& value = lines[line.substr(0, blank)];
    if (!value.empty()) value += '|';
    value += line.substr(blank + 1);
  }
  return lines;
}

// The files below `folder`, as paths below it.
std::vector<std::string> filesBelow(const fs::path& folder) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // Folders are left out, so a tree of empty folders gives an empty list. The order is the
    // iterator's and not fixed, which does no harm while callers expect one name at most.
    if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), folder).string());
  }
  return files;
}

std::string bytesOf(std::size_t size, int seed) {
  std::string bytes;
  // A repeatable pattern: seed 1 gives 1, 132, 7 and so on. As 131 is odd, 256 bytes in a row hold
  // every byte value once, zero, CR and LF among them, so a transfer that treats the file as text
  // would show.
  for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>((i * 131 + static_cast<std::size_t>(seed)) % 256);
  return bytes;
}

// The whole cycle, for real: quild on a board, its batch file run by the
// bundled quild-command, quild-hatch as the board's Hatch, then our binkd
// calls the downlink's and delivers.
TEST(HatchDeliveryTest, UploadsHatchedByQuildArriveAtTheDownlinkWithTheirTics) {
  if (!BinkdPair::available()) {
    GTEST_SKIP() << BinkdPair::kProgram << " is missing: install Debian's binkd (scripts/install-deps does as root)";
  }
  TempTree tree;
  BinkdPair binkd(tree.path("binkd"));
  // A large file, a single byte and no bytes at all: the empty one must still be hatched, sent and
  // announced with Size 0.
  const std::map<std::string, std::string> uploads{
      {"GAME.ZIP", bytesOf(300000, 1)}, {"TOOL.ARJ", bytesOf(1, 2)}, {"EMPTY.TXT", ""}};
  tree.write(
      "quild.ctl",
      "UPLOAD c:\\up\r\nDOWNLOAD c:\\dl\r\nHATCH-LOCATION c:\\tick\\hatch\r\nHATCH-CONFIG c:\\tick\\hatch.cfg\r\n"
      "ECHO-OFF @echo off\r\nECHO-AREA newfiles\r\nHATCH-LOG c:\\tick\\hatch.log\r\n");
  // The run of blanks in the first description and the missing third description are deliberate
  // input: the TICs are expected to say "A fine game" and "No description given".
  tree.write("up/files.bbs", "GAME.ZIP  A fine   game\r\nTOOL.ARJ Tools\r\nEMPTY.TXT\r\n");
  for (const auto& [name, bytes] : uploads) tree.write("up/" + name, bytes);
  tree.mkdir("dl");
  tree.mkdir("tics");
  // OUTBOUND is a path of the host, while FILES and TICS are drive paths below the tree. The area
  // is in capitals here and in small letters in quild.ctl, and the two must still match.
  tree.write("tick/hatch.cfg", "ADDRESS 2:250/1\nOUTBOUND " + binkd.ourOutbound().string() +
                                   "\nFILES C:\\DL\nTICS C:\\TICS\nAREA NEWFILES 2:250/2\n"
                                   "AREADESC NEWFILES New uploads\nPASSWORD 2:250/2 FILEPW\n");
  fs::permissions(tree.path("tick/hatch.cfg"), fs::perms(0600));
  // HATCH-LOCATION names c:\tick\hatch, so this link is what makes the batch file run the
  // quild-hatch just built.
  fs::create_symlink(QUILD_HATCH_BINARY, tree.path("tick/hatch"));

  const auto run = test::runProgram(QUILD_BINARY, {}, tree.root(), test::driveEnvironment(tree.root()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(test::withoutSummary(run.err), "");
  // The lines follow the order of files.bbs, not the sorted order of the uploads map.
  EXPECT_EQ(test::undated(tree.read("tick/HATCH.LOG")),
            "GAME.ZIP hatched into NEWFILES for 2:250/2\nTOOL.ARJ hatched into NEWFILES for 2:250/2\n"
            "EMPTY.TXT hatched into NEWFILES for 2:250/2\n");

  binkd.startDownlink();
  ASSERT_TRUE(binkd.poll()) << binkd.ourLog() << binkd.downlinkLog();

  std::map<std::string, std::map<std::string, std::string>> tics;  // by their File line
  for (const auto& entry : fs::directory_iterator(binkd.downlinkInbound())) {
    if (entry.path().extension() != ".TIC") continue;
    auto lines = ticLines(test::readFile(entry.path()));
    tics[lines["File"]] = lines;
  }
  // Stops the test on a wrong count, because the lookups below use operator[], which would quietly
  // make an empty entry for an upload without a TIC.
  ASSERT_EQ(tics.size(), uploads.size());
  for (const auto& [name, bytes] : uploads) {
    SCOPED_TRACE(name);
    EXPECT_EQ(test::readFile(binkd.downlinkInbound() / name), bytes) << "arrived byte for byte";
    EXPECT_EQ(tree.read("dl/" + name), bytes) << "and stays in the download folder";
    // A keyword the TIC lacks reads as an empty string here, so it fails its comparison instead of
    // throwing.
    auto& tic = tics[name];
    EXPECT_EQ(tic["Area"], "NEWFILES");
    EXPECT_EQ(tic["Areadesc"], "New uploads");
    EXPECT_EQ(tic["Origin"], "2:250/1");
    EXPECT_EQ(tic["From"], "2:250/1");
    EXPECT_EQ(tic["Size"], std::to_string(bytes.size()));
    EXPECT_EQ(tic["Crc"], fileecho::upperHex(fileecho::crc32(bytes), 8));
    EXPECT_EQ(tic["Seenby"], "2:250/1|2:250/2");
    EXPECT_EQ(tic["Pw"], "FILEPW");
  }
  EXPECT_EQ(tics["GAME.ZIP"]["Desc"], "A fine game");
  EXPECT_EQ(tics["EMPTY.TXT"]["Desc"], "No description given") << "as QUILD writes it";
  // Sent, the TICs are gone ("^"), and so are the flow file and the flags.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(tree.path("tics"))) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"quild-hatch.serial"});
  // filesBelow() passes over folders, so the spool's empty ones do not count yet; the flush below
  // is what must remove them.
  EXPECT_EQ(filesBelow(binkd.ourOutbound()), std::vector<std::string>{}) << "binkd deleted the spooled files too";
  EXPECT_FALSE(tree.exists("up/files.bbs"));
  // What is left is the spool's empty folders, which the next run takes away.
  const auto flush = test::runProgram(QUILD_HATCH_BINARY, {"--flush", "/cC:\\TICK\\HATCH.CFG"}, tree.root(),
                                      test::driveEnvironment(tree.root()));
  EXPECT_EQ(flush.exitCode, 0) << flush.err;
  // The spool folder itself has to outlast the flush, since is_empty() throws for a path that does
  // not exist.
  EXPECT_TRUE(fs::is_empty(binkd.ourOutbound() / "quild-spool"));
}

// A link busy while the file is hatched (its busy flag there, as binkd keeps
// it through a session) is owed the file: nothing goes to it until --flush
// queues it, and then the file and its TIC arrive.
TEST(HatchDeliveryTest, ALinkBusyDuringTheHatchReceivesTheFileAfterAFlush) {
  if (!BinkdPair::available()) {
    GTEST_SKIP() << BinkdPair::kProgram << " is missing: install Debian's binkd (scripts/install-deps does as root)";
  }
  TempTree tree;
  BinkdPair binkd(tree.path("binkd"));
  const std::string game = bytesOf(50000, 3);
  tree.write("dl/GAME.ZIP", game);
  tree.mkdir("tics");
  tree.write("tick/hatch.cfg", "ADDRESS 2:250/1\nOUTBOUND " + binkd.ourOutbound().string() +
                                   "\nFILES C:\\DL\nTICS C:\\TICS\nAREA NEWFILES 2:250/2\nPASSWORD 2:250/2 FILEPW\n");
  fs::permissions(tree.path("tick/hatch.cfg"), fs::perms(0600));
  const auto environment = test::driveEnvironment(tree.root());
  // The flag is named for the link's address in hexadecimal: net 250 is 00fa and node 2 is 0002.
  const auto busy = binkd.ourOutbound() / "00fa0002.bsy";
  // The tree writes by paths below its root, so the outbound's full path is made relative first.
  tree.write(fs::relative(busy, tree.root()).string(), "4242 binkd\n");
  // The description starts in the /d argument and runs on through the arguments after it.
  auto run =
      test::runProgram(QUILD_HATCH_BINARY, {"/cC:\\TICK\\HATCH.CFG", "/aNEWFILES", "/fGAME.ZIP", "/dA", "fine", "game"},
                       tree.root(), environment);
  // A busy link is no failure: the exit code stays 0 and only the output tells that the file was
  // deferred.
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(test::undated(run.out), "GAME.ZIP hatched into NEWFILES, deferred for 2:250/2 (busy)\n");
  // Taken away before the first poll, so that what holds the file back is the missing queue entry
  // and not the flag.
  fs::remove(busy);

  binkd.startDownlink();
  EXPECT_FALSE(binkd.poll()) << "nothing is queued yet";
  EXPECT_FALSE(fs::exists(binkd.downlinkInbound() / "GAME.ZIP"));

  // The flush is given neither area nor file; it has to learn what is owed, and to whom, from what
  // the first run left on disk. The downlink started above is still the one polled next.
  run = test::runProgram(QUILD_HATCH_BINARY, {"--flush", "/cC:\\TICK\\HATCH.CFG"}, tree.root(), environment);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(test::undated(run.out), "GAME.ZIP hatched into NEWFILES: now queued for 2:250/2\n");
  ASSERT_TRUE(binkd.poll()) << binkd.ourLog() << binkd.downlinkLog();
  EXPECT_EQ(test::readFile(binkd.downlinkInbound() / "GAME.ZIP"), game);
  std::vector<std::map<std::string, std::string>> tics;
  for (const auto& entry : fs::directory_iterator(binkd.downlinkInbound())) {
    if (entry.path().extension() == ".TIC") tics.push_back(ticLines(test::readFile(entry.path())));
  }
  // Must stop the test on failure, as tics[0] below would otherwise reach into an empty vector.
  ASSERT_EQ(tics.size(), 1u);
  EXPECT_EQ(tics[0]["File"], "GAME.ZIP");
  EXPECT_EQ(tics[0]["Crc"], fileecho::upperHex(fileecho::crc32(game), 8));
  EXPECT_EQ(tics[0]["Seenby"], "2:250/1|2:250/2");
  EXPECT_EQ(tics[0]["Pw"], "FILEPW") << "every TIC has its password";
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(tree.path("tics"))) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"quild-hatch.serial"}) << "the TIC sent, its record gone";
}

}  // namespace
}  // namespace quild

namespace quild {
namespace {

// The TICs in the downlink's inbound, each by its lines.
std::vector<std::map<std::string, std::string>> arrivedTics(const fs::path& inbound) {
  std::vector<std::map<std::string, std::string>> tics;
  for (const auto& entry : fs::directory_iterator(inbound)) {
    if (entry.path().extension() == ".TIC") tics.push_back(ticLines(test::readFile(entry.path())));
  }
  return tics;
}

// The files in the downlink's inbound but its TICs.
std::vector<std::string> arrivedFiles(const fs::path& inbound) {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(inbound)) {
    // The same extension test as in arrivedTics(), turned round, so each entry of the inbound
    // falls into exactly one of the two lists.
    if (entry.path().extension() != ".TIC") files.push_back(entry.path().filename());
  }
  // A directory is read in no fixed order; sorting makes the list comparable.
  std::sort(files.begin(), files.end());
  return files;
}

// A board that hatches into our binkd node's outbound for 2:250/2.
struct BinkdBoard {
  BinkdBoard() {
    // There is no TICS line here, unlike in the tests above, so the serial file stands in the
    // outbound, where the last test expects it. The body runs after both members are made, so the
    // outbound's path is known.
    tree.write("tick/hatch.cfg", "ADDRESS 2:250/1\nOUTBOUND " + binkd.ourOutbound().string() +
                                     "\nFILES C:\\DL\nAREA NEWFILES 2:250/2\nPASSWORD 2:250/2 FILEPW\n");
  }

  // Hatches whatever stands at dl/GAME.ZIP at the time of the call, so a test writes that file
  // first. The exit code is left to the caller to check.
  test::ProgramOutput hatch() const {
    return test::runProgram(QUILD_HATCH_BINARY, {"/cC:\\TICK\\HATCH.CFG", "/aNEWFILES", "/fGAME.ZIP", "/dA", "game"},
                            tree.root(), test::driveEnvironment(tree.root()));
  }

  // What arrived is `bytes`, once, with one TIC that announces them.
  void expectArrivedOnce(const std::string& bytes) const {
    // Comparing the whole list also rules out a second copy under another name.
    EXPECT_EQ(arrivedFiles(binkd.downlinkInbound()), std::vector<std::string>{"GAME.ZIP"});
    EXPECT_EQ(test::readFile(binkd.downlinkInbound() / "GAME.ZIP"), bytes);
    const auto tics = arrivedTics(binkd.downlinkInbound());
    // Leaves only this method, not the calling test, which is why callers use it as their last or
    // nearly last step.
    ASSERT_EQ(tics.size(), 1u);
    EXPECT_EQ(tics[0].at("File"), "GAME.ZIP");
    EXPECT_EQ(tics[0].at("Size"), std::to_string(bytes.size()));
    EXPECT_EQ(tics[0].at("Crc"), fileecho::upperHex(fileecho::crc32(bytes), 8));
    // at() throws for a missing keyword; asking count() first turns a TIC without a password into
    // a plain failed comparison.
    EXPECT_EQ(tics[0].count("Pw") ? tics[0].at("Pw") : "", "FILEPW") << "every TIC has its password";
  }

  // Declared before binkd, because members are made in this order and binkd's folder is taken from
  // the tree.
  TempTree tree;
  BinkdPair binkd{tree.path("binkd")};
};

// A newer version hatched before binkd sent the first: only the newer one
// goes, with its own TIC.
TEST(HatchDeliveryTest, AFileHatchedTwiceBeforeSendingArrivesOnceWithItsTic) {
  if (!BinkdPair::available()) {
    GTEST_SKIP() << BinkdPair::kProgram << " is missing: install Debian's binkd (scripts/install-deps does as root)";
  }
  BinkdBoard board;
  board.tree.write("dl/GAME.ZIP", bytesOf(40000, 4));
  auto run = board.hatch();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string newer = bytesOf(41000, 5);
  board.tree.write("dl/NEW", newer);
  // A rename puts a new file under the old name. Writing over the old one in place could also
  // change the bytes already spooled, where the spool holds a hard link to it.
  fs::rename(board.tree.path("dl/NEW"), board.tree.path("dl/GAME.ZIP"));
  run = board.hatch();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  board.binkd.startDownlink();
  ASSERT_TRUE(board.binkd.poll()) << board.binkd.ourLog() << board.binkd.downlinkLog();
  board.expectArrivedOnce(newer);
}

// The download replaced after the hatch by a link to a file that only
// binkd's user may read: what goes is what was hatched, never that file.
TEST(HatchDeliveryTest, ADownloadReplacedByALinkAfterTheHatchDoesNotChangeWhatArrives) {
  if (!BinkdPair::available()) {
    GTEST_SKIP() << BinkdPair::kProgram << " is missing: install Debian's binkd (scripts/install-deps does as root)";
  }
  // The modes differ only in the group's write bit, and that decides the way into the spool: 0644
  // is linked, 0664 is copied. Both must hold on to the hatched bytes.
  for (const fs::perms mode : {fs::perms(0644), fs::perms(0664)}) {
    SCOPED_TRACE(mode == fs::perms(0644) ? "linked into the spool" : "copied into the spool");
    // A new board for each mode, so that nothing from the first pass is counted as an arrival in
    // the second.
    BinkdBoard board;
    const std::string game = bytesOf(60000, 6);
    board.tree.write("dl/GAME.ZIP", game);
    fs::permissions(board.tree.path("dl/GAME.ZIP"), mode);
    const auto run = board.hatch();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    board.tree.write("SECRET", "binkd's own secret bytes");
    fs::permissions(board.tree.path("SECRET"), fs::perms(0600));
    fs::create_symlink(board.tree.path("SECRET"), board.tree.path("dl/NEW"));
    // The rename replaces the directory entry without following the link, so GAME.ZIP itself
    // becomes the link to SECRET. Had the flow file named the download, binkd would now send
    // SECRET's bytes.
    fs::rename(board.tree.path("dl/NEW"), board.tree.path("dl/GAME.ZIP"));
    board.binkd.startDownlink();
    ASSERT_TRUE(board.binkd.poll()) << board.binkd.ourLog() << board.binkd.downlinkLog();
    board.expectArrivedOnce(game);
    // Clearing up after the transfer must not reach through the link either.
    EXPECT_EQ(board.tree.read("SECRET"), "binkd's own secret bytes");
  }
}

// Hatched by the board's user under umask 022, sent by a binkd that runs as
// a user of its own in the board's group: the outbound's group reads and
// marks what quild-hatch made, and deletes what it sent.
TEST(HatchDeliveryTest, HatchesUnderUmask022AreSentByABinkdOfAnotherUserInTheBoardsGroup) {
  if (!BinkdPair::available()) {
    GTEST_SKIP() << BinkdPair::kProgram << " is missing: install Debian's binkd (scripts/install-deps does as root)";
  }
  std::string why;
  if (!test::BoardUsers::ready(why)) GTEST_SKIP() << why;
  BinkdBoard board;
  // Both the board's user and binkd's user have to pass through the root to reach their files
  // below it.
  fs::permissions(board.tree.root(), fs::perms(0755));
  board.binkd.runOursAs(test::BoardUsers::kBinkd, test::BoardUsers::kGroup);
  // The set-group-ID bit gives whatever is made in the outbound the folder's group instead of its
  // maker's primary one, so the two users can share it; everyone else is shut out.
  fs::permissions(board.binkd.ourOutbound(), fs::perms(02770));
  const std::string game = bytesOf(30000, 7);
  board.tree.write("dl/GAME.ZIP", game);
  board.tree.mkdir("bin");
  fs::copy_file(QUILD_HATCH_BINARY, board.tree.path("bin/quild-hatch"));
  // The entry may lie in static storage that another lookup overwrites, so no other user should be
  // looked up before the last use of it below.
  const passwd* user = ::getpwnam(test::BoardUsers::kBoard);
  ASSERT_NE(user, nullptr);
  // The folders change owner along with the files, as quild-hatch also has to create files in
  // them, such as the listing in dl.
  for (const char* part : {"dl", "dl/GAME.ZIP", "tick", "tick/hatch.cfg", "bin", "bin/quild-hatch"}) {
    ASSERT_EQ(::chown(board.tree.path(part).c_str(), user->pw_uid, user->pw_gid), 0) << part;
  }
  fs::permissions(board.tree.path("tick/hatch.cfg"), fs::perms(0600));
  // --init-groups adds the user's other groups to the primary one given by --regid. The shell
  // takes the first argument after its script as $0, here quild-hatch, and the rest as $@; exec
  // then puts the program in the shell's place, so the exit code is its own.
  const auto run = test::runProgram(
      "/usr/bin/setpriv",
      {"--reuid=" + std::string(test::BoardUsers::kBoard), "--regid=" + std::to_string(user->pw_gid), "--init-groups",
       "/bin/sh", "-c", "umask 022 && exec \"$0\" \"$@\"", board.tree.path("bin/quild-hatch").string(),
       "/cC:\\TICK\\HATCH.CFG", "/aNEWFILES", "/fGAME.ZIP", "/dA", "game"},
      board.tree.root(), test::driveEnvironment(board.tree.root()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(test::undated(run.out), "GAME.ZIP hatched into NEWFILES for 2:250/2\n");
  board.binkd.startDownlink();
  ASSERT_TRUE(board.binkd.poll()) << board.binkd.ourLog() << board.binkd.downlinkLog();
  EXPECT_EQ(board.binkd.ourLog().find("Permission denied"), std::string::npos) << board.binkd.ourLog();
  board.expectArrivedOnce(game);
  EXPECT_EQ(filesBelow(board.binkd.ourOutbound()), std::vector<std::string>{"quild-hatch.serial"})
      << "binkd took away the flow file, the TIC and the spooled file";
  // Deleting a spooled file removes one name only, so the download keeps its bytes even where the
  // two were hard links to the same file.
  EXPECT_EQ(board.tree.read("dl/GAME.ZIP"), game) << "and left the download alone";
}

}  // namespace
}  // namespace quild
