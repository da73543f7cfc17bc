/*
 * Checks how an outbound folder, a flow file name and a busy flag name are worked out from a base
 * folder, the system's own zone, a link address and a flavour. The tests pass literal addresses to
 * outboundPlace and compare the parts of the result as text. They share no state and can run in
 * any order.
 */
#include "fileecho/OutboundPlace.h"

#include <gtest/gtest.h>

namespace quild::fileecho {
namespace {

TEST(OutboundPlaceTest, FolderAndNamesForEachKindOfLink) {
  // Net and node give eight hex digits, four each: 250 is 00fa and 2 is 0002. A zone other than
  // the own one, here 2, adds a suffix of at least three hex digits, so 46 gives .02e and 4096
  // gives .1000. A point gets a .pnt folder named after its node, and its number alone names the
  // files: 43981 is 0000abcd.
  const struct {
    FtnAddress link;
    const char* folder;
    const char* flow;
    const char* busy;
  } cases[] = {
      {{2, 250, 2, 0}, "/var/spool/ftn/outb", "00fa0002.flo", "00fa0002.bsy"},
      {{3, 250, 2, 0}, "/var/spool/ftn/outb.003", "00fa0002.flo", "00fa0002.bsy"},
      {{2, 250, 2, 1}, "/var/spool/ftn/outb/00fa0002.pnt", "00000001.flo", "00000001.bsy"},
      {{1, 104, 36, 0}, "/var/spool/ftn/outb.001", "00680024.flo", "00680024.bsy"},
      {{46, 65535, 4095, 0}, "/var/spool/ftn/outb.02e", "ffff0fff.flo", "ffff0fff.bsy"},
      {{4095, 1, 1, 0}, "/var/spool/ftn/outb.fff", "00010001.flo", "00010001.bsy"},
      {{4096, 1, 1, 0}, "/var/spool/ftn/outb.1000", "00010001.flo", "00010001.bsy"},
      {{32767, 1, 1, 0}, "/var/spool/ftn/outb.7fff", "00010001.flo", "00010001.bsy"},
      {{39, 0, 0, 43981}, "/var/spool/ftn/outb.027/00000000.pnt", "0000abcd.flo", "0000abcd.bsy"},
  };
  for (const auto& c : cases) {
    const auto place = outboundPlace("/var/spool/ftn/outb", 2, c.link, Flavour::Normal);
    EXPECT_EQ(place.folder, c.folder) << formatFtnAddress(c.link);
    EXPECT_EQ(place.flowFile, c.flow) << formatFtnAddress(c.link);
    EXPECT_EQ(place.busyFile, c.busy) << formatFtnAddress(c.link);
  }
}

TEST(OutboundPlaceTest, EachFlavourHasItsFlowFileAndTheSameBusyFlag) {
  const struct {
    Flavour flavour;
    const char* flow;
  } cases[] = {
      {Flavour::Normal, "00fa0002.flo"}, {Flavour::Crash, "00fa0002.clo"},     {Flavour::Hold, "00fa0002.hlo"},
      {Flavour::Direct, "00fa0002.dlo"}, {Flavour::Immediate, "00fa0002.ilo"},
  };
  // Only the flow file's first letter follows the flavour. The busy name must stay the same, as
  // one flag covers the link whatever the flavour.
  for (const auto& c : cases) {
    const auto place = outboundPlace("/var/spool/ftn/outb", 2, {2, 250, 2, 0}, c.flavour);
    EXPECT_EQ(place.flowFile, c.flow);
    EXPECT_EQ(place.busyFile, "00fa0002.bsy");
  }
}

TEST(OutboundPlaceTest, TheFoldersOnTheWayAreNamedOneByOne) {
  // A part is empty when that folder is not needed: a node in the own zone needs neither.
  const auto node = outboundPlace("/var/spool/ftn/outb", 2, {2, 250, 2, 0}, Flavour::Normal);
  EXPECT_EQ(node.zoneFolder, "");
  EXPECT_EQ(node.pointFolder, "");
  const auto point = outboundPlace("/var/spool/ftn/outb", 2, {2, 250, 2, 1}, Flavour::Normal);
  EXPECT_EQ(point.zoneFolder, "");
  EXPECT_EQ(point.pointFolder, "00fa0002.pnt");
  // The zone folder is a bare name, without the base path or its trailing slash.
  const auto other = outboundPlace("/var/spool/ftn/outb/", 2, {39, 0, 0, 43981}, Flavour::Normal);
  EXPECT_EQ(other.zoneFolder, "outb.027");
  EXPECT_EQ(other.pointFolder, "00000000.pnt");
  EXPECT_EQ(outboundPlace("/outb", 2, {1, 1, 1, 0}, Flavour::Normal).folder, "/outb.001");
}

TEST(OutboundPlaceTest, TheZoneIsTheOneOfThisSystemAndTrailingSlashesGo) {
  // With 1 as the own zone it is zone 2 that gets a suffix, so no zone is built in as the default.
  EXPECT_EQ(outboundPlace("/srv/outb", 1, {1, 104, 36, 0}, Flavour::Normal).folder, "/srv/outb");
  EXPECT_EQ(outboundPlace("/srv/outb", 1, {2, 250, 2, 0}, Flavour::Normal).folder, "/srv/outb.002");
  EXPECT_EQ(outboundPlace("/srv/outb//", 1, {2, 250, 2, 0}, Flavour::Normal).folder, "/srv/outb.002");
  EXPECT_EQ(outboundPlace("/srv/outb/", 1, {1, 104, 36, 1}, Flavour::Normal).folder, "/srv/outb/00680024.pnt");
}

}  // namespace
}  // namespace quild::fileecho
