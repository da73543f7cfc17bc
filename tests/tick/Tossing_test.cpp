#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "fileecho/Crc32.h"
#include "platform/PosixFolders.h"
#include "platform/PosixHost.h"
#include "platform/ProcessStart.h"
#include "support/CountingFolders.h"
#include "support/HostDouble.h"
#include "support/TempTree.h"
#include "tick/Tick.h"

namespace quild::tick {
namespace {

namespace fs = std::filesystem;
using platform::DosError;

constexpr std::int64_t kNow = 1766526600;  // Tue Dec 23 21:50:00 2025 UTC
const std::string kDated = "2025-12-23 21:50:00 UTC ";
const std::string kGame = std::string("PK\x03\x04", 4) + std::string(3000, 'g');
const std::string kBadFile = "what a link without the password sent";
const std::string kOtherListed = "OTHER.ZIP     Another file\r\n";
const std::string kListed = kOtherListed + "GAME.ZIP      A fine game\r\n";
const std::string kReason = "the Pw line is not the password of 2:250/2";

std::string crcOf(const std::string& bytes) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", fileecho::crc32(bytes));
  return text;
}

std::string ticFor(const std::string& file, const std::string& bytes, const std::string& password) {
  return "Area NEWFILES\r\nOrigin 2:250/2\r\nFrom 2:250/2\r\nFile " + file + "\r\nSize " +
         std::to_string(bytes.size()) + "\r\nDesc A fine game\r\nCrc " + crcOf(bytes) +
         "\r\nCreated by hand\r\nPath 2:250/2 1766526000\r\nSeenby 2:250/1\r\nPw " + password + "\r\n";
}

struct TickRun {
  int status = -1;
  std::string out;
  std::string err;
  std::vector<std::string> log;
};

// A node whose inbound holds a good TIC with its file, which goes on to
// 2:250/3, and one with a wrong password with its file; quild-tick run in this process on the real host,
// each call of it counted and, as a test asks, failed.
class Node {
 public:
  Node() {
    for (const char* folder : {"inb", "bad", "outb", "area"}) tree.mkdir(folder);
    tree.write("tick/hatch.cfg",
               "ADDRESS 2:250/1\nOUTBOUND " + tree.path("outb").string() + "\nINBOUND " + tree.path("inb").string() +
                   "\nBAD " + tree.path("bad").string() + "\nAREA NEWFILES 2:250/2 2:250/3\nAREA-FOLDER NEWFILES " +
                   tree.path("area").string() + "\nPASSWORD 2:250/2 SECRET\nPASSWORD 2:250/3 SESAME\n");
    fs::permissions(tree.path("tick/hatch.cfg"), fs::perms(0600));
    tree.write("area/FILES.BBS", kOtherListed);
    tree.write("inb/GAME.ZIP", kGame);
    tree.write("inb/AB000001.TIC", ticFor("GAME.ZIP", kGame, "secret"));
    tree.write("inb/BAD.ZIP", kBadFile);
    tree.write("inb/AB000002.TIC", ticFor("BAD.ZIP", kBadFile, "guess"));
  }

  TickRun tick(const std::function<void(test::HostDouble&)>& prepare = {}) const {
    const std::vector<std::string> environment{"QUILD_DRIVE_C=" + tree.root().string()};
    platform::PosixHost real(environment);
    platform::PosixFolders realFolders;
    test::HostDouble host(real);
    test::CountingFolders folders(host.plan, realFolders);
    host.clock.fixed = kNow;
    if (prepare) prepare(host);
    TickRoles roles{{host.disk, host.handles, host.spooling, host.clock, host.signals}, folders};
    TickRun run;
    run.status = runTick(roles, host.terminal,
                         {{"--config=" + tree.path("tick/hatch.cfg").string()},
                          environment,
                          platform::processId(),
                          platform::processStartTime(),
                          platform::hostName(),
                          platform::processUserId(),
                          "bbs"});
    run.out = host.output();
    run.err = host.errors();
    run.log = host.log();
    EXPECT_EQ(host.openHandles(), 0) << "every handle closed";
    return run;
  }

  // Every file of the node but the configuration and the TIC serial, with
  // its bytes, its folder's path and the TIC serials in names and bytes
  // written as tossed() writes them.
  std::map<std::string, std::string> files() const {
    const auto plain = [&](std::string text) {
      for (std::size_t at; (at = text.find(tree.root().string() + "/")) != std::string::npos;) {
        text.erase(at, tree.root().string().size() + 1);
      }
      return std::regex_replace(text, std::regex("QH[0-9A-F]{6}"), "QH*");
    };
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(tree.root())) {
      const std::string name = fs::relative(entry.path(), tree.root()).string();
      if (entry.is_regular_file() && name != "tick/hatch.cfg" && name != "outb/quild-hatch.serial") {
        found[plain(name)] = plain(test::readFile(entry.path()));
      }
    }
    return found;
  }

  test::TempTree tree;
};

const std::string kForwarded =
    "Area NEWFILES\r\nOrigin 2:250/2\r\nFrom 2:250/1\r\nFile GAME.ZIP\r\nSize 3004\r\nDesc A fine game\r\nCrc " +
    crcOf(kGame) +
    "\r\nCreated by quild-tick " QUILD_VERSION
    "\r\nPath 2:250/2 1766526000\r\nPath 2:250/1 1766526600 Tue Dec 23 21:50:00 2025 UTC\r\n"
    "Seenby 2:250/1\r\nSeenby 2:250/2\r\nSeenby 2:250/3\r\nPw SESAME\r\n";

// The node after a toss: GAME.ZIP filed and listed, and queued for 2:250/3
// with its TIC; the bad TIC, its file and note in the bad folder. The TIC's
// name (its serial) as "QH*", the serial file left out, paths below the
// node's folder.
std::map<std::string, std::string> tossed() {
  return {
      {"area/FILES.BBS", kListed},
      {"area/GAME.ZIP", kGame},
      {"bad/AB000002.TIC", ticFor("BAD.ZIP", kBadFile, "guess")},
      {"bad/AB000002.TIC.why", kReason + "\n"},
      {"bad/BAD.ZIP", kBadFile},
      {"outb/00fa0003.flo", "^outb/quild-spool/QH*/GAME.ZIP\r\n^outb/QH*.TIC\r\n"},
      {"outb/QH*.TIC", kForwarded},
      {"outb/quild-spool/QH*/GAME.ZIP", kGame},
      {"outb/quild-tick.filed", "NEWFILES GAME.ZIP " + crcOf(kGame) + "\n"},
      {"outb/quild-tick.lock", ""},
  };
}

TEST(TossingTest, TheNodeTossedWithoutFaults) {
  const Node node;
  const TickRun run = node.tick();
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, kDated + "NEWFILES GAME.ZIP from 2:250/2: filed in " + node.tree.path("area").string() +
                         ", forwarded to 2:250/3\n" +
                         kDated + "NEWFILES BAD.ZIP from 2:250/2: bad: " + kReason + "\n");
  EXPECT_EQ(node.files(), tossed());
}

// Whatever call fails, nothing is lost or half made: each file is whole in
// the inbound, or in its place (the area's folder, the bad folder) with what
// goes with it, and a run without faults afterwards ends as the one above.
TEST(TossingTest, EveryCallFailedInTurnLosesNothingAndTheNextRunEndsTheToss) {
  const int calls = static_cast<int>(Node().tick().log.size());
  ASSERT_GT(calls, 30);
  for (const DosError error : {DosError::AccessDenied, DosError::None, DosError::GeneralFailure}) {
    for (int call = 1; call <= calls; ++call) {
      SCOPED_TRACE("call " + std::to_string(call) + ", error " + std::to_string(static_cast<int>(error)));
      const Node node;
      const TickRun run = node.tick([&](test::HostDouble& host) { host.failCall(call, error); });
      EXPECT_EQ(run.status, 1) << "the bad TIC, or the fault, makes it 1";
      const auto files = node.files();
      const auto has = [&](const std::string& name) { return files.contains(name); };
      EXPECT_NE(has("inb/GAME.ZIP"), has("area/GAME.ZIP")) << run.err;
      if (has("area/GAME.ZIP")) {
        EXPECT_EQ(files.at("area/GAME.ZIP"), kGame);
      }
      if (!has("inb/AB000001.TIC")) {
        EXPECT_EQ(files.at("outb/quild-tick.filed"), tossed().at("outb/quild-tick.filed"));
      }
      EXPECT_NE(has("inb/BAD.ZIP"), has("bad/BAD.ZIP")) << run.err;
      EXPECT_NE(has("inb/AB000002.TIC"), has("bad/AB000002.TIC")) << run.err;
      EXPECT_EQ(has("bad/AB000002.TIC"), has("bad/AB000002.TIC.why")) << run.err;
      for (const auto& [name, bytes] : files) {
        EXPECT_EQ(fs::path(name).filename().string().rfind(".quild", 0), std::string::npos) << name;
      }
      if (run.err.empty()) {
        EXPECT_EQ(files, tossed());
      }

      // A busy flag that a message said stays is taken away by hand, as the
      // sysop would: its holder, this process, still runs.
      if (run.err.find(".bsy stays") != std::string::npos) fs::remove(node.tree.path("outb/00fa0003.bsy"));
      const TickRun after = node.tick();
      EXPECT_EQ(after.status, has("inb/AB000002.TIC") ? 1 : 0) << after.err;
      EXPECT_EQ(after.err, "");
      EXPECT_EQ(node.files(), tossed()) << run.err;
    }
  }
}

// The record of filed files stays bounded: past its most lines it is
// written anew with the newest, the file just filed last.
TEST(TossingTest, TheRecordOfFiledFilesKeepsTheNewest) {
  const Node node;
  std::string record;
  for (int i = 0; i < 20000; ++i) record += "NEWFILES OLD" + std::to_string(i) + ".ZIP 0000ABCD\n";
  node.tree.write("outb/quild-tick.filed", record);
  const TickRun run = node.tick();
  EXPECT_EQ(run.err, "");
  const std::string kept = node.tree.read("outb/quild-tick.filed");
  EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 10000);
  EXPECT_TRUE(kept.starts_with("NEWFILES OLD10001.ZIP 0000ABCD\n")) << kept.substr(0, 40);
  EXPECT_TRUE(kept.ends_with("NEWFILES OLD19999.ZIP 0000ABCD\nNEWFILES GAME.ZIP " + crcOf(kGame) + "\n"));
  EXPECT_FALSE(node.tree.exists("outb/.quild-tick.filed.new"));
}

}  // namespace
}  // namespace quild::tick
