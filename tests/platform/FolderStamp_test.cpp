#include "platform/FolderStamp.h"

#include <gtest/gtest.h>

namespace quild::platform {
namespace {

// A folder's stamp tells of a later change only when that change cannot be
// stamped alike: the tick of the look is past the stamp, or the stamp is a
// fine one that the next change outdoes.
TEST(FolderStampTest, AStampIsSureOnceItsTickOrSecondIsOver) {
  const timespec tick{1000, 500000000};
  const struct {
    const char* what;
    timespec stamp;
    bool sure;
  } cases[] = {
      {"a tick before", {1000, 400000000}, true},
      {"seconds before", {990, 500000000}, true},
      {"the tick itself", {1000, 500000000}, false},
      {"finer, past the tick", {1000, 500000001}, true},
      {"a whole second, still going on", {1000, 0}, false},
      {"a whole second that is over", {999, 0}, true},
      {"a whole second yet to come", {1001, 0}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(laterChangeTells(c.stamp, tick), c.sure) << c.what;
}

}  // namespace
}  // namespace quild::platform
