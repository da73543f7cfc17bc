#include "fileecho/BusyFlag.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/PosixHost.h"
#include "platform/ProcessStart.h"
#include "support/TempTree.h"

namespace quild::fileecho {
namespace {

using platform::DosError;

// A clock that counts the waits asked of it.
class WaitingClock final : public platform::Clock {
 public:
  std::int64_t unixTime() override { return 0; }
  void sleepFor(int) override { ++waits; }

  int waits = 0;
};

// A process number that ran a moment ago and runs no more.
int endedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

class BusyFlagTest : public ::testing::Test {
 protected:
  void TearDown() override { real.handles.close(folder.handle); }

  test::TempTree tree;
  platform::PosixHost real{{}};
  WaitingClock clock;
  QueueRoles host{real.disk, real.handles, real.spooling, clock, real.signals};
  platform::SpoolFolder folder = real.spooling.openFolder(tree.root().string());
  const BusyNote us{::getpid(), platform::hostName(), platform::processStartTime()};
  const platform::Sharing sharing{static_cast<std::uint32_t>(::getegid()), 06};
};

TEST_F(BusyFlagTest, ARaisedFlagSaysWhoHoldsItAndGoesWithItsHolder) {
  {
    BusyFlag flag(host, folder, "00fa0002.bsy", us, sharing);
    ASSERT_EQ(flag.raise(), DosError::None);
    EXPECT_EQ(flag.path(), tree.path("00fa0002.bsy").string());
    EXPECT_EQ(tree.read("00fa0002.bsy"), busyNoteText(us));
  }
  EXPECT_FALSE(tree.exists("00fa0002.bsy"));
  BusyFlag flag(host, folder, "00fa0002.bsy", us, sharing);
  ASSERT_EQ(flag.raise(), DosError::None);
  EXPECT_EQ(flag.lower(), DosError::None);
  EXPECT_FALSE(tree.exists("00fa0002.bsy"));
  EXPECT_EQ(flag.lower(), DosError::None) << "once lowered, nothing more to do";
  EXPECT_EQ(clock.waits, 0);
}

// Only a flag that a quild-hatch of this host left, and that no longer
// runs, is taken over; every other flag is not waited for and left alone.
TEST_F(BusyFlagTest, AFlagIsTakenOverOnlyFromAQuildHatchOfThisHostThatIsGone) {
  const int ended = endedProcess();
  const struct {
    const char* what;
    std::string note;
    bool takenOver;
  } cases[] = {
      {"binkd's", "4242 binkd\n", false},
      {"one without a note", "", false},
      {"a running quild-hatch's (this one)", busyNoteText(us), false},
      {"one of another host", busyNoteText({ended, "elsewhere", 1}), false},
      {"one whose process is gone", busyNoteText({ended, us.host, 1}), true},
      {"one whose number another process has now", busyNoteText({::getpid(), us.host, us.started + 1}), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Its name in another letter case is that flag.
    tree.write("00FA0002.BSY", c.note);
    {
      BusyFlag flag(host, folder, "00fa0002.bsy", us, sharing);
      EXPECT_EQ(flag.raise(), c.takenOver ? DosError::None : DosError::FileExists);
      if (c.takenOver) {
        EXPECT_EQ(tree.read("00fa0002.bsy"), busyNoteText(us));
      }
    }
    EXPECT_EQ(tree.exists("00FA0002.BSY"), !c.takenOver);
    if (!c.takenOver) {
      EXPECT_EQ(tree.read("00FA0002.BSY"), c.note);
    }
    EXPECT_FALSE(tree.exists("00fa0002.bsy"));
    std::filesystem::remove(tree.path("00FA0002.BSY"));
  }
  EXPECT_EQ(clock.waits, 0);
}

TEST_F(BusyFlagTest, AFlagThatCannotBeMadeIsNotWaitedFor) {
  // A folder taken away while it was open.
  tree.mkdir("gone");
  const platform::SpoolFolder gone = real.spooling.openFolder(tree.path("gone").string());
  std::filesystem::remove(tree.path("gone"));
  {
    BusyFlag flag(host, gone, "00fa0002.bsy", us, sharing);
    // Whatever the kernel says of a file made there, it is no busy link.
    const DosError raised = flag.raise();
    EXPECT_NE(raised, DosError::None);
    EXPECT_NE(raised, DosError::FileExists);
  }
  EXPECT_EQ(clock.waits, 0);
  real.handles.close(gone.handle);
}

}  // namespace
}  // namespace quild::fileecho
