#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fileecho/Crc32.h"
#include "fileecho/HexDigits.h"
#include "support/BinkdNodes.h"
#include "support/BoardUsers.h"
#include "support/ProgramRun.h"
#include "support/TempTree.h"

namespace quild {
namespace {

namespace fs = std::filesystem;
using test::BinkdNode;
using test::BinkdNodes;
using test::TempTree;

// A TIC's lines by keyword, each keyword's values in their order.
std::map<std::string, std::vector<std::string>> ticLines(const std::string& text) {
  std::map<std::string, std::vector<std::string>> lines;
  for (std::size_t at = 0; at < text.size();) {
    const auto end = text.find("\r\n", at);
    const std::string line = text.substr(at, end - at);
    at = end == std::string::npos ? text.size() : end + 2;
    const auto blank = line.find(' ');
    lines[line.substr(0, blank)].push_back(blank == std::string::npos ? "" : line.substr(blank + 1));
  }
  return lines;
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The flow files of an outbound and what they list.
std::string flowFiles(const fs::path& outbound) {
  std::string flows;
  for (const auto& name : namesIn(outbound)) {
    if (name.size() == 12 && name.substr(9) == "flo") flows += name + ":\n" + test::readFile(outbound / name);
  }
  return flows;
}

// Whether a file holds exactly the bytes it should; else where they part,
// which says more than thousands of bytes printed.
::testing::AssertionResult sameBytes(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  return ::testing::AssertionFailure() << got.size() << " bytes, not " << want.size() << "; they differ from byte "
                                       << at;
}

std::string bytesOf(std::size_t size, int seed) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>((i * 131 + static_cast<std::size_t>(seed)) % 256);
  return bytes;
}

// A TIC as an uplink's file echo processor sends it to us, 2:250/1.
struct Tic {
  std::string area = "TICKAREA";
  std::string file = "GAME.ZIP";
  std::string from = "2:250/10";
  std::string pw = "UPLINKPW";
  std::string crc;  // of the bytes, when empty
  std::string text(const std::string& bytes) const {
    const std::string now = std::to_string(std::time(nullptr));
    return "Area " + area + "\r\nOrigin 2:250/10\r\nFrom " + from + "\r\nFile " + file + "\r\nSize " +
           std::to_string(bytes.size()) + "\r\nDesc A fine game\r\nCreated by the uplink's hatch\r\nCrc " +
           (crc.empty() ? fileecho::upperHex(fileecho::crc32(bytes), 8) : crc) + "\r\nPath 2:250/10 " + now +
           " the uplink's date\r\nSeenby 2:250/10\r\nSeenby 2:250/1\r\nPw " + pw + "\r\n";
  }
};

// Three nodes: the uplink 2:250/10, whose file echo TICKAREA we receive;
// ours, 2:250/1, the board, which files TICKAREA's files into C:\AREAS\TICK
// and forwards them, and announces its own uploads in NEWFILES; and the
// downlink 2:250/2, which gets both areas. A stranger, 2:250/99, that ours
// does not know, calls in too.
struct ThreeNodes {
  TempTree tree;
  BinkdNodes nodes{tree.path("nodes")};
  BinkdNode& uplink = nodes.add("uplink", "2:250/10");
  BinkdNode& ours = nodes.add("ours", "2:250/1");
  BinkdNode& downlink = nodes.add("downlink", "2:250/2");
  BinkdNode& stranger = nodes.add("stranger", "2:250/99");

  ThreeNodes() {
    BinkdNodes::link(uplink, ours, "UpSession");
    BinkdNodes::link(ours, downlink, "DownSession");
    stranger.know(ours, "-");
    tree.mkdir("uplink-files");
    uplink.writeHatchConfig("FILES " + tree.path("uplink-files").string() +
                            "\nLISTING NONE\nAREA TICKAREA 2:250/1\nPASSWORD 2:250/1 UPLINKPW\n");
    ours.writeHatchConfig(
        "FILES C:\\DL\nAREA NEWFILES 2:250/2\nAREA TICKAREA 2:250/10 2:250/2\nPASSWORD 2:250/10 UPLINKPW\n"
        "PASSWORD 2:250/2 DOWNPW\nAREA-FOLDER TICKAREA C:\\AREAS\\TICK\n");
    tree.mkdir("DL");
    tree.mkdir("AREAS/TICK");
    tree.mkdir("send");
  }

  // quild-tick by hand on our node, C: the test's folder.
  test::ProgramOutput tick() const {
    return test::runProgram(QUILD_TICK_BINARY, {"--config=" + ours.hatchConfig().string()}, tree.root(),
                            test::driveEnvironment(tree.root()));
  }

  // The uplink (or `sender`) sends `tic` as `ticName`, after the file it
  // names with `bytes` unless `withFile` is false; ours receives them.
  void deliver(const Tic& tic, const std::string& bytes, const std::string& ticName, bool withFile = true,
               BinkdNode* sender = nullptr) {
    BinkdNode& from = sender ? *sender : uplink;
    std::vector<fs::path> files;
    if (withFile) {
      tree.write("send/" + tic.file, bytes);
      files.push_back(tree.path("send/" + tic.file));
    }
    tree.write("send/" + ticName, tic.text(bytes));
    files.push_back(tree.path("send/" + ticName));
    from.send(ours, files);
    ASSERT_TRUE(from.poll({&ours})) << from.log() << ours.log();
  }
};

// A line of quild-tick's log without its date and time.
std::string undated(const std::string& line) {
  return line.size() > 24 && line.compare(19, 5, " UTC ") == 0 ? line.substr(24) : "undated: " + line;
}

// The whole cycle: the uplink hatches with quild-hatch; binkd brings the
// file and its TIC; binkd's exec runs quild-tick, as the example's line
// does; it files the file and forwards it; and the board's own upload goes
// out through quild on the same node. The downlink gets both, each with a
// TIC that names every system on the way.
TEST(TickNodesTest, AFileFromTheUplinkIsFiledAndForwardedAndTheBoardsUploadGoesOutBesideIt) {
  if (!BinkdNodes::available()) {
    GTEST_SKIP() << BinkdNodes::kProgram << " is missing: install Debian's binkd (scripts/install-deps does as root)";
  }
  ThreeNodes node;
  auto& tree = node.tree;
  // binkd's exec line from the example, for our node's folders.
  std::string exec = test::readFile(std::string(QUILD_SOURCE_DIR) + "/examples/binkd/binkd.cfg");
  exec = exec.substr(exec.find("\nexec ") + 1);
  exec = exec.substr(0, exec.find('\n'));
  for (const auto& [from, to] :
       std::vector<std::pair<std::string, std::string>>{{"/srv/bbs/TICK/HATCH.CFG", node.ours.hatchConfig().string()},
                                                        {"/usr/bin/quild-tick", QUILD_TICK_BINARY},
                                                        {"/srv/bbs", tree.root().string()}}) {
    const auto at = exec.find(from);
    ASSERT_NE(at, std::string::npos) << exec;
    exec.replace(at, from.size(), to);
  }
  node.ours.addBinkdLine(exec);
  node.ours.start();
  node.downlink.start();

  const std::string game = bytesOf(200000, 1);
  tree.write("uplink-files/GAME.ZIP", game);
  const auto hatched =
      test::runProgram(QUILD_HATCH_BINARY,
                       {"/c" + node.uplink.hatchConfig().string(), "/aTICKAREA", "/fGAME.ZIP", "/dA", "fine", "game"},
                       tree.root(), test::driveEnvironment(tree.root()));
  ASSERT_EQ(hatched.exitCode, 0) << hatched.err;
  ASSERT_TRUE(node.uplink.poll({&node.ours})) << node.uplink.log() << node.ours.log();
  // binkd logs the status of what its exec ran once it has ended: 0.
  ASSERT_TRUE(node.ours.waitForLog("] rc=0")) << test::readFile(node.ours.folder() / "console.out");

  EXPECT_TRUE(sameBytes(tree.read("AREAS/TICK/GAME.ZIP"), game)) << "filed byte for byte";
  EXPECT_EQ(tree.read("AREAS/TICK/FILES.BBS"), "GAME.ZIP      A fine game\r\n");
  const std::string console = test::readFile(node.ours.folder() / "console.out");
  EXPECT_NE(console.find(" UTC TICKAREA GAME.ZIP from 2:250/10: filed in "), std::string::npos) << console;
  EXPECT_NE(console.find(", forwarded to 2:250/2\n"), std::string::npos) << console;

  // The board's upload, hatched by quild with quild-hatch as its Hatch.
  tree.write("QUILD.CTL",
             "UPLOAD c:\\up\r\nDOWNLOAD c:\\dl\r\nHATCH-LOCATION c:\\tick\\hatch\r\nHATCH-CONFIG "
             "c:\\nodes\\ours\\hatch.cfg\r\nECHO-AREA newfiles\r\n");
  const std::string upload = bytesOf(3000, 2);
  tree.write("UP/FILES.BBS", "TOOL.ARJ Our own tool\r\n");
  tree.write("UP/TOOL.ARJ", upload);
  fs::create_directories(tree.path("TICK"));
  fs::create_symlink(QUILD_HATCH_BINARY, tree.path("TICK/HATCH"));
  const auto quild = test::runProgram(QUILD_BINARY, {}, tree.root(), test::driveEnvironment(tree.root()));
  ASSERT_EQ(quild.exitCode, 0) << quild.out << quild.err;

  ASSERT_TRUE(node.ours.poll({&node.downlink})) << node.ours.log() << node.downlink.log();
  const auto in = node.downlink.inbound();
  EXPECT_TRUE(sameBytes(test::readFile(in / "GAME.ZIP"), game)) << "forwarded byte for byte";
  EXPECT_TRUE(sameBytes(test::readFile(in / "TOOL.ARJ"), upload)) << "the board's upload goes out as before";
  std::map<std::string, std::map<std::string, std::vector<std::string>>> tics;  // by their File line
  for (const auto& name : namesIn(in)) {
    if (fs::path(name).extension() == ".TIC") {
      auto lines = ticLines(test::readFile(in / name));
      tics[lines["File"].at(0)] = lines;
    }
  }
  ASSERT_EQ(tics.size(), 2u) << namesIn(in).size();
  auto& forwarded = tics["GAME.ZIP"];
  EXPECT_EQ(forwarded["Area"], std::vector<std::string>{"TICKAREA"});
  EXPECT_EQ(forwarded["Origin"], std::vector<std::string>{"2:250/10"});
  EXPECT_EQ(forwarded["From"], std::vector<std::string>{"2:250/1"});
  EXPECT_EQ(forwarded["Pw"], std::vector<std::string>{"DOWNPW"}) << "the downlink's password, not the uplink's";
  EXPECT_EQ(forwarded["Crc"], std::vector<std::string>{fileecho::upperHex(fileecho::crc32(game), 8)});
  EXPECT_EQ(forwarded["Size"], std::vector<std::string>{std::to_string(game.size())});
  EXPECT_EQ(forwarded["Desc"], std::vector<std::string>{"A fine game"});
  ASSERT_EQ(forwarded["Path"].size(), 2u);
  EXPECT_EQ(forwarded["Path"][0].rfind("2:250/10 ", 0), 0u) << forwarded["Path"][0];
  EXPECT_EQ(forwarded["Path"][1].rfind("2:250/1 ", 0), 0u) << forwarded["Path"][1];
  auto seenby = forwarded["Seenby"];
  std::sort(seenby.begin(), seenby.end());
  EXPECT_EQ(seenby, (std::vector<std::string>{"2:250/1", "2:250/10", "2:250/2"}));
  EXPECT_EQ(tics["TOOL.ARJ"]["Area"], std::vector<std::string>{"NEWFILES"});
  EXPECT_EQ(tics["TOOL.ARJ"]["Path"].size(), 1u);

  EXPECT_EQ(namesIn(node.ours.inbound()), std::vector<std::string>{}) << "the inbound is left empty";
  EXPECT_EQ(namesIn(node.ours.badFolder()), std::vector<std::string>{});
  EXPECT_EQ(flowFiles(node.ours.outbound()), "") << "everything was sent";
  EXPECT_EQ(flowFiles(node.uplink.outbound()), "") << "nothing goes back to the sender";
}

// A TIC that ours must not take, and how to bring it.
struct BadTic {
  const char* what;
  std::function<void(ThreeNodes&)> arrive;
  std::string reason;             // the .why line and the log's after "bad: ", without its LF
  std::vector<std::string> bad;   // what the bad folder holds
  std::vector<std::string> left;  // what stays in the inbound
};

const std::string kGame = bytesOf(5000, 3);

Tic changed(const std::function<void(Tic&)>& change) {
  Tic tic;
  change(tic);
  return tic;
}

// Each bad TIC goes to the bad folder with its file and a line that says
// why (a TIC that is a symbolic link stays where it is, told each run);
// nothing is filed, nothing forwarded, nothing followed.
TEST(TickNodesTest, EveryBadTicEndsInTheBadFolderWithItsReason) {
  if (!BinkdNodes::available()) {
    GTEST_SKIP() << BinkdNodes::kProgram << " is missing: install Debian's binkd (scripts/install-deps does as root)";
  }
  const BadTic cases[] = {
      {"wrong password",
       [](ThreeNodes& n) { n.deliver(changed([](Tic& t) { t.pw = "GUESSED"; }), kGame, "BAD00001.TIC"); },
       "the Pw line is not the password of 2:250/10",
       {"BAD00001.TIC", "BAD00001.TIC.why", "GAME.ZIP"},
       {}},
      {"wrong Crc",
       [](ThreeNodes& n) { n.deliver(changed([](Tic& t) { t.crc = "DEADBEEF"; }), kGame, "BAD00002.TIC"); },
       "\"GAME.ZIP\" has the Crc " + fileecho::upperHex(fileecho::crc32(kGame), 8) +
           ", not the DEADBEEF of the Crc line",
       {"BAD00002.TIC", "BAD00002.TIC.why", "GAME.ZIP"},
       {}},
      {"unknown area",
       [](ThreeNodes& n) { n.deliver(changed([](Tic& t) { t.area = "NOSUCH"; }), kGame, "BAD00003.TIC"); },
       "the area \"NOSUCH\" is not configured",
       {"BAD00003.TIC", "BAD00003.TIC.why", "GAME.ZIP"},
       {}},
      {"sender not a link",
       [](ThreeNodes& n) { n.deliver(changed([](Tic& t) { t.from = "2:250/99"; }), kGame, "BAD00004.TIC"); },
       "2:250/99 is no link of the area TICKAREA",
       {"BAD00004.TIC", "BAD00004.TIC.why", "GAME.ZIP"},
       {}},
      {"a link's TIC in the non-secure inbound",
       [](ThreeNodes& n) { n.deliver(Tic{}, kGame, "BAD00005.TIC", true, &n.stranger); },
       "from 2:250/10 in the non-secure inbound, but that link has a password",
       {"BAD00005.TIC", "BAD00005.TIC.why", "GAME.ZIP"},
       {}},
      {"a name with a folder",
       [](ThreeNodes& n) { n.deliver(changed([](Tic& t) { t.file = "../GAME.ZIP"; }), kGame, "BAD00006.TIC", false); },
       "File \"../GAME.ZIP\" is not a plain 8.3 name",
       {"BAD00006.TIC", "BAD00006.TIC.why"},
       {}},
      {"a name that is not 8.3",
       [](ThreeNodes& n) { n.deliver(changed([](Tic& t) { t.file = "LongGameName.tar.gz"; }), kGame, "BAD00007.TIC"); },
       "File \"LongGameName.tar.gz\" is not a plain 8.3 name",
       {"BAD00007.TIC", "BAD00007.TIC.why", "LongGameName.tar.gz"},
       {}},
      {"a symbolic link in the inbound for its file",
       [](ThreeNodes& n) {
         n.tree.write("secret/GAME.ZIP", kGame);
         fs::create_symlink(n.tree.path("secret/GAME.ZIP"), n.ours.inbound() / "GAME.ZIP");
         n.deliver(Tic{}, kGame, "BAD00008.TIC", false);
       },
       "\"GAME.ZIP\" in the inbound is no ordinary file",
       {"BAD00008.TIC", "BAD00008.TIC.why"},
       {"GAME.ZIP"}},
      {"a symbolic link in the inbound for a TIC",
       [](ThreeNodes& n) {
         n.tree.write("secret/LINK0001.TIC", Tic{}.text(kGame));
         fs::create_symlink(n.tree.path("secret/LINK0001.TIC"), n.ours.inbound() / "LINK0001.TIC");
         n.tree.write("send/GAME.ZIP", kGame);
         n.uplink.send(n.ours, {n.tree.path("send/GAME.ZIP")});
         ASSERT_TRUE(n.uplink.poll({&n.ours}));
       },
       "\"LINK0001.TIC\" is no ordinary file, and stays in the inbound untouched",
       {},
       {"GAME.ZIP", "LINK0001.TIC"}},
  };
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.what);
    ThreeNodes node;
    node.ours.start();
    bad.arrive(node);
    const auto run = node.tick();
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    EXPECT_NE(run.out.find(": bad: " + bad.reason + "\n"), std::string::npos) << run.out;
    if (!bad.bad.empty()) {
      EXPECT_EQ(test::readFile(node.ours.badFolder() / (bad.bad.front() + ".why")), bad.reason + "\n")
          << "the log says it in the same words";
    }
    auto expected = bad.bad;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(node.ours.badFolder()), expected);
    if (fs::exists(node.ours.badFolder() / "GAME.ZIP")) {
      EXPECT_TRUE(sameBytes(test::readFile(node.ours.badFolder() / "GAME.ZIP"), kGame)) << "moved there as it came";
    }
    EXPECT_EQ(namesIn(node.tree.path("AREAS/TICK")), std::vector<std::string>{}) << "nothing filed";
    EXPECT_EQ(flowFiles(node.ours.outbound()), "") << "nothing forwarded";
    if (node.tree.exists("secret")) {
      for (const auto& name : namesIn(node.tree.path("secret"))) {
        EXPECT_FALSE(fs::is_symlink(node.tree.path("secret/" + name))) << "nothing followed";
      }
      EXPECT_EQ(namesIn(node.tree.path("secret")).size(), 1u) << "nothing followed";
    }
    auto left = namesIn(node.ours.inbound());
    const auto nonsecure = namesIn(node.ours.nonsecureInbound());
    left.insert(left.end(), nonsecure.begin(), nonsecure.end());
    EXPECT_EQ(left, bad.left);
  }
}

// A TIC whose file has not come waits for it, counted from when the TIC
// came in; once MISSING-FILE-HOURS have passed (0: at once), it goes to the
// bad folder.
TEST(TickNodesTest, ATicWithoutItsFileWaitsThenGoesBad) {
  if (!BinkdNodes::available()) {
    GTEST_SKIP() << BinkdNodes::kProgram << " is missing: install Debian's binkd (scripts/install-deps does as root)";
  }
  ThreeNodes node;
  node.ours.start();
  node.deliver(Tic{}, kGame, "LOST0001.TIC", false);
  auto run = node.tick();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(undated(run.out), "TICKAREA GAME.ZIP from 2:250/10: waiting for the file\n");
  EXPECT_EQ(namesIn(node.ours.inbound()), std::vector<std::string>{"LOST0001.TIC"});

  // No wait at all: bad at the next run.
  node.ours.writeHatchConfig(
      "FILES C:\\DL\nAREA NEWFILES 2:250/2\nAREA TICKAREA 2:250/10 2:250/2\nPASSWORD 2:250/10 UPLINKPW\n"
      "PASSWORD 2:250/2 DOWNPW\nAREA-FOLDER TICKAREA C:\\AREAS\\TICK\nMISSING-FILE-HOURS 0\n");
  run = node.tick();
  EXPECT_EQ(run.exitCode, 1) << run.err;
  const std::string why = test::readFile(node.ours.badFolder() / "LOST0001.TIC.why");
  EXPECT_EQ(undated(run.out), "TICKAREA GAME.ZIP from 2:250/10: bad: " + why);
  EXPECT_EQ(namesIn(node.ours.badFolder()), (std::vector<std::string>{"LOST0001.TIC", "LOST0001.TIC.why"}));
  EXPECT_EQ(namesIn(node.ours.inbound()), std::vector<std::string>{});
  EXPECT_EQ(flowFiles(node.ours.outbound()), "");
}

// The same file delivered a second time (a new TIC, the same area, name and
// Crc) is a duplicate: logged, taken out of the inbound, not bad, and not
// forwarded again.
TEST(TickNodesTest, ASecondDeliveryOfTheSameFileIsADuplicate) {
  if (!BinkdNodes::available()) {
    GTEST_SKIP() << BinkdNodes::kProgram << " is missing: install Debian's binkd (scripts/install-deps does as root)";
  }
  ThreeNodes node;
  node.ours.start();
  node.deliver(Tic{}, kGame, "GAME0001.TIC");
  auto run = node.tick();
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const std::string queued = flowFiles(node.ours.outbound());
  ASSERT_NE(queued, "");

  node.deliver(Tic{}, kGame, "GAME0002.TIC");
  run = node.tick();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(undated(run.out), "TICKAREA GAME.ZIP from 2:250/10: duplicate\n");
  EXPECT_EQ(namesIn(node.ours.inbound()), std::vector<std::string>{});
  EXPECT_EQ(namesIn(node.ours.badFolder()), std::vector<std::string>{});
  EXPECT_TRUE(sameBytes(node.tree.read("AREAS/TICK/GAME.ZIP"), kGame));
  EXPECT_EQ(node.tree.read("AREAS/TICK/FILES.BBS"), "GAME.ZIP      A fine game\r\n") << "listed once";
  EXPECT_EQ(flowFiles(node.ours.outbound()), queued) << "forwarded once";
}

}  // namespace
}  // namespace quild

namespace quild {
namespace {

// binkd keeps a second GAME.ZIP of other bytes that arrives before the first
// is filed as GAME.ZIP.1; each TIC finds its own file by its Size and Crc,
// and the file that came last is the one the area keeps, whatever the
// names of their TICs.
TEST(TickNodesTest, AFileThatBinkdRenamedOnArrivalIsFoundByItsSizeAndCrc) {
  if (!BinkdNodes::available()) {
    GTEST_SKIP() << BinkdNodes::kProgram << " is missing: install Debian's binkd (scripts/install-deps does as root)";
  }
  ThreeNodes node;
  node.ours.start();
  const std::string older = bytesOf(4000, 5);
  const std::string newer = bytesOf(6000, 6);
  node.deliver(Tic{}, older, "GAME0002.TIC");
  node.deliver(Tic{}, newer, "GAME0001.TIC");
  ASSERT_EQ(namesIn(node.ours.inbound()),
            (std::vector<std::string>{"GAME.ZIP", "GAME.ZIP.1", "GAME0001.TIC", "GAME0002.TIC"}));
  ASSERT_TRUE(sameBytes(test::readFile(node.ours.inbound() / "GAME.ZIP.1"), newer));

  const auto run = node.tick();
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2) << run.out;
  EXPECT_EQ(run.out.find(": bad: "), std::string::npos) << run.out;
  EXPECT_EQ(namesIn(node.ours.inbound()), std::vector<std::string>{});
  EXPECT_EQ(namesIn(node.ours.badFolder()), std::vector<std::string>{});
  EXPECT_TRUE(sameBytes(node.tree.read("AREAS/TICK/GAME.ZIP"), newer)) << "the file that came last replaces the other";
  EXPECT_EQ(node.tree.read("AREAS/TICK/FILES.BBS"), "GAME.ZIP      A fine game\r\n");
}

}  // namespace
}  // namespace quild

namespace quild {
namespace {

// binkd gives a received file the sender's time, so a TIC made two days
// before its link fetched it arrives with that old time; its file may come
// in a later session, and until then it waits like any other.
TEST(TickNodesTest, AnOldTicThatArrivesWithoutItsFileWaits) {
  if (!BinkdNodes::available()) {
    GTEST_SKIP() << BinkdNodes::kProgram << " is missing: install Debian's binkd (scripts/install-deps does as root)";
  }
  ThreeNodes node;
  node.ours.start();
  node.tree.write("send/OLD00001.TIC", Tic{}.text(kGame));
  fs::last_write_time(node.tree.path("send/OLD00001.TIC"), fs::file_time_type::clock::now() - std::chrono::hours(48));
  node.uplink.send(node.ours, {node.tree.path("send/OLD00001.TIC")});
  ASSERT_TRUE(node.uplink.poll({&node.ours})) << node.uplink.log() << node.ours.log();

  const auto run = node.tick();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(undated(run.out), "TICKAREA GAME.ZIP from 2:250/10: waiting for the file\n");
  EXPECT_EQ(namesIn(node.ours.inbound()), std::vector<std::string>{"OLD00001.TIC"});
  EXPECT_EQ(namesIn(node.ours.badFolder()), std::vector<std::string>{});
}

}  // namespace
}  // namespace quild

namespace quild {
namespace {

// The names binkd gives what it is still receiving.
std::vector<std::string> partialFiles(const fs::path& inbound) {
  std::vector<std::string> partial;
  for (const auto& name : namesIn(inbound)) {
    const auto extension = fs::path(name).extension();
    if (extension == ".dt" || extension == ".hr") partial.push_back(name);
  }
  return partial;
}

// A session cut off halfway leaves binkd's partial file in the inbound,
// beside the TIC of an earlier session that names it. quild-tick leaves both
// alone; the next session resumes the file, and the next run files it.
TEST(TickNodesTest, AFileCutOffHalfwayIsLeftUntilTheNextSessionCompletesIt) {
  if (!BinkdNodes::available()) {
    GTEST_SKIP() << BinkdNodes::kProgram << " is missing: install Debian's binkd (scripts/install-deps does as root)";
  }
  ThreeNodes node;
  // Slow enough that the session is cut off with the file half there.
  node.uplink.addBinkdLine("limit-rate all 2M BIG.ZIP");
  node.ours.start();
  const std::string big = bytesOf(4 << 20, 7);
  node.tree.write("send/BIG.ZIP", big);
  node.tree.write("send/BIG00001.TIC", changed([](Tic& t) { t.file = "BIG.ZIP"; }).text(big));
  // The TIC first, on its own, as a sender that does not keep to the
  // file-first order would send it.
  node.uplink.send(node.ours, {node.tree.path("send/BIG00001.TIC")});
  ASSERT_TRUE(node.uplink.poll({&node.ours})) << node.uplink.log();
  node.uplink.send(node.ours, {node.tree.path("send/BIG.ZIP")});
  const auto inbound = node.ours.inbound();
  ASSERT_TRUE(node.uplink.pollKilledWhen([&] {
    for (const auto& name : partialFiles(inbound)) {
      std::error_code error;
      if (fs::path(name).extension() == ".dt" && fs::file_size(inbound / name, error) > (1u << 20)) return true;
    }
    return false;
  })) << "the session ended before it could be cut off";
  EXPECT_TRUE(node.ours.waitForLog("receiving of BIG.ZIP interrupted")) << node.ours.log();
  node.ours.stop();
  const auto partial = partialFiles(inbound);
  ASSERT_FALSE(partial.empty()) << namesIn(inbound).size();

  auto run = node.tick();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(undated(run.out), "TICKAREA BIG.ZIP from 2:250/10: waiting for the file\n");
  EXPECT_EQ(partialFiles(inbound), partial) << "what binkd is receiving stays where it is";
  EXPECT_TRUE(fs::exists(inbound / "BIG00001.TIC"));
  EXPECT_EQ(namesIn(node.ours.badFolder()), std::vector<std::string>{});
  EXPECT_FALSE(node.tree.exists("AREAS/TICK/BIG.ZIP"));

  // The killed binkd left its flags (.bsy, .csy), as a crash does; binkd
  // takes them away once kill-old-bsy says they are stale.
  for (const auto& name : namesIn(node.uplink.outbound())) {
    const auto extension = fs::path(name).extension();
    if (extension == ".bsy" || extension == ".csy") fs::remove(node.uplink.outbound() / name);
  }
  node.ours.start();
  ASSERT_TRUE(node.uplink.poll({&node.ours}, std::chrono::seconds(60))) << node.uplink.log() << node.ours.log();
  run = node.tick();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.find(": bad: "), std::string::npos) << run.out;
  EXPECT_TRUE(sameBytes(node.tree.read("AREAS/TICK/BIG.ZIP"), big));
  EXPECT_EQ(namesIn(inbound), std::vector<std::string>{});
}

}  // namespace
}  // namespace quild

namespace quild {
namespace {

// The README's node: binkd runs as a user of its own, whose group holds its
// folders (set-group-ID, 2770), and quild-tick runs as the board's user, a
// member of that group, with the umask of its unit. Each reads, writes and
// removes what the other made: the board files and forwards what binkd
// received, and binkd sends what the board queued.
TEST(TickNodesTest, BinkdsUserAndTheBoardsUserShareTheNode) {
  if (!BinkdNodes::available()) {
    GTEST_SKIP() << BinkdNodes::kProgram << " is missing: install Debian's binkd (scripts/install-deps does as root)";
  }
  std::string why;
  if (!test::BoardUsers::ready(why)) GTEST_SKIP() << why;
  ThreeNodes node;
  for (const auto& folder : {node.tree.root(), node.tree.path("nodes")}) fs::permissions(folder, fs::perms(0755));
  node.ours.runAs(test::BoardUsers::kBinkd, test::BoardUsers::kGroup);
  for (const auto& folder : {node.ours.inbound(), node.ours.nonsecureInbound(), node.ours.outbound(),
                             node.ours.ticFolder(), node.ours.badFolder()}) {
    fs::permissions(folder, fs::perms(02770));
  }
  const std::string board = test::BoardUsers::kBoard;
  const passwd* user = ::getpwnam(board.c_str());
  ASSERT_NE(user, nullptr);
  for (const auto& path : {node.ours.hatchConfig(), node.tree.path("AREAS/TICK")}) {
    ASSERT_EQ(::chown(path.c_str(), user->pw_uid, user->pw_gid), 0) << path;
  }
  node.ours.start();
  node.downlink.start();
  node.deliver(Tic{}, kGame, "GAME0001.TIC");

  const auto run = test::runProgram(
      "/usr/bin/setpriv",
      {"--reuid=" + board, "--regid=" + std::to_string(user->pw_gid), "--init-groups", "/bin/sh", "-c",
       "umask 007 && exec \"$0\" \"$@\"", QUILD_TICK_BINARY, "--config=" + node.ours.hatchConfig().string()},
      node.tree.root(), test::driveEnvironment(node.tree.root()));
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(undated(run.out), "TICKAREA GAME.ZIP from 2:250/10: filed in " + node.tree.path("AREAS/TICK").string() +
                                  ", forwarded to 2:250/2\n");
  EXPECT_TRUE(sameBytes(node.tree.read("AREAS/TICK/GAME.ZIP"), kGame));
  EXPECT_EQ(namesIn(node.ours.inbound()), std::vector<std::string>{}) << "the board's user took them out";

  ASSERT_TRUE(node.ours.poll({&node.downlink})) << node.ours.log() << node.downlink.log();
  EXPECT_TRUE(sameBytes(test::readFile(node.downlink.inbound() / "GAME.ZIP"), kGame)) << "binkd's user sent it";
  EXPECT_EQ(flowFiles(node.ours.outbound()), "");
}

}  // namespace
}  // namespace quild
