/*
 * Runs the built quild-tick as a child process on real folders and judges it by its exit code, its
 * output and the files it leaves behind. A test sets up the inbound from a TicText, runs the
 * program, then compares output stripped of its dates and folder contents read back into maps. The
 * configuration file and the folder tree are the state shared by the steps of a test, so a second
 * run sees what the first one recorded in the outbound. Exit code 0 covers filed, duplicate and
 * waiting files, 1 a bad TIC or configuration, and 2 wrong usage.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "fileecho/Crc32.h"
#include "support/ProgramRun.h"
#include "support/TempTree.h"

namespace quild {
namespace {

namespace fs = std::filesystem;
using test::TempTree;

// 48 bytes: 4, then 40 of filler, then 4. The lengths are given because the last piece begins with
// a NUL, at which a plain C string would end. The CR, LF and 0x1A show up any handling of the file
// as text.
const std::string kGame = std::string("PK\x03\x04", 4) + std::string(40, '\x7f') + std::string("\0\r\n\x1a", 4);

std::string crcOf(const std::string& bytes) {
  // Eight hex digits and the closing NUL. Leading zeros are kept, so the text can be compared with
  // a Crc line as it stands.
  char text[9];
  std::snprintf(text, sizeof text, "%08X", fileecho::crc32(bytes));
  return text;
}

// A TIC as an uplink that runs another hatcher writes it.
struct TicText {
  std::string area = "NEWFILES";
  std::string from = "2:250/2";
  std::string file = "GAME.ZIP";
  std::string bytes = kGame;  // what Size and Crc are of
  std::string password = "SECRET";
  std::string crc;   // the Crc line's value; empty: the bytes' own
  std::string more;  // lines after the others

  // Size and Crc follow from bytes, so a test gets a mismatch by writing other bytes to the
  // inbound or by setting crc. Seenby already names 2:250/3, the only other link of NEWFILES in
  // the usual configuration, so nothing is forwarded unless a test adds a link. Origin stays
  // 2:250/2 even when from is changed.
  std::string text() const {
    return "Area " + area + "\r\nOrigin 2:250/2\r\nFrom " + from + "\r\nFile " + file + "\r\nSize " +
           std::to_string(bytes.size()) + "\r\nDesc A fine\tgame\r\nCrc " + (crc.empty() ? crcOf(bytes) : crc) +
           "\r\nCreated by Hatcher 1.0\r\nPath 2:250/2 1766526600 Tue Dec 23 21:50:00 2025 UTC\r\n"
           "Seenby 2:250/1\r\nSeenby 2:250/3\r\nPw " +
           password + "\r\n" + more;
  }
};

// The usual TIC with one of its values changed.
TicText ticWith(std::string TicText::*field, std::string value) {
  // The pointer to member picks the field, so a test table can name the one value it spoils. It
  // fits only the string members, and the rest keep values that pass the checks.
  TicText tic;
  tic.*field = std::move(value);
  return tic;
}

// The built quild-tick on a node in a temporary folder: the inbound inb, the
// bad folder bad, the outbound outb, NEWFILES filed in area/new, GAMES only
// passed on.
class TickProgramTest : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture for each test, so no record of filed files or left-over TIC
  // passes from one test to the next.
  void SetUp() override {
    for (const char* folder : {"inb", "unsecure", "bad", "outb", "area/new"}) tree.mkdir(folder);
    configure("");
  }

  // Writes the whole file anew, so a second call drops the extra statements of the first. A test
  // that edits the file by hand must call this before its edit, not after.
  void configure(const std::string& more) const {
    tree.write("tick/hatch.cfg",
               "ADDRESS 2:250/1\nOUTBOUND " + tree.path("outb").string() + "\nINBOUND " + tree.path("inb").string() +
                   "\nINBOUND-NONSECURE " + tree.path("unsecure").string() + "\nBAD " + tree.path("bad").string() +
                   "\nAREA NEWFILES 2:250/2 2:250/3\nAREA-FOLDER NEWFILES " + tree.path("area/new").string() +
                   "\nPASSWORD 2:250/2 SECRET\nPASSWORD 2:250/3 SESAME\n" + more);
    // The file holds the links' passwords, so only its owner gets access. Tests that write the
    // file again set this mode again.
    fs::permissions(tree.path("tick/hatch.cfg"), fs::perms(0600));
  }

  // The configuration path goes in front of the given arguments, so a run that must not have one
  // calls runProgram itself. The call returns when the program has ended; a test that must act
  // while it runs uses RunningProgram.
  test::ProgramOutput tick(std::vector<std::string> arguments = {}) const {
    arguments.insert(arguments.begin(), "--config=" + tree.path("tick/hatch.cfg").string());
    return test::runProgram(QUILD_TICK_BINARY, arguments, tree.root(), test::driveEnvironment(tree.root()));
  }

  // Every file below `folder` with its bytes; a link as "-> " and its target.
  std::map<std::string, std::string> contents(std::string_view folder) const {
    // Folders and FIFOs are left out, so an empty map means no files or links, not an empty
    // folder. Keys are relative to the folder, with subfolders in them, and the map's order makes
    // the comparison independent of the order on disk.
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(tree.path(folder))) {
      const std::string name = fs::relative(entry.path(), tree.path(folder)).string();
      // Asked before is_regular_file, which follows a link and would report the target's bytes as
      // if the link were a file.
      if (entry.is_symlink()) {
        found[name] = "-> " + fs::read_symlink(entry.path()).string();
      } else if (entry.is_regular_file()) {
        found[name] = test::readFile(entry.path());
      }
    }
    return found;
  }

  // The file is written before its TIC, both under the names the TIC gives or the caller chooses.
  // A file name with a folder in it would be written outside the inbound, so such a case writes
  // its TIC by hand.
  void arrive(const TicText& tic, const std::string& ticName = "AB000001.TIC", const std::string& inbound = "inb") {
    tree.write(inbound + "/" + tic.file, tic.bytes);
    tree.write(inbound + "/" + ticName, tic.text());
  }

  TempTree tree;
};

// The log lines without their dates, which are the clock's.
std::string undated(const std::string& out) {
  std::string lines;
  for (std::size_t at = 0; at < out.size();) {
    // A last line without a newline gives npos here; substr then cuts at the end of the text, and
    // the step below ends the loop.
    const auto end = out.find('\n', at);
    const std::string line = out.substr(at, end - at);
    // The date and time take 19 characters and " UTC " the next 5, so the message starts at 24.
    // The size is tested first because substr throws when it starts past the end. A line of
    // another shape is kept and marked, so that it fails the comparison instead of passing
    // unnoticed.
    lines += (line.size() > 24 && line.substr(19, 5) == " UTC " ? line.substr(24) : "(undated) " + line) + "\n";
    at = end == std::string::npos ? out.size() : end + 1;
  }
  return lines;
}

TEST_F(TickProgramTest, AFileIsFiledWithItsListingLineAndLeavesTheInbound) {
  // The listing has a line already, which shows that a new one is added after it. Names are padded
  // to 14 columns: GAME.ZIP gets 6 spaces, OTHER.ZIP gets 5.
  tree.write("area/new/FILES.BBS", "OTHER.ZIP     Another file\r\n");
  arrive({});
  const auto run = tick();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(undated(run.out), "NEWFILES GAME.ZIP from 2:250/2: filed in " + tree.path("area/new").string() + "\n");
  // undated drops the date, so this looks at it once: the output must begin with "20", while the
  // next two digits are the clock's and are compared with themselves.
  EXPECT_EQ(run.out.substr(0, 4), "20" + run.out.substr(2, 2));
  EXPECT_EQ(contents("area/new"),
            (std::map<std::string, std::string>{
                {"FILES.BBS", "OTHER.ZIP     Another file\r\nGAME.ZIP      A fine game\r\n"}, {"GAME.ZIP", kGame}}));
  EXPECT_TRUE(contents("inb").empty());
  EXPECT_TRUE(contents("bad").empty());
  // This record in the outbound holds area, name and Crc. The runs below depend on it staying
  // there.
  EXPECT_EQ(tree.read("outb/quild-tick.filed"), "NEWFILES GAME.ZIP " + crcOf(kGame) + "\n");

  // The same file again is a duplicate: removed, not bad.
  arrive({}, "AB000002.TIC");
  const auto again = tick();
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(undated(again.out), "NEWFILES GAME.ZIP from 2:250/2: duplicate\n");
  EXPECT_TRUE(contents("inb").empty());
  EXPECT_EQ(tree.read("area/new/GAME.ZIP"), kGame);

  // A newer version of it is filed in the older one's place, its line too.
  TicText newer;
  // Other bytes give another Crc, so the same name in the same area is no longer a duplicate. The
  // second Desc line is joined to the first with a space in the listing.
  newer.bytes = kGame + "v2";
  newer.more = "Desc version 2\r\n";
  arrive(newer, "AB000003.TIC");
  const auto replaced = tick();
  EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
  EXPECT_EQ(tree.read("area/new/GAME.ZIP"), newer.bytes);
  EXPECT_EQ(tree.read("area/new/FILES.BBS"), "OTHER.ZIP     Another file\r\nGAME.ZIP      A fine game version 2\r\n");
}

TEST_F(TickProgramTest, RealWorldShapesOfTics) {
  const std::string crc = crcOf(kGame);
  const std::string size = std::to_string(kGame.size());
  // The TICs are written out in full because TicText always writes the same lines in the same
  // order. From the second case on they have no Size line, and two of those are still filed.
  const struct {
    const char* what;
    std::string text;
    // Null stands for the long Ldesc case, whose expected line is built in the loop. There only
    // the first Ldesc reaches the listing. In the control byte case BEL and ESC each become one
    // space, so "A", BEL, "bell" is listed as "A bell".
    const char* listed;  // the listing's line, or the bad reason
    bool filed;
    // The first case names game.zip while the inbound has GAME.ZIP: the file is found whatever its
    // case, and is filed under the TIC's spelling.
    const char* stored = "GAME.ZIP";  // its name in the area's folder
  } cases[] = {
      {"LF only, lower-case keywords",
       "area newfiles\norigin 2:250/2\nfrom 2:250/2\nfile game.zip\nsize " + size + "\ndesc Lower case\ncrc " + crc +
           "\ncreated x\npath 2:250/2\nseenby 2:250/1\npw secret\n",
       "game.zip      Lower case\r\n", true, "game.zip"},
      {"no Desc, a long Ldesc first",
       "Area NEWFILES\r\nOrigin 2:250/2\r\nFrom 2:250/2 SECRET\r\nFile GAME.ZIP\r\nLdesc " + std::string(600, 'L') +
           "\r\nLdesc second\r\nCrc " + crc + "\r\nCreated x\r\nPath 2:250/2\r\nSeenby 2:250/1\r\nPw SECRET\r\n",
       nullptr, true},
      {"control bytes in Desc",
       "Area NEWFILES\r\nOrigin 2:250/2\r\nFrom 2:250/2\r\nFile GAME.ZIP\r\nDesc A\x07"
       "bell\x1b[2Jand\r\nCrc " +
           crc + "\r\nCreated x\r\nPath 2:250/2\r\nSeenby 2:250/1\r\nPw SECRET\r\n",
       "GAME.ZIP      A bell [2Jand\r\n", true},
      {"no Created line",
       "Area NEWFILES\r\nOrigin 2:250/2\r\nFrom 2:250/2\r\nFile GAME.ZIP\r\nCrc " + crc +
           "\r\nPath 2:250/2\r\nSeenby 2:250/1\r\nPw SECRET\r\n",
       "no Created line", false},
      {"no Path line",
       "Area NEWFILES\r\nOrigin 2:250/2\r\nFrom 2:250/2\r\nFile GAME.ZIP\r\nCrc " + crc +
           "\r\nCreated x\r\nSeenby 2:250/1\r\nPw SECRET\r\n",
       "no Path line", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one fixture. The outbound must be emptied too, since its record of filed
    // files would make the third case's GAME.ZIP a duplicate of the second's, and an old listing
    // would still hold the earlier lines.
    fs::remove_all(tree.path("area/new"));
    fs::remove_all(tree.path("bad"));
    fs::remove_all(tree.path("outb"));
    for (const char* folder : {"bad", "outb", "area/new"}) tree.mkdir(folder);
    tree.write("inb/GAME.ZIP", kGame);
    tree.write("inb/AB000001.TIC", c.text);
    const auto run = tick();
    EXPECT_EQ(run.exitCode, c.filed ? 0 : 1) << run.err;
    if (c.filed) {
      EXPECT_EQ(tree.read(std::string("area/new/") + c.stored), kGame);
      const std::string listed = c.listed ? c.listed : "GAME.ZIP      " + std::string(600, 'L').substr(0, 600) + "\r\n";
      EXPECT_EQ(tree.read("area/new/FILES.BBS"), listed);
    } else {
      EXPECT_EQ(tree.read("bad/AB000001.TIC.why"), std::string(c.listed) + "\n");
      EXPECT_EQ(tree.read("bad/GAME.ZIP"), kGame);
    }
    EXPECT_TRUE(contents("inb").empty()) << run.out;
  }
}

// Each bad TIC goes to the bad folder with its file and the reason, and
// nothing reaches the area.
TEST_F(TickProgramTest, BadTicsGoToTheBadFolderWithTheirReason) {
  // Each case spoils one thing and leaves the rest in order, so the reason can only come from that
  // check. The last one spoils nothing but the inbound it arrives in. The loop's Path line comes
  // after Pw and is still seen, so the check does not rest on the order of lines.
  const struct {
    const char* what;
    TicText tic;
    const char* inbound;
    std::string reason;
  } cases[] = {
      {"wrong password", ticWith(&TicText::password, "GUESS"), "inb", "the Pw line is not the password of 2:250/2"},
      {"wrong Crc", ticWith(&TicText::crc, "0BADC0DE"), "inb",
       "\"GAME.ZIP\" has the Crc " + crcOf(kGame) + ", not the 0BADC0DE of the Crc line"},
      {"unknown area", ticWith(&TicText::area, "WAREZ"), "inb", "the area \"WAREZ\" is not configured"},
      {"sender not a link", ticWith(&TicText::from, "2:250/9"), "inb", "2:250/9 is no link of the area NEWFILES"},
      {"a name with a folder", ticWith(&TicText::file, "../../x.zip"), "inb",
       "File \"../../x.zip\" is not a plain 8.3 name"},
      {"a loop", ticWith(&TicText::more, "Path 2:250/1 1766526601\r\n"), "inb",
       "Path names this system, 2:250/1: a loop"},
      {"a link with a password in the non-secure inbound",
       {},
       "unsecure",
       "from 2:250/2 in the non-secure inbound, but that link has a password"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the next AB000001.TIC would find its name taken and get a suffix.
    fs::remove_all(tree.path("bad"));
    tree.mkdir("bad");
    // "../../x.zip" would be written outside the inbound, so that case has a TIC alone, and only
    // the TIC and its reason are expected in the bad folder.
    const bool plainName = c.tic.file.find('/') == std::string::npos;
    if (plainName) tree.write(std::string(c.inbound) + "/" + c.tic.file, c.tic.bytes);
    tree.write(std::string(c.inbound) + "/AB000001.TIC", c.tic.text());
    const auto run = tick();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(undated(run.out), c.tic.area + " " + c.tic.file + " from " + c.tic.from + ": bad: " + c.reason + "\n");
    // The TIC must arrive byte for byte as it was sent, with the reason in a file beside it.
    std::map<std::string, std::string> expected{{"AB000001.TIC", c.tic.text()}, {"AB000001.TIC.why", c.reason + "\n"}};
    if (plainName) expected[c.tic.file] = c.tic.bytes;
    EXPECT_EQ(contents("bad"), expected);
    EXPECT_TRUE(contents(c.inbound).empty());
    // Not even a listing may have been made.
    EXPECT_TRUE(contents("area/new").empty());
  }
}

TEST_F(TickProgramTest, ABadNameAlreadyTakenInTheBadFolderGetsASuffix) {
  // Both names are taken, and the older files must survive. The reason file takes its name from
  // the TIC's new one, giving AB000001.TIC.1.why, so it stays with the right TIC.
  tree.write("bad/AB000001.TIC", "older");
  tree.write("bad/GAME.ZIP", "older file");
  arrive(ticWith(&TicText::password, "GUESS"));
  EXPECT_EQ(tick().exitCode, 1);
  const std::string reason = "the Pw line is not the password of 2:250/2\n";
  EXPECT_EQ(contents("bad"),
            (std::map<std::string, std::string>{{"AB000001.TIC", "older"},
                                                {"AB000001.TIC.1", ticWith(&TicText::password, "GUESS").text()},
                                                {"AB000001.TIC.1.why", reason},
                                                {"GAME.ZIP", "older file"},
                                                {"GAME.ZIP.1", kGame}}));
}

TEST_F(TickProgramTest, ATicWaitsForItsFileAndIsBadWhenItNeverComes) {
  TicText tic;
  tree.write("inb/AB000001.TIC", tic.text());
  // 10 of the 48 bytes. A file shorter than Size counts as not yet complete, so its TIC waits and
  // the run still ends with 0.
  tree.write("inb/GAME.ZIP", kGame.substr(0, 10));  // still coming
  auto run = tick();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(undated(run.out), "NEWFILES GAME.ZIP from 2:250/2: waiting for the file\n");
  fs::remove(tree.path("inb/GAME.ZIP"));
  run = tick();
  EXPECT_EQ(undated(run.out), "NEWFILES GAME.ZIP from 2:250/2: waiting for the file\n");
  // Only the TIC is left: waiting neither moves it nor writes a reason.
  EXPECT_EQ(contents("inb").size(), 1u);
  // Made two days ago, as binkd sets it, but it came in just now.
  fs::last_write_time(tree.path("inb/AB000001.TIC"),
                      fs::last_write_time(tree.path("inb/AB000001.TIC")) - std::chrono::hours(48));
  run = tick();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(undated(run.out), "NEWFILES GAME.ZIP from 2:250/2: waiting for the file\n");
  // Waited long enough: no wait at all.
  configure("MISSING-FILE-HOURS 0\n");
  // With a limit of 0 hours the same TIC that has waited through three runs is now bad, though its
  // file is still missing.
  run = tick();
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(undated(run.out), "NEWFILES GAME.ZIP from 2:250/2: bad: the file has not arrived in 0 hours\n");
  EXPECT_EQ(tree.read("bad/AB000001.TIC.why"), "the file has not arrived in 0 hours\n");
  EXPECT_TRUE(contents("inb").empty());
}

TEST_F(TickProgramTest, ARenamedArrivalIsFoundBySizeAndCrc) {
  // This and the next file are shorter than the TIC's 48 bytes. They must not make the TIC wait,
  // as a short file alone would, because a file that fits lies beside them.
  tree.write("inb/GAME.ZIP", "an older GAME.ZIP that a link sent before");
  tree.write("inb/GAME.ZIP.1", "not this one either");
  TicText tic;
  tree.write("inb/GAME.ZIP.2", tic.bytes);
  tree.write("inb/AB000001.TIC", tic.text());
  const auto run = tick();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(tree.read("area/new/GAME.ZIP"), kGame);
  // Only the file that fitted was taken, and it lost its ".2" when filed. The others stay for TICs
  // of their own.
  EXPECT_EQ(contents("inb"),
            (std::map<std::string, std::string>{{"GAME.ZIP", "an older GAME.ZIP that a link sent before"},
                                                {"GAME.ZIP.1", "not this one either"}}));
}

TEST_F(TickProgramTest, TicsAreTakenInTheOrderTheyCameSoTheAreaKeepsTheLastFile) {
  // binkd kept the second GAME.ZIP as GAME.ZIP.1, and its TIC has the
  // smaller name.
  const TicText first = ticWith(&TicText::bytes, "the GAME.ZIP that came first");
  // The contents differ, so the second file has its own Crc and replaces the first instead of
  // being a duplicate. Taken by name, AB000001.TIC would go first and the area would end up with
  // the older file.
  const TicText second = ticWith(&TicText::bytes, "the GAME.ZIP that came second");
  tree.write("inb/GAME.ZIP", first.bytes);
  tree.write("inb/AB000009.TIC", first.text());
  // Both arrivals could otherwise carry the same time, and nothing would then tell which came
  // first.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // past the file system's clock tick
  tree.write("inb/GAME.ZIP.1", second.bytes);
  tree.write("inb/AB000001.TIC", second.text());
  const auto run = tick();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string filed = "NEWFILES GAME.ZIP from 2:250/2: filed in " + tree.path("area/new").string();
  EXPECT_EQ(undated(run.out), filed + "\n" + filed + "\n");
  EXPECT_EQ(tree.read("area/new/GAME.ZIP"), second.bytes);
  EXPECT_TRUE(contents("inb").empty());
}

TEST_F(TickProgramTest, AFileOfTheWrongSizeOrCrcIsBad) {
  TicText tic;
  tree.write("inb/AB000001.TIC", tic.text());
  // 52 bytes where Size says 48. A file that is too long cannot become right by waiting, so it is
  // bad at once.
  tree.write("inb/GAME.ZIP", kGame + "more");
  auto run = tick();
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(tree.read("bad/AB000001.TIC.why"), "\"GAME.ZIP\" has " + std::to_string(kGame.size() + 4) +
                                                   " bytes, not the " + std::to_string(kGame.size()) +
                                                   " of the Size line\n");
  EXPECT_EQ(tree.read("bad/GAME.ZIP"), kGame + "more");
  std::string changed = kGame;
  // One filler byte changes and the length stays 48, so the Size check passes and only the Crc can
  // tell. The TIC gets a new name because AB000001.TIC is already in the bad folder.
  changed[10] = 'x';
  tree.write("inb/AB000002.TIC", tic.text());
  tree.write("inb/GAME.ZIP", changed);
  run = tick();
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(tree.read("bad/AB000002.TIC.why"),
            "\"GAME.ZIP\" has the Crc " + crcOf(changed) + ", not the " + crcOf(kGame) + " of the Crc line\n");
}

// What a link plants in the inbound is never followed, opened or moved.
TEST_F(TickProgramTest, LinksPlantedInTheInboundAreNeverFollowed) {
  // The TIC below is made for exactly these bytes. If the link were followed, Size and Crc would
  // match and the file would be filed, so the refusal can only come from what kind of file it is.
  tree.write("secret", "only for the node");
  TicText tic;
  tic.bytes = "only for the node";
  fs::create_symlink(tree.path("secret"), tree.path("inb/GAME.ZIP"));
  tree.write("inb/AB000001.TIC", tic.text());
  fs::create_symlink(tree.path("inb/AB000001.TIC"), tree.path("inb/AB000002.TIC"));
  // Opening a FIFO to read blocks until something writes to it, so a run that opened this one
  // would hang.
  ASSERT_EQ(::mkfifo(tree.path("inb/AB000003.TIC").c_str(), 0600), 0);
  const auto run = tick();
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(undated(run.out),
            "NEWFILES GAME.ZIP from 2:250/2: bad: \"GAME.ZIP\" in the inbound is no ordinary file\n"
            "? AB000002.TIC from ?: bad: \"AB000002.TIC\" is no ordinary file, and stays in the inbound untouched\n"
            "? AB000003.TIC from ?: bad: \"AB000003.TIC\" is no ordinary file, and stays in the inbound untouched\n");
  EXPECT_TRUE(contents("area/new").empty());
  // The TIC is an ordinary file and is moved; the link it names is not, so no GAME.ZIP is here.
  EXPECT_EQ(contents("bad"), (std::map<std::string, std::string>{
                                 {"AB000001.TIC", tic.text()},
                                 {"AB000001.TIC.why", "\"GAME.ZIP\" in the inbound is no ordinary file\n"}}));
  EXPECT_EQ(tree.read("secret"), "only for the node");
  // is_symlink looks at the link itself, so this shows that it was neither removed nor replaced by
  // a copy.
  EXPECT_TRUE(fs::is_symlink(tree.path("inb/GAME.ZIP")));
}

TEST_F(TickProgramTest, ReplacesIsHonouredOnlyWhereConfiguredAndOnlyInTheAreasFolder) {
  tree.write("area/new/GAME1.ZIP", "one");
  tree.write("area/new/GAME2.ZIP", "two");
  tree.write("area/new/OTHER.ZIP", "other");
  tree.write("area/GAME3.ZIP", "outside");
  TicText tic;
  tic.more = "Replaces GAME?.ZIP\r\n";
  arrive(tic);
  EXPECT_EQ(tick().exitCode, 0);
  EXPECT_TRUE(tree.exists("area/new/GAME1.ZIP")) << "the area does not honour Replaces";

  configure("HONOUR-REPLACES NEWFILES\n");
  // Each further round adds a byte, since a repeat with the same Crc would be dropped as a
  // duplicate before Replaces could matter.
  tic.bytes += "2";
  arrive(tic);
  const auto run = tick();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // GAME?.ZIP takes GAME1.ZIP and GAME2.ZIP, and each is named in the log. OTHER.ZIP does not
  // match.
  EXPECT_EQ(undated(run.out), "NEWFILES GAME.ZIP from 2:250/2: filed in " + tree.path("area/new").string() +
                                  ", replacing GAME1.ZIP, replacing GAME2.ZIP\n");
  EXPECT_FALSE(tree.exists("area/new/GAME1.ZIP"));
  EXPECT_TRUE(tree.exists("area/new/OTHER.ZIP"));

  tic.bytes += "3";
  // The pattern points one folder up, with a DOS separator. The file is still filed, but the line
  // removes nothing outside the area's folder.
  tic.more = "Replaces ..\\GAME3.ZIP\r\n";
  arrive(tic);
  EXPECT_EQ(tick().exitCode, 0);
  EXPECT_EQ(tree.read("area/GAME3.ZIP"), "outside");
}

TEST_F(TickProgramTest, ADryRunSaysWhatItWouldDoAndChangesNothing) {
  arrive({});
  // One good and one bad TIC, so both messages are seen. The bad one still makes the exit code 1.
  TicText bad = ticWith(&TicText::file, "BAD.ZIP");
  bad.password = "GUESS";
  arrive(bad, "AB000002.TIC");
  // The whole tree is compared, outbound and configuration included, so a lock, record or listing
  // left by the dry run would show as well.
  const auto before = contents("");
  const auto run = tick({"--dry-run"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(undated(run.out), "NEWFILES GAME.ZIP from 2:250/2: would be filed in " + tree.path("area/new").string() +
                                  " (a dry run: nothing changed)\n"
                                  "NEWFILES BAD.ZIP from 2:250/2: bad: the Pw line is not the password of 2:250/2 "
                                  "(a dry run: left where it is)\n");
  EXPECT_EQ(contents(""), before);
}

TEST_F(TickProgramTest, AFileSystemOfItsOwnGetsASyncedCopy) {
  if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no tmpfs at /dev/shm";
  // A rename cannot cross from one file system to another, so filing here takes a copy. The
  // process number keeps test processes that run at once apart. The folder is outside the tree and
  // has to be removed by hand.
  const fs::path area = fs::path("/dev/shm") / ("quild-tick-" + std::to_string(::getpid()));
  fs::create_directory(area);
  configure("");
  std::string config = tree.read("tick/hatch.cfg");
  config.replace(config.find(tree.path("area/new").string()), tree.path("area/new").string().size(), area.string());
  tree.write("tick/hatch.cfg", config);
  fs::permissions(tree.path("tick/hatch.cfg"), fs::perms(0600));
  arrive({});
  const auto run = tick();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(test::readFile(area / "GAME.ZIP"), kGame);
  // The names are collected before the folder goes and compared afterwards, so a failed comparison
  // leaves nothing in /dev/shm. They are sorted because a directory is read in no fixed order.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(area)) names.push_back(entry.path().filename().string());
  fs::remove_all(area);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"FILES.BBS", "GAME.ZIP"})) << "no copy under another name is left";
  EXPECT_TRUE(contents("inb").empty());
}

TEST_F(TickProgramTest, ASecondRunWaitsForTheFirst) {
  arrive({});
  // O_CLOEXEC matters: an flock belongs to the open file, so a child that inherited this
  // descriptor would keep the lock held after the close below and wait for itself.
  const int held = ::open(tree.path("outb/quild-tick.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  test::RunningProgram run(QUILD_TICK_BINARY, {"--config=" + tree.path("tick/hatch.cfg").string()}, tree.root(),
                           test::driveEnvironment(tree.root()));
  // Time for the program to start and reach the lock. Closing the descriptor then releases it, and
  // the run goes on to file what it found.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_TRUE(tree.exists("inb/GAME.ZIP")) << "nothing is tossed while the other run holds the lock";
  ::close(held);
  const auto done = run.finish(30);
  EXPECT_EQ(done.exitCode, 0);
  EXPECT_EQ(done.err, "quild-tick: waiting for the other quild-tick that holds " +
                          tree.path("outb/quild-tick.lock").string() + "\n");
  EXPECT_EQ(tree.read("area/new/GAME.ZIP"), kGame);
}

TEST_F(TickProgramTest, CheckNamesWhatToMend) {
  auto run = tick({"--check"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string name = tree.path("tick/hatch.cfg").string();
  configure("AREA GAMES 2:250/3\nAREA-FOLDER GAMES " + tree.path("missing").string() + "\n");
  std::string config = tree.read("tick/hatch.cfg");
  // The trailing "/." makes the two paths differ as text though they are one folder, so comparing
  // the strings would not find the clash. The statement is the fourth line of the file, hence the
  // ":4:" expected below.
  config.replace(config.find("INBOUND-NONSECURE " + tree.path("unsecure").string()),
                 std::string("INBOUND-NONSECURE " + tree.path("unsecure").string()).size(),
                 "INBOUND-NONSECURE " + tree.path("inb").string() + "/.");
  tree.write("tick/hatch.cfg", config);
  fs::permissions(tree.path("tick/hatch.cfg"), fs::perms(0600));
  run = tick({"--check"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "quild-tick: " + name + ":4: INBOUND-NONSECURE " + tree.path("inb").string() +
                         "/.: the same folder as INBOUND " + tree.path("inb").string() + "\n" + "quild-tick: " + name +
                         ": AREA-FOLDER GAMES " + tree.path("missing").string() +
                         ": cannot be found (file not found)\n");
  // Two statements are missing here. The check names both, while the ordinary run further down
  // stops at the first.
  tree.write("tick/hatch.cfg", "ADDRESS 2:250/1\nOUTBOUND " + tree.path("outb").string() + "\n");
  fs::permissions(tree.path("tick/hatch.cfg"), fs::perms(0600));
  run = tick({"--check"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "quild-tick: " + name +
                         ": no INBOUND statement (the mailer's inbound, where TIC files arrive)\n"
                         "quild-tick: " +
                         name + ": no BAD statement (the folder for TIC files that fail a check)\n");
  run = tick();
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "quild-tick: " + name + ": no INBOUND statement (the mailer's inbound, where TIC files arrive)\n");
}

TEST_F(TickProgramTest, HelpVersionAndUsage) {
  // Called without the tick helper, so that these options work with no configuration named.
  auto run = test::runProgram(QUILD_TICK_BINARY, {"--help"}, tree.root(), test::driveEnvironment(tree.root()));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "Usage: quild-tick [--config=FILE] [--dry-run]");
  run = test::runProgram(QUILD_TICK_BINARY, {"--version"}, tree.root(), test::driveEnvironment(tree.root()));
  // The number is written out, so this line has to change along with the program's version.
  EXPECT_EQ(run.out, "quild-tick 1.01\n");
  run = test::runProgram(QUILD_TICK_BINARY, {"--check", "--dry-run"}, tree.root(), test::driveEnvironment(tree.root()));
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "quild-tick: --check and --dry-run do not go together");
}

// A file goes on to every link of the area but the sender and those its
// Seenby lines name, each with its own TIC, queued as quild-hatch queues.
TEST_F(TickProgramTest, AFileIsForwardedToTheLinksThatHaveItNotAndAPassedOnAreaKeepsNothing) {
  // GAMES has no AREA-FOLDER, which makes it an area that is only passed on. The hold flavour is
  // what puts 2:250/4's queue in a .hlo file.
  configure("AREA GAMES 2:250/2 2:250/3 2:250/4\nPASSWORD 2:250/4 OPEN-SESAME\nFLAVOUR 2:250/4 hold\n");
  std::string config = tree.read("tick/hatch.cfg");
  // 29 is the length of the text searched for. 2:250/4 becomes the one link that is neither the
  // sender nor named in Seenby.
  config.replace(config.find("AREA NEWFILES 2:250/2 2:250/3"), 29, "AREA NEWFILES 2:250/2 2:250/3 2:250/4");
  tree.write("tick/hatch.cfg", config);
  fs::permissions(tree.path("tick/hatch.cfg"), fs::perms(0600));
  arrive({});
  auto run = tick();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(undated(run.out), "NEWFILES GAME.ZIP from 2:250/2: filed in " + tree.path("area/new").string() +
                                  ", forwarded to 2:250/4\n");
  // The name is the address in hex, four digits each for net and node: 250 is 00fa and 4 is 0004.
  const std::string flow = tree.read("outb/00fa0004.hlo");
  // Group 1 is the spooled file, 2 its folder and 3 the TIC. The file has a folder of its own so
  // that it can keep the name GAME.ZIP, while the TIC lies in the outbound itself.
  const std::regex listed("\\^(" + tree.path("outb").string() + "/quild-spool/(QH[0-9A-F]{6})/GAME.ZIP)\r\n\\^(" +
                          tree.path("outb").string() + "/QH[0-9A-F]{6}.TIC)\r\n");
  // The matches point into flow, which must therefore live and stay unchanged as long as they are
  // read.
  std::smatch lines;
  ASSERT_TRUE(std::regex_match(flow, lines, listed)) << flow;
  EXPECT_EQ(test::readFile(lines[1].str()), kGame);
  std::string sent = test::readFile(lines[3].str());
  // The time in our own Path line is the clock's, so its shape is checked first and then replaced
  // by fixed text for the comparison.
  const std::regex ownPath("Path 2:250/1 [0-9]+ [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]{2} [0-9:]{8} [0-9]{4} UTC\r\n");
  EXPECT_TRUE(std::regex_search(sent, ownPath)) << sent;
  sent = std::regex_replace(sent, ownPath, "Path 2:250/1 (now)\r\n");
  // Origin, Desc with its tab, and the older Path line pass through unchanged. From and Created
  // become ours, our Path line follows the sender's, Seenby gains the sender and the receiver, and
  // Pw is the receiver's password, not the one that came in.
  EXPECT_EQ(sent, "Area NEWFILES\r\nOrigin 2:250/2\r\nFrom 2:250/1\r\nFile GAME.ZIP\r\nSize " +
                      std::to_string(kGame.size()) + "\r\nDesc A fine\tgame\r\nCrc " + crcOf(kGame) +
                      "\r\nCreated by quild-tick " QUILD_VERSION
                      "\r\nPath 2:250/2 1766526600 Tue Dec 23 21:50:00 2025 UTC\r\nPath 2:250/1 (now)\r\n"
                      "Seenby 2:250/1\r\nSeenby 2:250/3\r\nSeenby 2:250/2\r\nSeenby 2:250/4\r\nPw OPEN-SESAME\r\n");
  EXPECT_FALSE(tree.exists("outb/00fa0003.flo")) << "2:250/3 is in Seenby";
  EXPECT_FALSE(tree.exists("outb/00fa0002.flo")) << "never back to the sender";

  // GAMES has no folder here: the file goes on from the spool alone.
  TicText game = ticWith(&TicText::area, "GAMES");
  // Other contents tell this spooled file from the NEWFILES one of the same name.
  game.bytes = "another game";
  arrive(game, "AB000002.TIC");
  run = tick();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(undated(run.out), "GAMES GAME.ZIP from 2:250/2: forwarded to 2:250/4\n");
  EXPECT_TRUE(contents("inb").empty());
  EXPECT_EQ(tree.read("area/new/GAME.ZIP"), kGame) << "the other area's file stays";
  const std::string both = tree.read("outb/00fa0004.hlo");
  // Two lines for each file, its own and its TIC's: the second run adds to the queue and keeps
  // what was there.
  EXPECT_EQ(std::count(both.begin(), both.end(), '\n'), 4) << both;
  // The new entries start where the old text ended. The 1 steps over the "^" in front of the path,
  // and the path runs to the next line end.
  const auto spooled = both.substr(flow.size() + 1, both.find("\r\n", flow.size()) - flow.size() - 1);
  EXPECT_EQ(test::readFile(spooled), "another game");
}

}  // namespace
}  // namespace quild
