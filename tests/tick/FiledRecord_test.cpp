/*
 * Checks that keys are put in upper case, written as lines and read back, with damaged lines
 * skipped and later good ones kept.
 */
#include "tick/FiledRecord.h"

#include <gtest/gtest.h>

namespace quild::tick {
namespace {

TEST(FiledRecordTest, LinesReadBackAndDamagedOnesArePassedOver) {
  const FiledKey game = filedKey("newFiles", "game.zip", 0x1A2B3C4D);
  EXPECT_EQ(game, (FiledKey{"NEWFILES", "GAME.ZIP", 0x1A2B3C4D}));
  EXPECT_EQ(recordLine(game), "NEWFILES GAME.ZIP 1A2B3C4D\n");
  const FiledKey other{"GAMES", "OTHER.ZIP", 0};
  // The damage in turn: no CRC, no area, no name, a G among the hex digits, seven digits, a cut
  // last line.
  const std::string bytes = recordLine(game) + "NEWFILES GAME.ZIP\n" + " GAME.ZIP 1A2B3C4D\n" + "NEWFILES  1A2B3C4D\n" +
                            "NEWFILES GAME.ZIP 1A2B3C4G\n" + "NEWFILES GAME.ZIP 1A2B3C4\n" + recordLine(other) +
                            "NEWFILES CUT.ZIP 0000";
  EXPECT_EQ(readRecordLines(bytes), (std::vector<FiledKey>{game, other}));
}

}  // namespace
}  // namespace quild::tick
