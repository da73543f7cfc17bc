/*
 * Checks raising and lowering a busy flag file, on real files in a temporary tree. Only the clock
 * is replaced, so that a test can show that a raise returned without waiting. A raised flag goes
 * when it is lowered or destroyed, while a flag that was refused must leave the file it met in
 * place.
 */
#include "hatch/BusyFlag.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/PosixHost.h"
#include "support/TempTree.h"

namespace quild::hatch {
namespace {

using platform::DosError;

// A clock that counts the waits asked of it.
class WaitingClock final : public platform::Clock {
 public:
  std::int64_t unixTime() override { return 0; }
  // Returns at once, so a wait shows up in the count and not as a slow test.
  void sleepFor(int) override { ++waits; }

  int waits = 0;
};

class BusyFlagTest : public ::testing::Test {
 protected:
  test::TempTree tree;
  platform::PosixHost real{{}};
  WaitingClock clock;
  // Declared after `real` and `clock`, from which it is built: members are initialised in the
  // order of their declaration.
  QueueRoles host{real.disk, real.handles, real.spooling, clock, real.signals};
  const std::string path = tree.path("00fa0002.bsy").string();
};

TEST_F(BusyFlagTest, ARaisedFlagSaysWhoHoldsItAndGoesWithItsHolder) {
  {
    // No lower() in this scope, so the removal checked after it is the destructor's work.
    BusyFlag flag(host, path, ::getpid());
    ASSERT_EQ(flag.raise(), DosError::None);
    EXPECT_EQ(tree.read("00fa0002.bsy"), std::to_string(::getpid()) + " quild-hatch\n");
  }
  EXPECT_FALSE(tree.exists("00fa0002.bsy"));
  BusyFlag flag(host, path, ::getpid());
  ASSERT_EQ(flag.raise(), DosError::None);
  EXPECT_EQ(flag.lower(), DosError::None);
  EXPECT_FALSE(tree.exists("00fa0002.bsy"));
  EXPECT_EQ(flag.lower(), DosError::None) << "once lowered, nothing more to do";
  EXPECT_EQ(clock.waits, 0);
}

TEST_F(BusyFlagTest, AnotherProgramsFlagIsNotWaitedForAndLeftAlone) {
  // Its name in another letter case is that flag.
  tree.write("00FA0002.BSY", "4242 binkd\n");
  {
    BusyFlag flag(host, path, ::getpid());
    EXPECT_EQ(flag.raise(), DosError::FileExists);
  }
  EXPECT_EQ(clock.waits, 0);
  EXPECT_EQ(tree.read("00FA0002.BSY"), "4242 binkd\n");
  EXPECT_FALSE(tree.exists("00fa0002.bsy"));
}

TEST_F(BusyFlagTest, AFlagThatCannotBeMadeIsNotWaitedFor) {
  BusyFlag flag(host, tree.path("gone/00fa0002.bsy").string(), ::getpid());
  EXPECT_EQ(flag.raise(), DosError::PathNotFound);
  EXPECT_EQ(clock.waits, 0);
}

}  // namespace
}  // namespace quild::hatch
