/*
 * Sends a data file and its TIC through a session between two binkd nodes and compares what
 * arrives with what was queued. The flow file is filled first, then the downlink is started and
 * polled; where binkd is not installed the test is skipped.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/BinkdPair.h"
#include "support/TempTree.h"

namespace quild::test {
namespace {

// Queues files for 2:250/2 as a hatch program does: the link's busy flag made
// with O_EXCL, the flow file appended to, the flag removed.
void queue(const std::filesystem::path& outbound, const std::string& lines) {
  // The name is net and node in hexadecimal, four digits each: 250 is 00fa and 2 is 0002.
  const auto busy = outbound / "00fa0002.bsy";
  const int flag = ::open(busy.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  // O_EXCL makes the open fail if the flag is already there, and queueing then stops before the
  // flow file is touched.
  ASSERT_GE(flag, 0) << busy;
  const std::string note = std::to_string(::getpid()) + " test\n";
  ASSERT_EQ(::write(flag, note.data(), note.size()), static_cast<ssize_t>(note.size()));
  ::close(flag);
  std::ofstream(outbound / "00fa0002.flo", std::ios::binary | std::ios::app) << lines;
  std::filesystem::remove(busy);
}

TEST(BinkdTest, AQueuedDataFileAndItsTicArriveAtTheDownlinkByteForByte) {
  if (!BinkdPair::available()) {
    GTEST_SKIP() << BinkdPair::kProgram << " is missing: install Debian's binkd (scripts/install-deps does as root)";
  }
  TempTree tree;
  BinkdPair binkd(tree.path("binkd"));
  std::string data;
  // 7 and 256 share no factor, so the 3000 bytes run through all 256 values, line ends and zero
  // among them.
  for (int i = 0; i < 3000; ++i) data += static_cast<char>(i * 7 % 256);
  const std::string tic = "Area DEMO\r\nFile GAME.ZIP\r\nSize 3000\r\nSeenby 2:250/1\r\nSeenby 2:250/2\r\nPw TestPw\r\n";
  tree.write("dl/GAME.ZIP", data);
  tree.write("tic/QH000001.TIC", tic);
  queue(binkd.ourOutbound(), tree.path("dl/GAME.ZIP").string() + "\r\n^" + tree.path("tic/QH000001.TIC").string() + "\r\n");

  binkd.startDownlink();
  ASSERT_TRUE(binkd.poll()) << binkd.ourLog() << binkd.downlinkLog();

  EXPECT_EQ(readFile(binkd.downlinkInbound() / "GAME.ZIP"), data);
  EXPECT_EQ(readFile(binkd.downlinkInbound() / "QH000001.TIC"), tic);
  EXPECT_EQ(tree.read("dl/GAME.ZIP"), data) << "a line without a directive leaves the file alone";
  EXPECT_FALSE(tree.exists("tic/QH000001.TIC")) << "\"^\" deletes the file once sent";
  EXPECT_TRUE(std::filesystem::is_empty(binkd.ourOutbound())) << "no flow file and no flag left";
}

}  // namespace
}  // namespace quild::test
