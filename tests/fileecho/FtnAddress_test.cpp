/*
 * Checks that parseFtnAddress reads zone:net/node with an optional point, that formatFtnAddress
 * writes the shortest form back, and that text which is not exactly an address is refused.
 */
#include "fileecho/FtnAddress.h"

#include <gtest/gtest.h>

namespace quild::fileecho {
namespace {

TEST(FtnAddressTest, NodesAndPointsReadAndWrittenBack) {
  const struct {
    const char* text;
    FtnAddress address;
    // Differs from the text where that has leading zeros or a point of 0, which is the node itself
    // and is not written.
    const char* written;
  } cases[] = {
      {"2:250/1", {2, 250, 1, 0}, "2:250/1"},
      {"2:250/1.5", {2, 250, 1, 5}, "2:250/1.5"},
      {"2:28/0", {2, 28, 0, 0}, "2:28/0"},
      {"2:250/1.0", {2, 250, 1, 0}, "2:250/1"},
      {"02:0250/001", {2, 250, 1, 0}, "2:250/1"},
      {"1:0/0", {1, 0, 0, 0}, "1:0/0"},
      {"32767:65535/65535.65535", {32767, 65535, 65535, 65535}, "32767:65535/65535.65535"},
  };
  for (const auto& c : cases) {
    const auto address = parseFtnAddress(c.text);
    ASSERT_TRUE(address) << c.text;
    EXPECT_EQ(*address, c.address) << c.text;
    EXPECT_EQ(formatFtnAddress(*address), c.written);
  }
}

TEST(FtnAddressTest, MalformedAddressesAreRejected) {
  // The zone runs from 1 to 32767 and the other numbers up to 65535; a number of twenty digits
  // must be refused and not wrap around. Signs, blanks, a domain and hexadecimal are refused as
  // well.
  for (const char* text : {"", "2", "2:", "2:250", "2:250/", "2:250/1.", ":250/1", "2:/1", "2/250:1", "2:250/1.5.6",
                           "0:250/1", "32768:250/1", "2:65536/1", "2:250/65536", "2:250/1.65536",
                           "2:250/99999999999999999999", "2:250/1@fidonet", "2:250/1 ", " 2:250/1", "2:+250/1",
                           "2:-250/1", "2:250/1x", "2:25a/1", "fidonet#2:250/1", "2:250/0x1"}) {
    EXPECT_FALSE(parseFtnAddress(text)) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace quild::fileecho
