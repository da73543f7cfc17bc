#include "hatch/BusyFlag.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/PosixHost.h"
#include "support/ForwardingHost.h"
#include "support/TempTree.h"

namespace quild::hatch {
namespace {

using platform::DosError;

// The real host, but its waits take no time; another program's flag at
// `flag` goes away during the wait numbered `goneAfter`.
class WaitingHost final : public test::ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;

  void sleepFor(int milliseconds) override {
    waited += milliseconds;
    if (++waits == goneAfter) std::filesystem::remove(flag);
  }

  std::filesystem::path flag;
  int goneAfter = 0;
  int waits = 0;
  int waited = 0;
};

class BusyFlagTest : public ::testing::Test {
 protected:
  test::TempTree tree;
  platform::PosixHost real{{}, {}};
  WaitingHost host{real};
  const std::string path = tree.path("00fa0002.bsy").string();
};

TEST_F(BusyFlagTest, ARaisedFlagSaysWhoHoldsItAndGoesWithItsHolder) {
  {
    BusyFlag flag(host, path);
    ASSERT_EQ(flag.raise(), DosError::None);
    EXPECT_EQ(tree.read("00fa0002.bsy"), std::to_string(::getpid()) + " quild-hatch\n");
  }
  EXPECT_FALSE(tree.exists("00fa0002.bsy"));
  BusyFlag flag(host, path);
  ASSERT_EQ(flag.raise(), DosError::None);
  EXPECT_EQ(flag.lower(), DosError::None);
  EXPECT_FALSE(tree.exists("00fa0002.bsy"));
  EXPECT_EQ(flag.lower(), DosError::None) << "once lowered, nothing more to do";
  EXPECT_EQ(host.waits, 0);
}

TEST_F(BusyFlagTest, AnotherProgramsFlagIsWaitedForAFewSecondsAndLeftAlone) {
  tree.write("00fa0002.bsy", "4242 binkd\n");
  {
    BusyFlag flag(host, path);
    EXPECT_EQ(flag.raise(), DosError::FileExists);
  }
  EXPECT_EQ(host.waited, 24 * 200);
  EXPECT_EQ(tree.read("00fa0002.bsy"), "4242 binkd\n");

  host.flag = tree.path("00fa0002.bsy");
  host.goneAfter = host.waits + 3;
  BusyFlag flag(host, path);
  EXPECT_EQ(flag.raise(), DosError::None);
  EXPECT_EQ(tree.read("00fa0002.bsy"), std::to_string(::getpid()) + " quild-hatch\n");
}

TEST_F(BusyFlagTest, AFlagThatCannotBeMadeIsNotWaitedFor) {
  BusyFlag flag(host, tree.path("gone/00fa0002.bsy").string());
  EXPECT_EQ(flag.raise(), DosError::PathNotFound);
  EXPECT_EQ(host.waits, 0);
}

}  // namespace
}  // namespace quild::hatch
