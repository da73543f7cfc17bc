/*
 * Runs the hatch program with --check on boards in temporary folders and holds it to two promises:
 * it reports what is wrong in one exact line, and it changes nothing. For each case a sound board
 * is built and spoiled in one way, first before the unprivileged user is set up and then, where
 * needed, with that user's help. A snapshot of the tree is taken only after both steps and
 * compared with one taken after the run. The file creation mask is set last, so it bears on the
 * program and not on the planted files. A second test checks the example board under two modes of
 * its configuration.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ProcessStart.h"
#include "support/ProgramRun.h"
#include "support/TempTree.h"
#include "support/Unprivileged.h"

namespace quild {
namespace {

namespace fs = std::filesystem;
using test::TempTree;

// The arguments of a case that gives none of its own: the check is limited to the area NEWFILES.
// Cases that leave out /a have every area checked.
const std::vector<std::string> kCheck{"--check", "/cC:\\TICK\\HATCH.CFG", "/aNEWFILES"};

// Every file and folder below `root`, with its bytes and its mode.
std::map<std::string, std::string> everything(const fs::path& root) {
  // Keyed by the path relative to the root, so two snapshots compare equal whatever order the
  // folders are walked in.
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // lstat describes a link itself rather than what it points to, so a link replaced by a file
    // shows as a change.
    struct stat info {};
    ::lstat(entry.path().c_str(), &info);
    // The mode holds the file type as well as the permission bits. Group and times are not
    // recorded, so a change in those alone does not count as a difference.
    const std::string mode = std::to_string(info.st_mode) + ' ' + std::to_string(info.st_uid);
    // For a folder the bytes are left out. A link to a regular file passes this test, since it
    // follows links, so the target's bytes are noted beside the link's own mode.
    found[fs::relative(entry.path(), root).string()] =
        mode + (entry.is_regular_file() ? ' ' + test::readFile(entry.path()) : "");
  }
  return found;
}

// The name of the group a file belongs to, or its number as text where the group database has no
// entry for it.
std::string groupOf(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  const group* entry = ::getgrgid(info.st_gid);
  return entry ? entry->gr_name : std::to_string(info.st_gid);
}

// Sets the umask for the programs a test starts, and puts it back.
class CreationMask {
 public:
  // umask sets the new mask and returns the old one in a single call. The mask belongs to the
  // whole process and is inherited by the programs it starts.
  explicit CreationMask(mode_t mask) : before_(::umask(mask)) {}
  ~CreationMask() { ::umask(before_); }
  // A copy would put the old mask back a second time, perhaps after another mask had been set.
  CreationMask(const CreationMask&) = delete;
  CreationMask& operator=(const CreationMask&) = delete;

 private:
  mode_t before_;
};

// A board set up as it should be, for links in this zone, in another zone
// and a point: the configuration only its owner may read, the outbound and
// TIC folder of the board's user, the zone and point folders still to be
// made. Checked as a user whom permissions stop.
struct CheckedBoard {
  CheckedBoard() {
    tree.mkdir("dl");
    tree.mkdir("outb");
    tree.mkdir("tics");
    tree.mkdir("bin");
    configure("");
    // The cases start this copy, so the program lies within the tree that the unprivileged user is
    // set up for.
    fs::copy_file(QUILD_HATCH_BINARY, tree.path("bin/quild-hatch"));
  }

  void configure(const std::string& more) const {
    tree.write("tick/hatch.cfg", "ADDRESS 2:250/1\nOUTBOUND " + tree.path("outb").string() +
                                     "\nFILES C:\\DL\nTICS C:\\TICS\nAREA NEWFILES 2:250/2 1:104/36 2:250/2.1\n"
                                     "PASSWORD 2:250/2 SECRET\nPASSWORD 1:104/36 LINKPW\nPASSWORD 2:250/2.1 POINTPW\n"
                                     "FLAVOUR 1:104/36 hold\n" +
                                     more);
    // Set after each write, so a case that wants another mode must change it after its last call
    // of configure.
    fs::permissions(tree.path("tick/hatch.cfg"), fs::perms(0600));
  }

  TempTree tree;
};

// What a case plants: first as the board's user, then as root where it takes
// a file or folder from that user.
struct CheckCase {
  const char* what;
  std::function<void(const CheckedBoard&)> plant;
  std::function<void(const CheckedBoard&, const test::Unprivileged&)> arrange;
  std::string line;  // on standard error, "quild-hatch: " before it; {root}, {user}, {group} filled in
  // The default fits a cause that stops a hatch; a case that expects only a warning, or silence,
  // must give 0.
  int status = 1;
  std::vector<std::string> arguments = kCheck;
  mode_t mask = 007;
};

TEST(HatchCheckTest, EachPlantedCauseIsOneLineAndNothingChanges) {
  const std::string cfg = "C:\\TICK\\HATCH.CFG";
  // The outbound is configured by its host path and the TIC folder by its DOS path, and the
  // messages repeat each as it is written there.
  const std::string outbound = cfg + ":2: OUTBOUND {root}/outb: ";
  const std::string tics = cfg + ":4: TICS C:\\TICS: ";
  const auto nothing = [](const CheckedBoard&) {};
  // Does nothing: it fills the second step for cases that are complete once planted.
  const auto asRoot = [](const CheckedBoard&, const test::Unprivileged&) {};
  const auto mode = [](const char* relative, int bits) {
    // The lambda outlives this call, so it takes the path and the bits by value.
    return [=](const CheckedBoard& b) { fs::permissions(b.tree.path(relative), fs::perms(bits)); };
  };
  const auto locked = [](const char* relative) {
    // An empty path locks the root itself. That is where the zone folder outb.001 would be made,
    // beside outb and not inside it.
    return [=](const CheckedBoard& b, const test::Unprivileged& u) { u.keepFromWriting(b.tree.path(relative)); };
  };
  // A file another user's, or without its owner's write bit.
  const auto readOnly = [](const char* relative) {
    return [=](const CheckedBoard& b, const test::Unprivileged&) {
      // Only root can give a file away. Run as root, the test makes the file root's with mode
      // 0644, which leaves the unprivileged user reading alone; otherwise the file keeps its owner
      // and loses the write bit, mode 0444.
      if (::geteuid() == 0) {
        EXPECT_EQ(::chown(b.tree.path(relative).c_str(), 0, 0), 0);
      }
      fs::permissions(b.tree.path(relative), fs::perms(::geteuid() == 0 ? 0644 : 0444));
    };
  };
  const std::vector<CheckCase> cases{
      {"all is well", nothing, asRoot, "", 0},
      {"all is well in every area", nothing, asRoot, "", 0, {"--check", "/cC:\\TICK\\HATCH.CFG"}},
      {"the configuration is missing",
       nothing,
       asRoot,
       "cannot read the configuration C:\\TICK\\NONE.CFG (file not found)",
       1,
       {"--check", "/cC:\\TICK\\NONE.CFG", "/aNEWFILES"}},
      {"a statement mistyped", [](const CheckedBoard& b) { b.configure("FLAVOR 2:250/2 hold\n"); }, asRoot,
       cfg + ":10: unknown statement \"FLAVOR\""},
      {"an unknown area",
       nothing,
       asRoot,
       cfg + ": the area GAMES is not configured (no AREA statement names it)",
       1,
       {"--check", "/cC:\\TICK\\HATCH.CFG", "/aGAMES"}},
      {"a link without a password, every area checked",
       [](const CheckedBoard& b) { b.configure("AREA OTHER 2:250/9\n"); },
       asRoot,
       cfg + ":10: 2:250/9 has no PASSWORD, and receiving systems refuse TIC files without one",
       1,
       {"--check", "/cC:\\TICK\\HATCH.CFG"}},
      {"a link without a password in an area not checked",
       [](const CheckedBoard& b) { b.configure("AREA OTHER 2:250/9\n"); }, asRoot,
       cfg + ":10: 2:250/9 has no PASSWORD, and receiving systems refuse TIC files without one"},
      {"a short password",
       [](const CheckedBoard& b) { b.configure("AREA OTHER 2:250/9\nPASSWORD 2:250/9 ABC\n"); }, asRoot,
       cfg + ":11: warning: the password for 2:250/9 is shorter than five characters, which receiving systems may "
             "refuse",
       0},
      {"others may write the configuration", mode("tick/hatch.cfg", 0602), asRoot,
       cfg + ": others may write it, and so send the files elsewhere (chmod 600)"},
      {"its group may write the configuration", mode("tick/hatch.cfg", 0620), asRoot,
       cfg + ": group {cfggroup} may write it, and so send the files elsewhere (chmod 600)"},
      {"others may read the configuration", mode("tick/hatch.cfg", 0644), asRoot,
       cfg + ": warning: others may read it, and it holds the links' passwords (chmod 600)", 0},
      {"the outbound is missing", [](const CheckedBoard& b) { fs::remove(b.tree.path("outb")); }, asRoot,
       outbound + "cannot be found (file not found)"},
      {"an outbound this user may not write into", nothing, locked("outb"), outbound + "not writable by user {user}"},
      {"a TIC folder this user may not write into", nothing, locked("tics"), tics + "not writable by user {user}"},
      {"a serial file this user may not write",
       [](const CheckedBoard& b) { b.tree.write("tics/quild-hatch.serial", "000001\n"); },
       [](const CheckedBoard& b, const test::Unprivileged& u) {
         u.keepFromReading(b.tree.path("tics/quild-hatch.serial"));
       },
       tics + "{root}/tics/quild-hatch.serial is not writable by user {user}"},
      {"a damaged serial file", [](const CheckedBoard& b) { b.tree.write("tics/quild-hatch.serial", "12345\n"); },
       asRoot, tics + "{root}/tics/quild-hatch.serial holds no TIC serial (six hex digits and a line feed)"},
      {"a zone folder that cannot be made", nothing, locked(""),
       outbound + "{root}/outb.001 (for 1:104/36) cannot be made: {root} is not writable by user {user}"},
      {"a zone folder this user may not write into", [](const CheckedBoard& b) { b.tree.mkdir("outb.001"); },
       locked("outb.001"), outbound + "{root}/outb.001 (for 1:104/36) is not writable by user {user}"},
      {"a point folder binkd's group may not read",
       [](const CheckedBoard& b) {
         // The name holds net and node as four hex digits each: 250 is 00fa and 2 is 0002. In the
         // same way 1:104/36 gives 00680024, in the folder with the zone as its suffix, outb.001.
         b.tree.mkdir("outb/00fa0002.pnt");
         fs::permissions(b.tree.path("outb/00fa0002.pnt"), fs::perms(0700));
       },
       asRoot,
       outbound + "{root}/outb/00fa0002.pnt (for 2:250/2.1): group {group} (binkd's, the outbound's) may not read it"},
      {"a folder in a flow file's place", [](const CheckedBoard& b) { b.tree.mkdir("outb.001/00680024.hlo"); }, asRoot,
       outbound + "the flow file {root}/outb.001/00680024.hlo (for 1:104/36) is not a file"},
      {"a flow file this user may not write",
       [](const CheckedBoard& b) { b.tree.write("outb/00fa0002.flo", "/srv/other.zip\r\n"); },
       readOnly("outb/00fa0002.flo"), outbound + "the flow file {root}/outb/00fa0002.flo (for 2:250/2) is not writable by user {user}"},
      {"a link busy now, or its flag left by a program that was killed",
       [](const CheckedBoard& b) { b.tree.write("outb/00fa0002.pnt/00000001.bsy", "4242 binkd\n"); }, asRoot,
       outbound + "the busy flag {root}/outb/00fa0002.pnt/00000001.bsy (for 2:250/2.1) is there, so the link's files "
                  "will be deferred while it stays (remove it if no mailer is in a session with the link)"},
      {"the FILES folder is missing", [](const CheckedBoard& b) { fs::remove(b.tree.path("dl")); }, asRoot,
       cfg + ":3: FILES C:\\DL: cannot be found (file not found)"},
      {"a FILES folder this user may not write into", nothing, locked("dl"),
       cfg + ":3: FILES C:\\DL: not writable by user {user}: the listing FILES.BBS cannot be made or replaced there "
             "(LISTING NONE keeps none)"},
      {"a FILES folder this user may not write into, and no listing",
       [](const CheckedBoard& b) { b.configure("LISTING NONE\n"); }, locked("dl"), "", 0},
      {"a listing that is a link",
       [](const CheckedBoard& b) { fs::create_symlink("../tick/hatch.cfg", b.tree.path("dl/FILES.BBS")); }, asRoot,
       cfg + ":3: FILES C:\\DL: the listing {root}/dl/FILES.BBS is a link, not a file"},
      {"a listing this user may not write",
       [](const CheckedBoard& b) { b.tree.write("dl/files.bbs", "OLD.ZIP  An old file\r\n"); },
       readOnly("dl/files.bbs"), cfg + ":3: FILES C:\\DL: the listing {root}/dl/files.bbs is not writable by user {user}"},
      // What a hatch makes takes binkd's group's bits whatever the umask.
      {"a umask that takes the group's read", nothing, asRoot, "", 0, kCheck, 077},
      {"a umask that takes the group's write", nothing, asRoot, "", 0, kCheck, 022},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CheckedBoard board;
    c.plant(board);
    // Made once everything is planted, since it is given the finished tree, and before `arrange`,
    // which needs it to take files away from the user.
    const test::Unprivileged user(board.tree.root());
    c.arrange(board, user);
    // Taken after both steps, so only what the program itself does can make a difference.
    const auto before = everything(board.tree.root());
    const CreationMask mask(c.mask);
    const auto run = user.run(board.tree.path("bin/quild-hatch").string(), c.arguments, board.tree.root(),
                              test::driveEnvironment(board.tree.root()));
    std::string line = c.line;
    // One case removes the outbound, so there is no group to look up; its expected line does not
    // use the mark.
    const std::string group = fs::exists(board.tree.path("outb")) ? groupOf(board.tree.path("outb")) : "";
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{root}", board.tree.root().string()},
                                      {"{user}", ::geteuid() == 0 ? "nobody" : platform::processUserName()},
                                      {"{group}", group},
                                      {"{cfggroup}", groupOf(board.tree.path("tick/hatch.cfg"))}}) {
      // A mark can occur more than once, as {root} does three times for the zone folder that
      // cannot be made. Each search starts again from the front, so a value must not contain its
      // own mark or the loop would not end.
      for (auto at = line.find(mark); at != std::string::npos; at = line.find(mark))
        line.replace(at, mark.size(), value);
    }
    // The whole of standard error is compared, so a second message fails the case just as a wrong
    // one does.
    EXPECT_EQ(run.err, line.empty() ? "" : "quild-hatch: " + line + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.exitCode, c.status);
    EXPECT_EQ(everything(board.tree.root()), before) << "nothing changed";
  }
}

// The example board as it is installed, mode 600 and all, and as a plain
// copy leaves it.
TEST(HatchCheckTest, TheExampleBoard) {
  TempTree tree;
  fs::copy(fs::path(QUILD_SOURCE_DIR) / "examples/bbs", tree.root(), fs::copy_options::recursive);
  const CreationMask mask(007);
  fs::permissions(tree.path("TICK/HATCH.CFG"), fs::perms(0644));
  // Unlike the cases above, this runs the built program directly, as the user running the test.
  auto run = test::runProgram(QUILD_HATCH_BINARY, kCheck, tree.root(), test::driveEnvironment(tree.root()));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err,
            "quild-hatch: C:\\TICK\\HATCH.CFG: warning: others may read it, and it holds the links' passwords (chmod "
            "600)\n");
  // With the mode narrowed to the owner the warning must go, and nothing else may take its place
  // on either stream.
  fs::permissions(tree.path("TICK/HATCH.CFG"), fs::perms(0600));
  run = test::runProgram(QUILD_HATCH_BINARY, kCheck, tree.root(), test::driveEnvironment(tree.root()));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out + run.err, "");
}

}  // namespace
}  // namespace quild
