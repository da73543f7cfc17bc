/*
 * Works out a link's folder, flow file and busy file from its address alone, without touching the
 * disk.
 */
#include "hatch/OutboundPlace.h"

#include "hatch/HexDigits.h"

namespace quild::hatch {

OutboundPlace outboundPlace(std::string_view outbound, std::uint16_t ownZone, const FtnAddress& link,
                            Flavour flavour) {
  while (outbound.size() > 1 && outbound.back() == '/') outbound.remove_suffix(1);
  std::string folder(outbound);
  // Zone 2 gives ".002" and zone 4096 gives ".1000": the fourth digit comes only when three cannot
  // hold the zone.
  if (link.zone != ownZone) folder += '.' + lowerHex(link.zone, link.zone > 0xFFF ? 4 : 3);
  const std::string nodeName = lowerHex(link.net, 4) + lowerHex(link.node, 4);
  std::string base = nodeName;
  if (link.point != 0) {
    folder += '/' + nodeName + ".pnt";
    base = lowerHex(link.point, 8);
  }
  return {folder, base + std::string(flowExtension(flavour)), base + ".bsy"};
}

}  // namespace quild::hatch
