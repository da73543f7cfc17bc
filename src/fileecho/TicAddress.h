#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fileecho/FtnAddress.h"

namespace quild::fileecho {

// An address as another system's TIC file may write it: the FidoNet address
// and the network (domain) it names, as written, or nothing.
struct TicAddress {
  FtnAddress address;
  std::string domain;  // empty: none named

  friend bool operator==(const TicAddress&, const TicAddress&) = default;
};

// Reads every form a file forwarder must understand: "2:250/1",
// "2:250/1.5", "2:250/1@fidonet", "2:250/1.5@fidonet" and
// "fidonet#2:250/1.5" (the point, as everywhere, optional). The address
// itself is read as parseFtnAddress reads it; a domain is one or more
// letters, digits, "-", "_" or ".", and only one may be named. Nothing else
// may stand around it.
std::optional<TicAddress> parseTicAddress(std::string_view text);

}  // namespace quild::fileecho
