/*
 * Works out by string building alone, without touching the disk, where one link's flow file and
 * busy flag lie.
 */
#include "fileecho/OutboundPlace.h"

#include "fileecho/HexDigits.h"

namespace quild::fileecho {

OutboundPlace outboundPlace(std::string_view outbound, std::uint16_t ownZone, const FtnAddress& link, Flavour flavour) {
  while (outbound.size() > 1 && outbound.back() == '/') outbound.remove_suffix(1);
  // With outbound "/ftn/outb/", own zone 2 and link 3:250/2.1, the folder becomes
  // "/ftn/outb.003/00fa0002.pnt" and the busy flag "00000001.bsy".
  OutboundPlace place;
  place.folder = outbound;
  if (link.zone != ownZone) {
    place.zoneFolder =
        std::string(outbound.substr(outbound.rfind('/') + 1)) + '.' + lowerHex(link.zone, link.zone > 0xFFF ? 4 : 3);
    // The last full stop is the one just added, so "out.b" correctly gives "out.b.003".
    place.folder += place.zoneFolder.substr(place.zoneFolder.rfind('.'));
  }
  const std::string nodeName = lowerHex(link.net, 4) + lowerHex(link.node, 4);
  std::string base = nodeName;
  if (link.point != 0) {
    place.pointFolder = nodeName + ".pnt";
    place.folder += '/' + place.pointFolder;
    base = lowerHex(link.point, 8);
  }
  place.flowFile = base + std::string(flowExtension(flavour));
  place.busyFile = base + ".bsy";
  return place;
}

}  // namespace quild::fileecho
