/*
 * Decides whether a received TIC may be tossed, giving the reason for the first check that fails,
 * or nothing when it passes. The order matters, for later checks use what earlier ones have
 * established.
 */
#include "tick/TicAcceptance.h"

#include <algorithm>

#include "fileecho/TicChecks.h"
#include "platform/DosNames.h"

namespace quild::tick {

using fileecho::BadTic;

std::optional<BadTic> acceptTic(const fileecho::ReceivedTic& tic, const fileecho::Configuration& config,
                                Inbound inbound) {
  // Has to come first: Area, From and Pw are dereferenced below without another look.
  if (auto fault = fileecho::checkReceivedTic(tic, config.address)) return fault;
  const fileecho::Area* area = config.area(*tic.area);
  if (!area) return BadTic{"the area " + fileecho::quotedValue(*tic.area) + " is not configured"};
  const fileecho::FtnAddress from = tic.from->address;
  const std::string sender = formatFtnAddress(from);
  if (std::find(area->links.begin(), area->links.end(), from) == area->links.end()) {
    return BadTic{sender + " is no link of the area " + area->tag};
  }
  if (inbound == Inbound::Nonsecure) {
    return BadTic{"from " + sender + " in the non-secure inbound, but that link has a password"};
  }
  // `at` throws for an address without settings, so each link of an area needs an entry in
  // config.links.
  if (!platform::sameIgnoringCase(*tic.password, config.links.at(from).password)) {
    return BadTic{"the Pw line is not the password of " + sender};
  }
  return std::nullopt;
}

}  // namespace quild::tick
