#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fileecho/Flavour.h"
#include "fileecho/FtnAddress.h"

namespace quild::fileecho {

// Where the links' flow files are.
struct Outbound {
  std::string path;        // host path of the outbound of this system's zone
  std::uint16_t zone = 0;  // this system's zone
};

// Where a Binkley-style outbound keeps what is queued for one link.
struct OutboundPlace {
  std::string folder;       // host path of the folder that holds the two files
  std::string zoneFolder;   // beside the outbound, e.g. "outb.001"; empty in this system's zone
  std::string pointFolder;  // in the zone's folder, e.g. "00fa0002.pnt"; empty for a node
  std::string flowFile;     // name inside `folder`, e.g. "00fa0002.flo"
  std::string busyFile;     // its busy flag, e.g. "00fa0002.bsy"
};

// `outbound` is the host path of this system's zone outbound, as the mailer's
// domain line names it. A link in that zone is queued in it, a link in another
// zone in the sibling folder named with a full stop and the zone in three hex
// digits (four above 4095): "outb.003". A point's files lie in its node's
// "NNNNnnnn.pnt" folder and are named by the point number in eight hex digits.
// Hex digits are written in lower case, as the mailer names its own files.
OutboundPlace outboundPlace(std::string_view outbound, std::uint16_t ownZone, const FtnAddress& link, Flavour flavour);

}  // namespace quild::fileecho
