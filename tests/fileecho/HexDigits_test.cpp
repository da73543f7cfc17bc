/*
 * Checks that numbers are written in hexadecimal at a fixed width, in either letter case.
 */
#include "fileecho/HexDigits.h"

#include <gtest/gtest.h>

namespace quild::fileecho {
namespace {

TEST(HexDigitsTest, ZeroPaddedToTheWidthHigherDigitsDropped) {
  EXPECT_EQ(lowerHex(0, 3), "000");
  EXPECT_EQ(lowerHex(250, 4), "00fa");
  EXPECT_EQ(lowerHex(0xABCDEF12u, 8), "abcdef12");
  EXPECT_EQ(upperHex(0xCBF43926u, 8), "CBF43926");
  EXPECT_EQ(upperHex(0, 8), "00000000");
  // Six digits keep the low end, so the leading 12 is lost.
  EXPECT_EQ(upperHex(0x12345678u, 6), "345678");
}

}  // namespace
}  // namespace quild::fileecho
