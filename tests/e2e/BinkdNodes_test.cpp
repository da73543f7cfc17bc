#include "support/BinkdNodes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TempTree.h"

namespace quild::test {
namespace {

namespace fs = std::filesystem;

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
  uplink.send(ours, {tree.path("send/GAME.ZIP"), tree.path("send/GAME0001.TIC")});
  ASSERT_TRUE(uplink.poll({&ours})) << uplink.log() << ours.log();
  tree.write("send/ODD.ZIP", "odd");
  stranger.send(ours, {tree.path("send/ODD.ZIP")});
  ASSERT_TRUE(stranger.poll({&ours})) << stranger.log() << ours.log();

  EXPECT_EQ(readFile(ours.inbound() / "GAME.ZIP"), std::string(100000, 'g'));
  EXPECT_EQ(readFile(ours.inbound() / "GAME0001.TIC"), "Area A\r\n");
  EXPECT_EQ(readFile(ours.nonsecureInbound() / "ODD.ZIP"), "odd");
  EXPECT_FALSE(fs::exists(ours.inbound() / "ODD.ZIP"));
  EXPECT_FALSE(tree.exists("send/GAME0001.TIC")) << "sent with ^, so deleted";
  ASSERT_TRUE(ours.waitForFile(tree.root(), "seen.out"));
  EXPECT_EQ(tree.read("seen.out"), "GAME.ZIP\nGAME0001.TIC\n") << "one run, for the TIC, with its file there";
}

}  // namespace
}  // namespace quild::test
