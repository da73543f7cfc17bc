/*
 * Checks that parseTicAddress reads an address with an optional point and an optional domain, and
 * refuses anything that is not entirely such an address. Both tests are tables of texts, one with
 * the expected value and one where no value may come back.
 */
#include "fileecho/TicAddress.h"

#include <gtest/gtest.h>

namespace quild::fileecho {
namespace {

TEST(TicAddressTest, EveryFormAFileForwarderMustUnderstand) {
  // A missing point is 0, so 2:250/1 and 2:250/1.0 give the same numbers. A missing domain is the
  // empty string. Letters in a domain keep their case, and dots, hyphens, underscores and digits
  // may be part of it.
  const struct {
    const char* text;
    TicAddress address;
  } cases[] = {
      {"2:250/1", {{2, 250, 1, 0}, ""}},
      {"2:250/1.5", {{2, 250, 1, 5}, ""}},
      {"2:250/1@fidonet", {{2, 250, 1, 0}, "fidonet"}},
      {"2:250/1.5@fidonet", {{2, 250, 1, 5}, "fidonet"}},
      {"fidonet#2:250/1.5", {{2, 250, 1, 5}, "fidonet"}},
      {"fidonet#2:250/1", {{2, 250, 1, 0}, "fidonet"}},
      {"21:1/100@fsxNet", {{21, 1, 100, 0}, "fsxNet"}},
      {"2:250/1.0@fidonet.org", {{2, 250, 1, 0}, "fidonet.org"}},
      {"amiga-net_2#39:150/1", {{39, 150, 1, 0}, "amiga-net_2"}},
  };
  for (const auto& c : cases) {
    const auto address = parseTicAddress(c.text);
    ASSERT_TRUE(address) << c.text;
    EXPECT_EQ(*address, c.address) << c.text;
  }
}

TEST(TicAddressTest, MalformedAddressesAndDomainsAreRejected) {
  // These cover an empty part on either side of @ or #, two domains at once, characters not
  // allowed in a domain, blanks, a missing zone or node, zone 0, and a point of 65536.
  for (const char* text : {"",
                           "@fidonet",
                           "2:250/1@",
                           "#2:250/1",
                           "fidonet#",
                           "2:250/1@fido net",
                           "2:250/1@fido/net",
                           "fidonet#2:250/1@fidonet",
                           "a#b#2:250/1",
                           "2:250/1@a@b",
                           "2:250/1@fido\tnet",
                           "fido:net#2:250/1",
                           "2:250@fidonet",
                           "0:250/1@fidonet",
                           "2:250/1.65536@fidonet",
                           "2:250/1 @fidonet",
                           "fidonet# 2:250/1",
                           "250/1",
                           "2:250/1 x",
                           "2:250/1@fidonet\x01",
                           "zone#1:1/1.x"}) {
    EXPECT_FALSE(parseTicAddress(text)) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace quild::fileecho
