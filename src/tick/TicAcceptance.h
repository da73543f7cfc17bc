#pragma once

#include <optional>

#include "fileecho/BadTic.h"
#include "fileecho/Configuration.h"
#include "fileecho/ReceivedTic.h"

namespace quild::tick {

// Which of the mailer's inbounds a TIC came through: binkd puts what a link
// sends in a session with its password into the secure one.
enum class Inbound { Secure, Nonsecure };

// The checks of a received TIC that the configuration decides, after those
// that the TIC decides alone (checkReceivedTic); the first that fails gives
// the reason: the area is configured; From is one of its links (the domain
// aside); Pw is that link's password, in any letter case; and, since every
// link has a password, nothing is taken from the non-secure inbound.
std::optional<fileecho::BadTic> acceptTic(const fileecho::ReceivedTic& tic, const fileecho::Configuration& config,
                                          Inbound inbound);

}  // namespace quild::tick
