#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/BinkdNodes.h"
#include "support/TempTree.h"

namespace quild::test {
namespace {

namespace fs = std::filesystem;

// Queues `lines` in `from`'s flow file for the node whose file name is
// `hex` (zone 2), as a hatch program does: the busy flag made with O_EXCL,
// the flow file appended to, the flag removed.
void queue(const BinkdNode& from, const std::string& hex, const std::string& lines) {
  const auto busy = from.outbound() / (hex + ".bsy");
  const int flag = ::open(busy.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(flag, 0) << busy;
  ::close(flag);
  std::ofstream(from.outbound() / (hex + ".flo"), std::ios::binary | std::ios::app) << lines;
  fs::remove(busy);
}

// What a TIC processor started by binkd's exec can count on: a link with a
// session password lands in the secure inbound, one that the node does not
// know in the non-secure one; the exec on received TIC files runs once the
// session is over, with the data file (sent first) already beside its TIC.
TEST(BinkdNodesTest, SecureAndUnknownCallersLandApartAndTheExecSeesTheWholePair) {
  if (!BinkdNodes::available()) {
    GTEST_SKIP() << BinkdNodes::kProgram << " is missing: install Debian's binkd (scripts/install-deps does as root)";
  }
  TempTree tree;
  BinkdNodes nodes(tree.path("nodes"));
  BinkdNode& uplink = nodes.add("uplink", "2:250/10");
  BinkdNode& ours = nodes.add("ours", "2:250/1");
  BinkdNode& stranger = nodes.add("stranger", "2:250/99");
  BinkdNodes::link(uplink, ours, "SessionPw");
  stranger.know(ours, "-");
  tree.writeProgram("seen", "#!/bin/sh\nls \"$(dirname \"$1\")\" >> " + tree.path("seen.out").string() + "\n");
  ours.addBinkdLine("exec \"" + tree.path("seen").string() + " *F\" *.tic *.TIC");
  ours.start();

  tree.write("send/GAME.ZIP", std::string(100000, 'g'));
  tree.write("send/GAME0001.TIC", "Area A\r\n");
  queue(uplink, "00fa0001",
        tree.path("send/GAME.ZIP").string() + "\r\n^" + tree.path("send/GAME0001.TIC").string() + "\r\n");
  ASSERT_TRUE(uplink.poll({&ours})) << uplink.log() << ours.log();
  tree.write("send/ODD.ZIP", "odd");
  queue(stranger, "00fa0001", tree.path("send/ODD.ZIP").string() + "\r\n");
  ASSERT_TRUE(stranger.poll({&ours})) << stranger.log() << ours.log();

  EXPECT_EQ(readFile(ours.inbound() / "GAME.ZIP"), std::string(100000, 'g'));
  EXPECT_EQ(readFile(ours.inbound() / "GAME0001.TIC"), "Area A\r\n");
  EXPECT_EQ(readFile(ours.nonsecureInbound() / "ODD.ZIP"), "odd");
  EXPECT_FALSE(fs::exists(ours.inbound() / "ODD.ZIP"));
  ASSERT_TRUE(ours.waitForFile(tree.root(), "seen.out"));
  EXPECT_EQ(tree.read("seen.out"), "GAME.ZIP\nGAME0001.TIC\n") << "one run, for the TIC, with its file there";
}

}  // namespace
}  // namespace quild::test
