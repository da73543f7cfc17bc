/*
 * Runs the built quild-hatch as a separate process against boards laid out in temporary folders,
 * and judges it by its exit status, its output and the files it leaves. The fixture lays out one
 * board; hatch() runs the program there and filesIn() lists the outbound in a fixed order, so that
 * tests can pick names by position. Tests that depend on permissions build a fresh board for each
 * case and run a copy of the program through test::Unprivileged. There the order counts: board
 * first, then owners and modes, then any snapshot to compare with, and the run last.
 */
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/ProcessStart.h"
#include "support/HatchLog.h"
#include "support/ProgramRun.h"
#include "support/TempTree.h"
#include "support/Unprivileged.h"

extern char** environ;

namespace quild {
namespace {

namespace fs = std::filesystem;
using test::TempTree;

// The description is three arguments, "/dA", "fine" and "game", since the words after /d reach the
// program separately. The signal test passes this same list to posix_spawn, so a change here
// changes nearly every run below.
const std::vector<std::string> kHatchLine{"/cC:\\TICK\\HATCH.CFG", "/aNEWFILES", "/fGAME.ZIP", "/dA", "fine", "game"};

// The built quild-hatch on a board in a temporary folder, C: mapped onto it:
// C:\DL\GAME.ZIP, the configuration C:\TICK\HATCH.CFG and the outbound outb.
class HatchProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.write("dl/GAME.ZIP", "game");
    tree.mkdir("outb");
    configure("");
  }

  // Rewrites the whole configuration. The text in `more` lands after the last PASSWORD line, which
  // already ends in a newline, so it has to be made of complete lines itself.
  void configure(const std::string& more) const {
    tree.write("tick/hatch.cfg", "ADDRESS 2:250/1\nOUTBOUND " + tree.path("outb").string() +
                                     "\nFILES C:\\DL\nAREA NEWFILES 2:250/2 2:250/3\nPASSWORD 2:250/2 SECRET\n"
                                     "PASSWORD 2:250/3 SESAME\n" +
                                     more);
    // With mode 0644 the program warns on stderr that others may read the passwords, and each
    // check for an empty or exact stderr would then fail.
    fs::permissions(tree.path("tick/hatch.cfg"), fs::perms(0600));
  }

  test::ProgramOutput hatch(const std::vector<std::string>& arguments = kHatchLine) const {
    return test::runProgram(QUILD_HATCH_BINARY, arguments, tree.root(), test::driveEnvironment(tree.root()));
  }

  // Folders are left out and names are relative to `folder`. The sort is needed because directory
  // iteration has no promised order, while the tests address the result by index.
  std::vector<std::string> filesIn(std::string_view folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(tree.path(folder))) {
      if (!entry.is_directory()) names.push_back(fs::relative(entry.path(), tree.path(folder)).string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TempTree tree;
};

TEST_F(HatchProgramTest, StatusAndStreams) {
  auto run = hatch({"--help"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out.rfind("Usage: quild-hatch [/cCONFIG] /aAREA /fFILE [/dDESCRIPTION...]\n", 0), 0u) << run.out;
  EXPECT_EQ(run.err, "");
  run = hatch({"--version"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "quild-hatch " QUILD_VERSION "\n");
  // A malformed command line ends with status 2 and a hint at --help; a well-formed one whose file
  // is missing, as in the next run, ends with status 1.
  run = hatch({"/aNEWFILES", "-f", "GAME.ZIP"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "quild-hatch: unknown argument \"-f\"\nTry 'quild-hatch --help' for more information.\n");
  run = hatch({"/cC:\\TICK\\HATCH.CFG", "/aNEWFILES", "/fNONE.ZIP"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "quild-hatch: NONE.ZIP: cannot read C:\\DL\\NONE.ZIP (file not found)\n");
  // The failed run leaves no serial file either, so the count of seven below comes from the
  // successful run alone.
  EXPECT_TRUE(filesIn("outb").empty());

  run = hatch();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(test::undated(run.out), "GAME.ZIP hatched into NEWFILES for 2:250/2 2:250/3\n");
  EXPECT_EQ(run.err, "");
  const auto made = filesIn("outb");
  // Sorted, the names are: 0 and 1 the flow files, 2 and 3 the TICs, 4 the serial, 5 and 6 the
  // spooled copies. A flow file is named after its link in hexadecimal: for 2:250/2, net 250 gives
  // 00fa and node 2 gives 0002.
  ASSERT_EQ(made.size(), 7u) << "two TICs, two flow files, the serial and the file spooled twice";
  EXPECT_EQ(made[0], "00fa0002.flo");
  EXPECT_EQ(made[1], "00fa0003.flo");
  EXPECT_EQ(made[4], "quild-hatch.serial");
  // For link 0 this pairs made[0], made[2] and made[5]; for link 1, made[1], made[3] and made[6].
  // It holds only while the TIC names sort in the order of the links.
  for (int link = 0; link < 2; ++link) {
    const std::string tic = made[2 + link];
    // The spool folder bears the first eight characters of the TIC's name, so each link has its
    // own copy of the file, tied to its own TIC.
    const std::string spooled = "quild-spool/" + tic.substr(0, 8) + "/GAME.ZIP";
    EXPECT_EQ(made[5 + link], spooled);
    std::string listed = "^";
    // Each flow file lists the spooled file first and its TIC second, as full paths with a caret
    // before them and CR LF after them.
    listed += tree.path("outb/" + spooled).string() + "\r\n^" + tree.path("outb/" + tic).string() + "\r\n";
    EXPECT_EQ(tree.read("outb/" + made[link]), listed);
    EXPECT_EQ(tree.read("outb/" + spooled), "game");
  }
}

// The one wait left: for the TIC serial, while another quild-hatch holds it.
// An ending signal then ends the wait, and the hatch, at once.
TEST_F(HatchProgramTest, AnEndingSignalWhileTheSerialIsHeldLeavesNothingBehind) {
  // A known starting number lets the end of the test show that the interrupted run did not take
  // one.
  tree.write("outb/quild-hatch.serial", "000001\n");
  // flock ties the lock to the open file description. Without O_CLOEXEC the child would inherit a
  // descriptor for it, and closing `serial` here would not release the lock while the child still
  // held its copy.
  const int serial = ::open(tree.path("outb/quild-hatch.serial").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(serial, 0);
  ASSERT_EQ(::flock(serial, LOCK_EX), 0);
  // The log lies at the board's root and not in outb, so it cannot show up in the listing of the
  // outbound at the end.
  const std::string log = tree.path("hatch.err").string();
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT, 0644);
  // The child is spawned directly because its process id is needed while it runs, both to look
  // into /proc and to send the signal. The first word is argv[0], the program itself.
  std::vector<std::string> words{QUILD_HATCH_BINARY};
  words.insert(words.end(), kHatchLine.begin(), kHatchLine.end());
  std::vector<std::string> environment = test::driveEnvironment(tree.root());
  // These arrays only point into the strings of `words` and `environment`. Both vectors must be
  // complete before the loops and stay untouched until the spawn, or the pointers would dangle.
  std::vector<char*> argv;
  std::vector<char*> envp;
  for (auto& word : words) argv.push_back(word.data());
  for (auto& entry : environment) envp.push_back(entry.data());
  // posix_spawn finds the end of both arrays by a null pointer, so these come after the last real
  // entry.
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  ::posix_spawn_file_actions_addchdir_np(&actions, tree.root().c_str());
  pid_t child = -1;
  // posix_spawn returns the error number itself and does not report through errno, hence the
  // comparison with 0.
  ASSERT_EQ(::posix_spawn(&child, QUILD_HATCH_BINARY, &actions, nullptr, argv.data(), envp.data()), 0);
  ::posix_spawn_file_actions_destroy(&actions);
  // The file to hatch, read, is open while the program waits for the serial
  // to name the first TIC.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  // On Linux this folder holds one symbolic link per open descriptor, each leading to the file it
  // has open.
  const fs::path fds = "/proc/" + std::to_string(child) + "/fd";
  bool waiting = false;
  // Polls every 5 ms for at most 4 seconds. Signalling after a fixed pause instead could hit the
  // program before it reached the serial, and the test would then prove nothing about the wait.
  while (!waiting && std::chrono::steady_clock::now() < until) {
    // With an error code, opening the folder and reading a link do not throw when the child has
    // ended or has closed a descriptor since it was listed. The target is then empty and matches
    // nothing.
    std::error_code gone;
    for (const auto& entry : fs::directory_iterator(fds, gone)) {
      const std::string target = fs::read_symlink(entry.path(), gone).string();
      waiting = waiting || target == tree.path("dl/GAME.ZIP").string();
    }
    if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // If the file was never seen open, the child's own stderr is the best hint at why, so it goes
  // into the failure message.
  ASSERT_TRUE(waiting) << tree.read("hatch.err");
  const auto signalled = std::chrono::steady_clock::now();
  ::kill(child, SIGTERM);
  int status = 0;
  // The lock is released only after the child has been reaped. Closing `serial` earlier could let
  // the child get the lock and finish the hatch, which would hide a wait that ignores the signal.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(serial);
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(2)) << "the wait ends at once";
  // The process must end by the signal itself. A program that caught SIGTERM and called exit()
  // would fail here, whatever status it chose.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
  EXPECT_EQ(filesIn("outb"), std::vector<std::string>{"quild-hatch.serial"});
  EXPECT_EQ(tree.read("outb/quild-hatch.serial"), "000001\n");
}

// A link whose busy flag another program holds through the whole run gets
// its TIC and a pending record; once the flag is gone, --flush queues it,
// once.
TEST_F(HatchProgramTest, ABusyLinkIsDeferredAndFlushQueuesItOnce) {
  // The flag has the same stem as the link's flow file, 00fa0002, so it marks 2:250/2 as busy and
  // leaves 2:250/3 free.
  tree.write("outb/00fa0002.bsy", "4242 binkd\n");
  auto run = hatch();
  // A deferred link is no failure: the status stays 0, and the deferral is told on both stdout and
  // stderr.
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(test::undated(run.out), "GAME.ZIP hatched into NEWFILES for 2:250/3, deferred for 2:250/2 (busy)\n");
  EXPECT_EQ(run.err, "quild-hatch: GAME.ZIP deferred for 2:250/2: the link is busy (" +
                         tree.path("outb/00fa0002.bsy").string() + " is there)\n");
  auto made = filesIn("outb");
  // Sorted, the flag and the flow file come first, then the first link's record and TIC, which
  // share a stem and sort .PND before .TIC, then the second TIC, the serial and the two spooled
  // files.
  ASSERT_EQ(made.size(), 8u) << "two TICs, one record, a flag, a flow file, the serial, two spooled files";
  EXPECT_EQ(made[0], "00fa0002.bsy");
  EXPECT_EQ(made[1], "00fa0003.flo");
  const std::string record = made[2];
  const std::string tic = made[3];
  // Proves that the record's name is exactly eight characters and ".PND", on which the substr()
  // calls that follow rely.
  EXPECT_EQ(record.substr(0, 8) + ".PND", record);
  EXPECT_EQ(tic, record.substr(0, 8) + ".TIC") << "the record goes with the first link's TIC";
  const std::string spooled = tree.path("outb/quild-spool/" + record.substr(0, 8) + "/GAME.ZIP").string();
  // The record holds all that a later --flush needs without the original command line: link,
  // flavour, area, file name and the full paths of the spooled data and the TIC.
  EXPECT_EQ(tree.read("outb/" + record), "Link 2:250/2\nFlavour normal\nArea NEWFILES\nFile GAME.ZIP\nData " + spooled +
                                             "\nTic " + tree.path("outb/" + tic).string() + "\n");
  EXPECT_FALSE(tree.exists("outb/00fa0002.flo"));

  fs::remove(tree.path("outb/00fa0002.bsy"));
  // Neither area nor file is given: a flush finds its work in the pending records of the
  // configured outbound.
  const std::vector<std::string> flush{"--flush", "/cC:\\TICK\\HATCH.CFG"};
  run = hatch(flush);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(test::undated(run.out), "GAME.ZIP hatched into NEWFILES: now queued for 2:250/2\n");
  // These are the same two lines, in the same order, that a link that was not busy gets at once.
  const std::string lines = "^" + spooled + "\r\n^" + tree.path("outb/" + tic).string() + "\r\n";
  EXPECT_EQ(tree.read("outb/00fa0002.flo"), lines);
  EXPECT_FALSE(tree.exists("outb/" + record));
  // The first flush removed the record, so the second has nothing to do and says nothing. A record
  // left in place would show here as doubled lines in the flow file.
  run = hatch(flush);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out + run.err, "");
  EXPECT_EQ(tree.read("outb/00fa0002.flo"), lines) << "nothing added";
}

// A board for a user whom permissions stop: C:\DL\GAME.ZIP, the outbound
// outb, the configuration with `statements` after ADDRESS, OUTBOUND and
// FILES, and quild-hatch in bin, where that user may run it.
void unprivilegedBoard(const TempTree& board, const std::string& statements) {
  board.write("dl/GAME.ZIP", "game");
  board.mkdir("outb");
  board.mkdir("bin");
  board.write("tick/hatch.cfg",
              "ADDRESS 2:250/1\nOUTBOUND " + board.path("outb").string() + "\nFILES C:\\DL\n" + statements);
  // Keeps the configuration acceptable to the program, so that a refusal or warning in a test
  // comes from what that test changes.
  fs::permissions(board.path("tick/hatch.cfg"), fs::perms(0600));
  fs::copy_file(QUILD_HATCH_BINARY, board.path("bin/quild-hatch"));
}

// A flow file that cannot be written now defers its link; the others get
// the file, and the status says the file is owed to every link.
TEST_F(HatchProgramTest, AFlowFileThatCannotBeWrittenDefersItsLink) {
  // Each case makes the flow file of 2:250/2 unwritable in its own way; the expected result is the
  // same for both.
  const struct {
    const char* what;
    std::function<void(const TempTree&)> arrange;
  } cases[] = {
      {"a folder in its place", [](const TempTree& t) { t.mkdir("outb/00fa0002.flo/x"); }},
      {"a file this user may only read",
       [](const TempTree& t) {
         t.write("outb/00fa0002.flo", "/srv/other.zip\r\n");
         // Mode bits do not stop root, so a test run as root makes root the owner and lets the
         // unprivileged user only read. Otherwise that user owns the file, and the write bit has
         // to go.
         if (::geteuid() == 0) {
           ASSERT_EQ(::chown(t.path("outb/00fa0002.flo").c_str(), 0, 0), 0);
           fs::permissions(t.path("outb/00fa0002.flo"), fs::perms(0644));
         } else {
           fs::permissions(t.path("outb/00fa0002.flo"), fs::perms(0444));
         }
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree board;
    unprivilegedBoard(board, "AREA NEWFILES 2:250/2 2:250/3\nPASSWORD 2:250/2 SECRET\nPASSWORD 2:250/3 SESAME\n");
    // The arrangement follows the construction of `user`, so the owner and mode it sets are the
    // last ones applied before the run.
    const test::Unprivileged user(board.root());
    c.arrange(board);
    const auto run = user.run(board.path("bin/quild-hatch").string(), kHatchLine, board.root(),
                              test::driveEnvironment(board.root()));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(test::undated(run.out), "GAME.ZIP hatched into NEWFILES for 2:250/3, deferred for 2:250/2 (not writable)\n");
    EXPECT_EQ(run.err, "quild-hatch: GAME.ZIP deferred for 2:250/2: cannot write to the flow file " +
                           board.path("outb/00fa0002.flo").string() + " (access denied)\n");
    // Adds one for each entry directly in outb with the extension .PND. Exactly one is expected,
    // for 2:250/2; the link that was served must leave none.
    int records = 0;
    for (const auto& entry : fs::directory_iterator(board.path("outb"))) records += entry.path().extension() == ".PND";
    EXPECT_EQ(records, 1);
  }
}

// Every file and folder of a board, with its bytes (folders with none).
std::map<std::string, std::string> everything(const fs::path& root) {
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string relative = fs::relative(entry.path(), root).string();
    // is_regular_file() follows links, so a link to a file is recorded with the bytes of its
    // target. Owners and modes are not recorded, and a comparison of two results says nothing
    // about them.
    found[relative] = entry.is_regular_file() ? test::readFile(entry.path()) : "(folder)";
  }
  return found;
}

// When the set-up is at fault, nothing is hatched for any link, and nothing
// is made: the upload is kept for a later run.
TEST_F(HatchProgramTest, ASetUpAtFaultHatchesNothingAndMakesNothing) {
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::string message;  // {root} for the board's folder
    bool outboundLocked = false;
  } cases[] = {
      {"the configuration is missing",
       {"/cC:\\TICK\\NONE.CFG", "/aNEWFILES", "/fGAME.ZIP"},
       "cannot read the configuration C:\\TICK\\NONE.CFG (file not found)"},
      {"an unknown area",
       {"/cC:\\TICK\\HATCH.CFG", "/aGAMES", "/fGAME.ZIP"},
       "GAME.ZIP: the area GAMES is not configured in C:\\TICK\\HATCH.CFG"},
      {"an outbound this user may not write into", kHatchLine,
       "GAME.ZIP: the outbound {root}/outb is not writable by user {user}", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree board;
    // The area has links in two zones, 2 and 1, and a TICS folder besides the outbound, so the
    // comparison below covers more than one place where something might be made.
    unprivilegedBoard(board, "TICS C:\\TICS\nAREA NEWFILES 2:250/2 1:104/36\nPASSWORD 2:250/2 SECRET\n"
                             "PASSWORD 1:104/36 SESAME\n");
    board.mkdir("tics");
    const test::Unprivileged user(board.root());
    if (c.outboundLocked) user.keepFromWriting(board.path("outb"));
    // Taken after all owners and modes are set, so that a difference afterwards can only come from
    // the run.
    const auto before = everything(board.root());
    const auto run = user.run(board.path("bin/quild-hatch").string(), c.arguments, board.root(),
                              test::driveEnvironment(board.root()));
    std::string message = c.message;
    // The first pair names its type, which gives the list its element type; the second is then
    // built from plain braces. When the test runs as root, the program runs as nobody.
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{root}", board.root().string()},
                                      {"{user}", ::geteuid() == 0 ? "nobody" : platform::processUserName()}}) {
      // Replacing one occurrence is enough, as no message above holds the same mark twice.
      if (const auto at = message.find(mark); at != std::string::npos) message.replace(at, mark.size(), value);
    }
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "quild-hatch: " + message + "\n");
    EXPECT_EQ(everything(board.root()), before);
  }
}

// The configuration says where the files go and holds the passwords: it is
// taken only from root or the user quild-hatch runs as, and only when its
// group and others may not write it; a link to it is followed, for it is the
// administrator's file, and its owner and mode are those of the file the link
// leads to.
TEST(HatchConfigurationFileTest, OnlyAConfigurationThatOnlyRootOrThisUserMayChangeIsTaken) {
  // Giving a file to another user takes root, so the two cases that do so are skipped for an
  // ordinary user.
  const bool root = ::geteuid() == 0;
  const std::string cfg = "quild-hatch: C:\\TICK\\HATCH.CFG: ";
  // Returns a step for the table below. It captures `bits` by value because the step outlives this
  // call. It works on etc/board.cfg, which in both layouts is the configuration or a link to it,
  // and fs::permissions follows links.
  const auto mode = [](int bits) {
    return [=](const TempTree& b) { fs::permissions(b.path("etc/board.cfg"), fs::perms(bits)); };
  };
  const auto nothing = [](const TempTree&) {};
  // A write bit for the group (0620) or for others (0602) means refusal with status 1. A mere read
  // bit for others (0644) means a warning, and the hatch goes ahead with status 0.
  const struct {
    const char* what;
    std::function<void(const TempTree&)> plant;  // as the board's user
    std::function<void(const TempTree&)> own;    // as root, when the test runs as root
    std::string err;  // {user} for the user, {group} for the configuration's group
    int status;
    bool rootOnly = false;
  } cases[] = {
      {"only its owner may read and write it", nothing, nothing, "", 0},
      {"its group may write it", mode(0620), nothing,
       cfg + "group {group} may write it, and so send the files elsewhere (chmod 600)\n", 1},
      {"others may write it", mode(0602), nothing,
       cfg + "others may write it, and so send the files elsewhere (chmod 600)\n", 1},
      {"others may read it", mode(0644), nothing,
       cfg + "warning: others may read it, and it holds the links' passwords (chmod 600)\n", 0},
      {"it begins with a UTF-8 byte-order mark",
       [](const TempTree& b) {
         // The old text is read before the write replaces it. The mode is then set again, so that
         // the three leading bytes are the only difference from the first case.
         b.write("etc/board.cfg", "\xEF\xBB\xBF" + b.read("etc/board.cfg"));
         fs::permissions(b.path("etc/board.cfg"), fs::perms(0600));
       },
       nothing, "", 0},
      {"it belongs to another user", nothing,
       [](const TempTree& b) {
         EXPECT_EQ(::chown(b.path("etc/board.cfg").c_str(), 1, 1), 0);
         // Others may read the file, so the unprivileged user can open it and the refusal is about
         // the owner alone.
         fs::permissions(b.path("etc/board.cfg"), fs::perms(0644));
       },
       cfg + "it belongs to user {other}, who may so send the files elsewhere: only root or user {user} may own it "
             "(chown {user})\n",
       1, true},
      {"it belongs to root", nothing,
       [](const TempTree& b) {
         EXPECT_EQ(::chown(b.path("etc/board.cfg").c_str(), 0, 0), 0);
         // The user must be able to read root's file, and 0644 allows that at the price of the
         // warning expected below.
         fs::permissions(b.path("etc/board.cfg"), fs::perms(0644));
       },
       cfg + "warning: others may read it, and it holds the links' passwords (chmod 600)\n", 0, true},
  };
  // Each case runs twice, once with the configuration in tick itself and once with a link there,
  // and must give the same messages, which name the path as given on the command line.
  for (const bool linked : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (linked ? ", reached through a link" : ""));
      if (c.rootOnly && !root) continue;
      TempTree board;
      unprivilegedBoard(board, "AREA NEWFILES 2:250/2\nPASSWORD 2:250/2 SECRET\n");
      // The administrator's file, which the board's name leads to.
      fs::create_directories(board.path("etc"));
      fs::rename(board.path("tick/hatch.cfg"), board.path("etc/board.cfg"));
      if (linked) {
        // A relative target is resolved from the link's own folder, so from tick this leads to
        // etc/board.cfg.
        fs::create_symlink("../etc/board.cfg", board.path("tick/hatch.cfg"));
      } else {
        // Without a link for the program, the file goes back to tick and etc/board.cfg becomes the
        // link, so the steps of the table reach it by the same name.
        fs::rename(board.path("etc/board.cfg"), board.path("tick/hatch.cfg"));
        fs::create_symlink("../tick/hatch.cfg", board.path("etc/board.cfg"));
      }
      c.plant(board);
      const test::Unprivileged user(board.root());
      // Comes after `user` is built, so that the owner chosen here is the one the program meets.
      if (root) c.own(board);
      const auto before = everything(board.root());
      const auto run = user.run(board.path("bin/quild-hatch").string(), kHatchLine, board.root(),
                                test::driveEnvironment(board.root()));
      // stat() follows links, so the group is that of the file itself, as the program's message
      // must name it. A group or user without an entry is expected by its number.
      struct stat config {};
      ::stat(board.path("tick/hatch.cfg").c_str(), &config);
      const group* owner = ::getgrgid(config.st_gid);
      const passwd* other = ::getpwuid(1);
      std::string err = c.err;
      for (const auto& [mark, value] :
           {std::pair<std::string, std::string>{"{user}", root ? "nobody" : platform::processUserName()},
            {"{group}", owner ? owner->gr_name : std::to_string(config.st_gid)},
            {"{other}", other ? other->pw_name : "1"}}) {
        // Replaces every occurrence, since the message about a foreign owner has {user} twice: for
        // nobody it ends in "only root or user nobody may own it (chown nobody)".
        for (auto at = err.find(mark); at != std::string::npos; at = err.find(mark)) err.replace(at, mark.size(), value);
      }
      EXPECT_EQ(run.err, err);
      EXPECT_EQ(run.exitCode, c.status);
      if (c.status == 0) {
        EXPECT_EQ(test::undated(run.out), "GAME.ZIP hatched into NEWFILES for 2:250/2\n");
      } else {
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(everything(board.root()), before) << "nothing made";
      }
    }
  }
}

}  // namespace
}  // namespace quild
