/*
 * Checks TIC file names made from a 24-bit serial, and the step to the next serial.
 */
#include "fileecho/TicName.h"

#include <gtest/gtest.h>

namespace quild::fileecho {
namespace {

TEST(TicNameTest, SixUpperCaseHexDigitsOfTheSerial) {
  EXPECT_EQ(ticName(0), "QH000000.TIC");
  EXPECT_EQ(ticName(1), "QH000001.TIC");
  EXPECT_EQ(ticName(0xABCDEF), "QHABCDEF.TIC");
  EXPECT_EQ(ticName(0xFFFFFF), "QHFFFFFF.TIC");
  // The 25th bit is dropped: 0x1000001 leaves 0x000001, so the name keeps its eight characters
  // before the dot.
  EXPECT_EQ(ticName(0x1000001), "QH000001.TIC") << "only 24 bits";
}

TEST(TicNameTest, TheNextSerialWrapsWithin24Bits) {
  EXPECT_EQ(nextTicSerial(0), 1u);
  EXPECT_EQ(nextTicSerial(0x00FFFE), 0x00FFFFu);
  EXPECT_EQ(nextTicSerial(0xFFFFFE), 0xFFFFFFu);
  EXPECT_EQ(nextTicSerial(0xFFFFFF), 0u);
  EXPECT_EQ(ticName(nextTicSerial(0xFFFFFF)), "QH000000.TIC");
}

}  // namespace
}  // namespace quild::fileecho
