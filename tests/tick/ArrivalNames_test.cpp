#include "tick/ArrivalNames.h"

#include <gtest/gtest.h>

namespace quild::tick {
namespace {

TEST(ArrivalNamesTest, TheFileOrItsRenamedArrival) {
  const struct {
    const char* entry;
    const char* file;
    bool may;
  } cases[] = {
      {"GAME.ZIP", "GAME.ZIP", true},
      {"game.zip", "GAME.ZIP", true},
      {"GAME.ZIP.1", "GAME.ZIP", true},
      {"GAME.ZIP.17", "game.zip", true},
      {"GAME.ZIP.", "GAME.ZIP", false},
      {"GAME.ZIP.1a", "GAME.ZIP", false},
      {"GAME.ZIPX", "GAME.ZIP", false},
      {"XGAME.ZIP", "GAME.ZIP", false},
      {"GAME.ZI", "GAME.ZIP", false},
      {"GAME.ZIP.1.2", "GAME.ZIP", false},
      {"", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(mayBeTheFile(c.entry, c.file), c.may) << c.entry << " for " << c.file;
}

// A mailer receives into names of its own (binkd's *.dt and *.hr), which
// are neither TICs nor files a TIC names.
TEST(ArrivalNamesTest, TicNames) {
  EXPECT_FALSE(isTicName("1a2b3c4d.dt"));
  EXPECT_FALSE(mayBeTheFile("1a2b3c4d.dt", "GAME.ZIP"));
  EXPECT_TRUE(isTicName("AB000001.TIC"));
  EXPECT_TRUE(isTicName("ab000001.tic"));
  EXPECT_FALSE(isTicName("AB000001.TIC.1"));
  EXPECT_FALSE(isTicName(".tic"));
  EXPECT_FALSE(isTicName("GAME.ZIP"));
}

}  // namespace
}  // namespace quild::tick
