#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fileecho/Crc32.h"
#include "hatch/HexDigits.h"
#include "support/BinkdPair.h"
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
  std::map<std::string, std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const auto end = text.find("\r\n", at);
    const std::string line = text.substr(at, end - at);
    at = end == std::string::npos ? text.size() : end + 2;
    const auto blank = line.find(' ');
    std::string& value = lines[line.substr(0, blank)];
    if (!value.empty()) value += '|';
    value += line.substr(blank + 1);
  }
  return lines;
}

std::string bytesOf(std::size_t size, int seed) {
  std::string bytes;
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
  const std::map<std::string, std::string> uploads{
      {"GAME.ZIP", bytesOf(300000, 1)}, {"TOOL.ARJ", bytesOf(1, 2)}, {"EMPTY.TXT", ""}};
  tree.write(
      "quild.ctl",
      "UPLOAD c:\\up\r\nDOWNLOAD c:\\dl\r\nHATCH-LOCATION c:\\tick\\hatch\r\nHATCH-CONFIG c:\\tick\\hatch.cfg\r\n"
      "ECHO-OFF @echo off\r\nECHO-AREA newfiles\r\nHATCH-LOG c:\\tick\\hatch.log\r\n");
  tree.write("up/files.bbs", "GAME.ZIP  A fine   game\r\nTOOL.ARJ Tools\r\nEMPTY.TXT\r\n");
  for (const auto& [name, bytes] : uploads) tree.write("up/" + name, bytes);
  tree.mkdir("dl");
  tree.mkdir("tics");
  tree.write("tick/hatch.cfg", "ADDRESS 2:250/1\nOUTBOUND " + binkd.ourOutbound().string() +
                                   "\nFILES C:\\DL\nTICS C:\\TICS\nAREA NEWFILES 2:250/2\n"
                                   "AREADESC NEWFILES New uploads\nPASSWORD 2:250/2 FILEPW\n");
  fs::permissions(tree.path("tick/hatch.cfg"), fs::perms(0600));
  fs::create_symlink(QUILD_HATCH_BINARY, tree.path("tick/hatch"));

  const auto run = test::runProgram(QUILD_BINARY, {}, tree.root(), test::driveEnvironment(tree.root()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(test::withoutSummary(run.err), "");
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
  ASSERT_EQ(tics.size(), uploads.size());
  for (const auto& [name, bytes] : uploads) {
    SCOPED_TRACE(name);
    EXPECT_EQ(test::readFile(binkd.downlinkInbound() / name), bytes) << "arrived byte for byte";
    EXPECT_EQ(tree.read("dl/" + name), bytes) << "and stays in the download folder";
    auto& tic = tics[name];
    EXPECT_EQ(tic["Area"], "NEWFILES");
    EXPECT_EQ(tic["Areadesc"], "New uploads");
    EXPECT_EQ(tic["Origin"], "2:250/1");
    EXPECT_EQ(tic["From"], "2:250/1");
    EXPECT_EQ(tic["Size"], std::to_string(bytes.size()));
    EXPECT_EQ(tic["Crc"], hatch::upperHex(fileecho::crc32(bytes), 8));
    EXPECT_EQ(tic["Seenby"], "2:250/1|2:250/2");
    EXPECT_EQ(tic["Pw"], "FILEPW");
  }
  EXPECT_EQ(tics["GAME.ZIP"]["Desc"], "A fine game");
  EXPECT_EQ(tics["EMPTY.TXT"]["Desc"], "No description given") << "as QUILD writes it";
  // Sent, the TICs are gone ("^"), and so are the flow file and the flags.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(tree.path("tics"))) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"quild-hatch.serial"});
  EXPECT_TRUE(fs::is_empty(binkd.ourOutbound()));
  EXPECT_FALSE(tree.exists("up/files.bbs"));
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
  const auto busy = binkd.ourOutbound() / "00fa0002.bsy";
  tree.write(fs::relative(busy, tree.root()).string(), "4242 binkd\n");
  auto run =
      test::runProgram(QUILD_HATCH_BINARY, {"/cC:\\TICK\\HATCH.CFG", "/aNEWFILES", "/fGAME.ZIP", "/dA", "fine", "game"},
                       tree.root(), environment);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(test::undated(run.out), "GAME.ZIP hatched into NEWFILES, deferred for 2:250/2 (busy)\n");
  fs::remove(busy);

  binkd.startDownlink();
  EXPECT_FALSE(binkd.poll()) << "nothing is queued yet";
  EXPECT_FALSE(fs::exists(binkd.downlinkInbound() / "GAME.ZIP"));

  run = test::runProgram(QUILD_HATCH_BINARY, {"--flush", "/cC:\\TICK\\HATCH.CFG"}, tree.root(), environment);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(test::undated(run.out), "GAME.ZIP hatched into NEWFILES: now queued for 2:250/2\n");
  ASSERT_TRUE(binkd.poll()) << binkd.ourLog() << binkd.downlinkLog();
  EXPECT_EQ(test::readFile(binkd.downlinkInbound() / "GAME.ZIP"), game);
  std::vector<std::map<std::string, std::string>> tics;
  for (const auto& entry : fs::directory_iterator(binkd.downlinkInbound())) {
    if (entry.path().extension() == ".TIC") tics.push_back(ticLines(test::readFile(entry.path())));
  }
  ASSERT_EQ(tics.size(), 1u);
  EXPECT_EQ(tics[0]["File"], "GAME.ZIP");
  EXPECT_EQ(tics[0]["Crc"], hatch::upperHex(fileecho::crc32(game), 8));
  EXPECT_EQ(tics[0]["Seenby"], "2:250/1|2:250/2");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(tree.path("tics"))) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"quild-hatch.serial"}) << "the TIC sent, its record gone";
}

}  // namespace
}  // namespace quild
