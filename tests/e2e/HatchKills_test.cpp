#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fileecho/Crc32.h"
#include "fileecho/HexDigits.h"
#include "support/ProgramRun.h"
#include "support/SyscallKill.h"
#include "support/TempTree.h"

namespace quild {
namespace {

namespace fs = std::filesystem;
using test::TempTree;

const std::vector<std::string> kGame{"/cC:\\TICK\\HATCH.CFG", "/aNEWFILES", "/fGAME.ZIP", "/dA", "game"};
const std::vector<std::string> kTool{"/cC:\\TICK\\HATCH.CFG", "/aNEWFILES", "/fTOOL.ARJ", "/dTools"};
const std::vector<std::string> kFlush{"/cC:\\TICK\\HATCH.CFG", "--flush"};
const std::vector<std::string> kLinks{"00fa0002.flo", "00fa0003.flo"};
const std::string kGameBytes = "the game's bytes";
const std::string kToolBytes = "the tool's bytes";
// At most this many kills: every call of a plain build's run (some 450); a
// sanitizer build's programs start so slowly that every call would take
// minutes, so there the kills are spread over the run.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kKillPoints = 150;
#else
constexpr int kKillPoints = 1 << 20;
#endif

// What the outbound and the TIC folder hold once the runs are done.
struct Queue {
  // For each link's flow file, the files its lines name, by the name of the
  // file spooled, in order: GAME.ZIP and its TIC's Area, Crc and Pw.
  std::map<std::string, std::vector<std::string>> sent;
  std::vector<std::string> unlisted;  // what no flow file lists and no run may leave
};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> found;
  for (std::size_t at = 0; at < text.size();) {
    const auto end = text.find("\r\n", at);
    found.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 2;
  }
  return found;
}

std::string ticValue(const std::string& tic, const std::string& keyword) {
  for (const auto& line : lines(tic)) {
    if (line.starts_with(keyword + ' ')) return line.substr(keyword.size() + 1);
  }
  return "(none)";
}

// A board with C:\DL\GAME.ZIP and TOOL.ARJ, the outbound outb and the TIC
// folder tics, hatching to two links.
class HatchKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.write("dl/GAME.ZIP", kGameBytes);
    tree.write("dl/TOOL.ARJ", kToolBytes);
    tree.mkdir("outb");
    tree.mkdir("tics");
    tree.write("tick/hatch.cfg", "ADDRESS 2:250/1\nOUTBOUND " + tree.path("outb").string() +
                                     "\nFILES C:\\DL\nTICS C:\\TICS\nAREA NEWFILES 2:250/2 2:250/3\n"
                                     "PASSWORD 2:250/2 SECRET\nPASSWORD 2:250/3 SESAME\n");
    fs::permissions(tree.path("tick/hatch.cfg"), fs::perms(0600));
  }

  test::KilledRun hatchKilledAt(int call) const {
    return test::runKilledAtCall(QUILD_HATCH_BINARY, kGame, tree.root(), test::driveEnvironment(tree.root()), call);
  }

  test::ProgramOutput run(const std::vector<std::string>& arguments) const {
    return test::runProgram(QUILD_HATCH_BINARY, arguments, tree.root(), test::driveEnvironment(tree.root()));
  }

  // Each line of each flow file, its spooled file and its TIC read, and
  // whatever else stands in the outbound and the TIC folder.
  Queue queue() const {
    Queue found;
    std::set<fs::path> listed;
    for (const auto& flow : kLinks) {
      std::vector<std::string>& sent = found.sent[flow];
      const std::vector<std::string> named = lines(tree.read("outb/" + flow));
      for (const auto& line : named) {
        const fs::path path = line.substr(line.starts_with('^') ? 1 : 0);
        listed.insert(path);
        if (path.extension() == ".TIC") {
          const std::string tic = test::readFile(path);
          sent.push_back("TIC " + ticValue(tic, "File") + " Crc " + ticValue(tic, "Crc") + " Pw " +
                         ticValue(tic, "Pw"));
        } else {
          sent.push_back(path.filename().string() + ' ' + test::readFile(path));
        }
      }
    }
    const std::set<std::string> kept{"00fa0002.flo", "00fa0003.flo", "quild-hatch.serial"};
    for (const char* folder : {"outb", "tics"}) {
      for (const auto& entry : fs::recursive_directory_iterator(tree.path(folder))) {
        const fs::path& path = entry.path();
        if (kept.count(path.filename().string()) || listed.count(path)) continue;
        // A spool folder stays while it holds a file listed.
        const bool holdsListed =
            entry.is_directory() && std::any_of(listed.begin(), listed.end(), [&](const fs::path& file) {
              return file.string().starts_with(path.string() + '/');
            });
        if (!holdsListed) found.unlisted.push_back(fs::relative(path, tree.root()).string());
      }
    }
    return found;
  }

  TempTree tree;
};

std::string crcOf(const std::string& bytes) { return fileecho::upperHex(fileecho::crc32(bytes), 8); }

// SIGKILL as quild-hatch enters each of its system calls in turn, from its
// first to its last (every n-th in a sanitizer build), over a hatch of GAME.ZIP to two links: the next hatch,
// of another file, and a --flush then leave GAME.ZIP queued once for each
// link or for none, with its own TIC and bytes; TOOL.ARJ queued once for
// each, no link held by a flag the killed run left; nothing in the outbound
// or the TIC folder that no flow file lists; the download as it was.
TEST_F(HatchKillTest, AHatchKilledAtAnyCallLeavesItsFileOwedToEveryLinkOrToNone) {
  const test::KilledRun whole = hatchKilledAt(0);
  if (!whole.traced) GTEST_SKIP() << "this process may not trace its children (ptrace), so no kill at a call is made";
  ASSERT_EQ(whole.exitCode, 0);
  const std::string game = "GAME.ZIP " + kGameBytes;
  const std::string gameTic = "TIC GAME.ZIP Crc " + crcOf(kGameBytes);
  const std::string tool = "TOOL.ARJ " + kToolBytes;
  const std::string toolTic = "TIC TOOL.ARJ Crc " + crcOf(kToolBytes);
  int queuedEverywhere = 0;
  int queuedNowhere = 0;
  const int step = std::max(1, whole.calls / kKillPoints);
  for (int call = 1; call <= whole.calls; call += step) {
    SCOPED_TRACE("killed as it entered its system call " + std::to_string(call) + " of " + std::to_string(whole.calls));
    fs::remove_all(tree.path("outb"));
    fs::remove_all(tree.path("tics"));
    fs::remove(tree.path("dl/FILES.BBS"));
    tree.mkdir("outb");
    tree.mkdir("tics");
    // A run may make a call or two fewer than the first (a folder read in
    // fewer passes): past its last it simply ends.
    const test::KilledRun killed = hatchKilledAt(call);
    if (!killed.killed) {
      EXPECT_EQ(killed.exitCode, 0);
    }

    const test::ProgramOutput next = run(kTool);
    EXPECT_EQ(next.exitCode, 0) << next.err;
    const test::ProgramOutput flush = run(kFlush);
    EXPECT_EQ(flush.exitCode, 0) << flush.err;

    const Queue left = queue();
    EXPECT_EQ(left.unlisted, std::vector<std::string>{});
    bool everywhere = true;
    bool nowhere = true;
    for (const auto& flow : kLinks) {
      const std::string pw = flow == "00fa0002.flo" ? " Pw SECRET" : " Pw SESAME";
      const std::vector<std::string>& sent = left.sent.at(flow);
      const std::vector<std::string> toolOnly{tool, toolTic + pw};
      const std::vector<std::string> both{game, gameTic + pw, tool, toolTic + pw};
      const std::vector<std::string> toolFirst{tool, toolTic + pw, game, gameTic + pw};
      EXPECT_TRUE(sent == toolOnly || sent == both || sent == toolFirst)
          << flow << ": " << ::testing::PrintToString(sent);
      everywhere = everywhere && sent.size() == 4;
      nowhere = nowhere && sent.size() == 2;
    }
    EXPECT_TRUE(everywhere || nowhere) << "GAME.ZIP is owed to every link or to none";
    queuedEverywhere += everywhere ? 1 : 0;
    queuedNowhere += nowhere ? 1 : 0;
    EXPECT_EQ(tree.read("dl/GAME.ZIP"), kGameBytes);
    const std::vector<std::string> listing = lines(tree.read("dl/FILES.BBS"));
    EXPECT_EQ(std::count(listing.begin(), listing.end(), "TOOL.ARJ      Tools"), 1) << tree.read("dl/FILES.BBS");
    for (const auto& line : listing) {
      EXPECT_TRUE(line == "TOOL.ARJ      Tools" || line == "GAME.ZIP      A game") << "a whole line: " << line;
    }
    if (HasFailure() || !killed.killed) break;
  }
  EXPECT_GT(queuedEverywhere, 0) << "killed late enough, the hatch was made";
  EXPECT_GT(queuedNowhere, 0) << "killed early, nothing of it";
}

}  // namespace
}  // namespace quild
