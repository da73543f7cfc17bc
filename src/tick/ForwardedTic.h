#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fileecho/Configuration.h"
#include "fileecho/FtnAddress.h"
#include "fileecho/ReceivedTic.h"

namespace quild::tick {

using fileecho::FtnAddress;

// The links of `area` that a received file goes on to: every one but the
// sender and those that the TIC's Seenby lines name (domains aside), in the
// order of the area's statement.
std::vector<FtnAddress> forwardTargets(const fileecho::Area& area, const fileecho::ReceivedTic& tic);

// What every forwarded TIC of one received file says, whichever link it is
// for.
struct Forwarding {
  FtnAddress self;
  std::int64_t now = 0;             // Unix time of this node's Path line
  std::vector<FtnAddress> targets;  // every link it goes to
};

// The TIC's bytes for the link whose password is `password`, with a To
// line naming `to` when there is one, CR LF after every line. The received
// lines are passed on in their order as they came, but for those that
// FSC-0087 keeps from going on or makes anew: From becomes this node, To
// (the one received) and Magic (no magic names are kept here), Fullname and
// ReceiptRequest go, Created names this program, and known keywords without
// a value go. After them come the received Path lines as they came and this node's, the
// Seenby lines (those received, the sender, this node and every target,
// each once, one a line), and Pw.
std::string forwardedTicText(const fileecho::ReceivedTic& tic, const Forwarding& forwarding,
                             const std::string& password, const std::optional<FtnAddress>& to);

}  // namespace quild::tick
