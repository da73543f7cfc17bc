/*
 * Uses the README's own text as test data, so the test fails when the README and the programs no
 * longer agree. blockAfter cuts an indented example out of the README, replaced turns its fixed
 * paths into folders of a ReadmeNode's temporary tree, and the built programs run on the result.
 * The order matters: the configuration is written and checked first, then a file and its TIC are
 * put into ftn/inb for quild-tick to file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fileecho/Crc32.h"
#include "fileecho/HexDigits.h"
#include "support/ProgramRun.h"
#include "support/TempTree.h"

namespace quild {
namespace {

namespace fs = std::filesystem;
using test::TempTree;

// The lines of the first block indented by `indent` blanks after `after` in
// `text`, the indent taken off.
std::string blockAfter(const std::string& text, const std::string& after, std::size_t indent) {
  // A line belongs to the block while it starts with the whole margin, so an empty line ends the
  // block and a deeper indent keeps its extra blanks. If `after` or an indented line behind it is
  // not found, the result is empty.
  const std::string margin(indent, ' ');
  std::size_t at = text.find(after);
  if (at == std::string::npos) return "";
  at = text.find("\n" + margin, at);
  std::string block;
  while (at != std::string::npos && text.compare(at + 1, indent, margin) == 0) {
    const std::size_t end = text.find('\n', at + 1);
    // On a last line without a line break `end` is npos, and the huge count makes substr take all
    // that is left.
    block += text.substr(at + 1 + indent, end - at - 1 - indent) + "\n";
    at = end;
  }
  return block;
}

std::string replaced(std::string text, const std::vector<std::pair<std::string, std::string>>& changes) {
  for (const auto& [from, to] : changes) {
    // The search goes on behind the text just put in, so a `to` that contains `from` is not
    // replaced again. `from` must not be empty, or the search would never run out.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  }
  return text;
}

// The README's node, in a folder of its own: /var/spool/ftn is ftn/ there
// and the board's folder bbs/, with the folders its steps make.
struct ReadmeNode {
  // Must stay the first member: places and environment take their paths from it, and members are
  // initialised in the order of their declaration.
  TempTree tree;
  std::vector<std::pair<std::string, std::string>> places{{"/var/spool/ftn", tree.path("ftn").string()},
                                                          {"/var/log/binkd", tree.path("ftn").string()},
                                                          {"/srv/bbs", tree.path("bbs").string()}};
  std::vector<std::string> environment = test::driveEnvironment(tree.path("bbs"));

  ReadmeNode() {
    for (const char* folder :
         {"ftn/inb", "ftn/outb", "ftn/tic", "ftn/bad", "ftn/inb-unsec", "bbs/FILES/BBSFILES", "bbs/DL", "bbs/TICK"}) {
      tree.mkdir(folder);
    }
  }
  std::string config() const { return tree.path("bbs/TICK/HATCH.CFG").string(); }
};

// Steps 3 and 4 of the README's node: binkd reads the example's
// configuration, and the one the README shows passes the checks of
// quild-hatch and quild-tick; a TIC from the uplink is then filed into the
// area's folder with the log line the README shows.
TEST(NodeWalkThroughTest, TheReadmesConfigurationPassesTheChecksAndFilesTheUplinksFile) {
  ReadmeNode node;
  auto& tree = node.tree;
  const std::string readme = test::readFile(std::string(QUILD_SOURCE_DIR) + "/README.md");
  const std::string config = blockAfter(readme, "4. The node's configuration", 7);
  // blockAfter reports a changed heading or indent only as an empty string, so the test stops here
  // before it writes a useless configuration.
  ASSERT_NE(config.find("AREA-FOLDER BBSFILES"), std::string::npos) << config;
  tree.write("bbs/TICK/HATCH.CFG", replaced(config, node.places));
  // By default fs::permissions replaces the whole mode, so the file becomes 0600 and group and
  // others have no access.
  fs::permissions(node.config(), fs::perms::owner_read | fs::perms::owner_write);

  const std::string binkd = test::readFile(std::string(QUILD_SOURCE_DIR) + "/examples/binkd/binkd.cfg");
  tree.write("ftn/binkd.cfg", replaced(binkd, node.places));
  // binkd is optional: where it is not installed, the rest of the test still runs.
  if (fs::exists("/usr/sbin/binkd")) {
    const auto read = test::runProgram("/usr/sbin/binkd", {"-d", tree.path("ftn/binkd.cfg").string()}, tree.root(),
                                       {"PATH=/usr/bin:/bin"});
    EXPECT_EQ(read.exitCode, 0) << read.out << read.err;
  }

  const auto hatchCheck =
      test::runProgram(QUILD_HATCH_BINARY, {"--check", "/c" + node.config()}, tree.root(), node.environment);
  EXPECT_EQ(hatchCheck.exitCode, 0) << hatchCheck.out << hatchCheck.err;
  const auto tickCheck =
      test::runProgram(QUILD_TICK_BINARY, {"--check", "--config=" + node.config()}, tree.root(), node.environment);
  EXPECT_EQ(tickCheck.exitCode, 0) << tickCheck.out << tickCheck.err;
  // Exit status 0 is not enough; a remark on either stream fails the test too.
  EXPECT_EQ(tickCheck.out + tickCheck.err, "");

  // Size and Crc in the TIC are worked out from these same 22 bytes, so the announcement fits the
  // file.
  const std::string game = "a game from the uplink";
  tree.write("ftn/inb/GAME.ZIP", game);
  tree.write("ftn/inb/UP000001.TIC", "Area BBSFILES\r\nOrigin 2:250/10\r\nFrom 2:250/10\r\nFile GAME.ZIP\r\nSize " +
                                         std::to_string(game.size()) +
                                         "\r\nDesc A fine game\r\nCreated by the uplink\r\nCrc " +
                                         fileecho::upperHex(fileecho::crc32(game), 8) + "\r\nPath 2:250/10 " +
                                         std::to_string(std::time(nullptr)) +
                                         " its date\r\nSeenby 2:250/10\r\nSeenby 2:250/1\r\nPw UPLINKPW\r\n");
  const auto toss = test::runProgram(QUILD_TICK_BINARY, {"--config=" + node.config()}, tree.root(), node.environment);
  EXPECT_EQ(toss.exitCode, 0) << toss.out << toss.err;
  const std::string shown = blockAfter(readme, "7. Watch it work.", 7);
  // The date, the time and "UTC" with its blank take 24 characters. They differ from run to run,
  // so both lines are compared from character 24 on.
  ASSERT_EQ(shown.compare(0, 24, "2026-12-24 14:00:05 UTC "), 0) << shown;
  // substr throws when it starts beyond the end, so a shorter output has to stop the test first.
  ASSERT_GE(toss.out.size(), 24u);
  EXPECT_EQ(toss.out.substr(24), replaced(shown.substr(24), node.places)) << "the line the README shows";
  EXPECT_EQ(tree.read("bbs/FILES/BBSFILES/GAME.ZIP"), game);
  // The name is padded to 14 columns, and the text of the TIC's Desc line follows.
  EXPECT_EQ(tree.read("bbs/FILES/BBSFILES/FILES.BBS"), "GAME.ZIP      A fine game\r\n");
}

}  // namespace
}  // namespace quild
