#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quild::fileecho {

// A FidoNet address, zone:net/node or zone:net/node.point; point 0 is the node
// itself.
struct FtnAddress {
  std::uint16_t zone = 0;
  std::uint16_t net = 0;
  std::uint16_t node = 0;
  std::uint16_t point = 0;

  friend auto operator<=>(const FtnAddress&, const FtnAddress&) = default;
};

// Reads "2:250/1" or "2:250/1.5" and nothing else: no blanks, signs, domain
// ("@fidonet") or other text around it. Zones run from 1 to 32767 (zone 0 does
// not exist, and the outbound's zone folders have room for four hex digits);
// net, node and point from 0 to 65535, the range of the 16-bit fields that
// mail packets keep them in. This is the form quild-hatch's configuration
// takes; the other forms another system's TIC may use are parseTicAddress's.
std::optional<FtnAddress> parseFtnAddress(std::string_view text);

// "2:250/1" for a node (no ".0"), "2:250/1.5" for a point.
std::string formatFtnAddress(const FtnAddress& address);

}  // namespace quild::fileecho
