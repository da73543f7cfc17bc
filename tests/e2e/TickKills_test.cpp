#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "fileecho/Crc32.h"
#include "support/ProgramRun.h"
#include "support/SyscallKill.h"
#include "support/TempTree.h"

namespace quild {
namespace {

namespace fs = std::filesystem;

const std::string kGame = "the game's bytes, " + std::string(2000, 'g');
const std::string kBadFile = "what a link without the password sent";
// At most this many kills: every call of a plain build's run (some 500); a
// sanitizer build's programs start so slowly that there the kills are
// spread over the run.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kKillPoints = 150;
#else
constexpr int kKillPoints = 1 << 20;
#endif

std::string crcOf(const std::string& bytes) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", fileecho::crc32(bytes));
  return text;
}

std::string ticFor(const std::string& file, const std::string& bytes, const std::string& password) {
  return "Area NEWFILES\r\nOrigin 2:250/2\r\nFrom 2:250/2\r\nFile " + file + "\r\nSize " +
         std::to_string(bytes.size()) + "\r\nDesc A game\r\nCrc " + crcOf(bytes) +
         "\r\nCreated by hand\r\nPath 2:250/2 1766526000\r\nSeenby 2:250/1\r\nPw " + password + "\r\n";
}

// A node whose inbound holds a TIC that is filed and forwarded to 2:250/3,
// and one with a wrong password; the built quild-tick tosses it.
class TickKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.write("tick/hatch.cfg", "ADDRESS 2:250/1\nOUTBOUND " + tree.path("outb").string() + "\nINBOUND " +
                                     tree.path("inb").string() + "\nBAD " + tree.path("bad").string() +
                                     "\nAREA NEWFILES 2:250/2 2:250/3\nAREA-FOLDER NEWFILES " +
                                     tree.path("area").string() +
                                     "\nPASSWORD 2:250/2 SECRET\nPASSWORD 2:250/3 SESAME\n");
    fs::permissions(tree.path("tick/hatch.cfg"), fs::perms(0600));
  }

  void arrive() const {
    for (const char* folder : {"inb", "bad", "outb", "area"}) {
      fs::remove_all(tree.path(folder));
      tree.mkdir(folder);
    }
    tree.write("inb/GAME.ZIP", kGame);
    tree.write("inb/AB000001.TIC", ticFor("GAME.ZIP", kGame, "SECRET"));
    tree.write("inb/BAD.ZIP", kBadFile);
    tree.write("inb/AB000002.TIC", ticFor("BAD.ZIP", kBadFile, "guess"));
  }

  std::vector<std::string> arguments() const { return {"--config=" + tree.path("tick/hatch.cfg").string()}; }

  // Every file of the node but the configuration, the TIC serial and the
  // lock, with its bytes; the node's folder, TIC serials and this node's Path
  // time written alike.
  std::map<std::string, std::string> files() const {
    const auto plain = [&](std::string text) {
      for (std::size_t at; (at = text.find(tree.root().string() + "/")) != std::string::npos;) {
        text.erase(at, tree.root().string().size() + 1);
      }
      text = std::regex_replace(text, std::regex("Path 2:250/1 [0-9]+ [^\r]* UTC"), "Path 2:250/1 (when)");
      return std::regex_replace(text, std::regex("QH[0-9A-F]{6}"), "QH*");
    };
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(tree.root())) {
      const std::string name = fs::relative(entry.path(), tree.root()).string();
      if (!entry.is_regular_file() || name == "tick/hatch.cfg" || name == "outb/quild-hatch.serial" ||
          name == "outb/quild-tick.lock") {
        continue;
      }
      found[plain(name)] = plain(test::readFile(entry.path()));
    }
    return found;
  }

  test::TempTree tree;
};

// SIGKILL as quild-tick enters each of its system calls in turn (every n-th
// in a sanitizer build): the next
// run ends the toss, and the node is then exactly as after a toss that was
// never killed: the file filed once, listed once, queued once for 2:250/3
// with one TIC; the bad TIC in the bad folder with its note and file;
// nothing lost, nothing left over.
TEST_F(TickKillTest, ATossKilledAtAnyCallIsEndedByTheNextRun) {
  arrive();
  const test::KilledRun whole =
      test::runKilledAtCall(QUILD_TICK_BINARY, arguments(), tree.root(), test::driveEnvironment(tree.root()), 0);
  if (!whole.traced) GTEST_SKIP() << "this process may not trace its children (ptrace), so no kill at a call is made";
  ASSERT_EQ(whole.exitCode, 1) << "the bad TIC";
  const auto tossed = files();
  ASSERT_EQ(tossed.count("outb/QH*.TIC"), 1u);
  ASSERT_EQ(tossed.count("area/GAME.ZIP"), 1u);
  const int step = std::max(1, whole.calls / kKillPoints);
  for (int call = 1; call <= whole.calls; call += step) {
    SCOPED_TRACE("killed as it entered its system call " + std::to_string(call) + " of " + std::to_string(whole.calls));
    arrive();
    const test::KilledRun killed =
        test::runKilledAtCall(QUILD_TICK_BINARY, arguments(), tree.root(), test::driveEnvironment(tree.root()), call);
    const test::ProgramOutput next =
        test::runProgram(QUILD_TICK_BINARY, arguments(), tree.root(), test::driveEnvironment(tree.root()));
    EXPECT_LE(next.exitCode, 1) << next.err;
    EXPECT_EQ(files(), tossed) << next.out << next.err;
    if (HasFailure() || !killed.killed) break;
  }
}

}  // namespace
}  // namespace quild
