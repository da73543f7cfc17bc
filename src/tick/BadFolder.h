#pragma once

#include <optional>
#include <string>

#include "fileecho/Problem.h"
#include "tick/OpenEntry.h"
#include "tick/TickRoles.h"

namespace quild::tick {

// Moves the TIC `tic` and the file `file` that came with it (when there is
// one) out of the inbound `inbound` into the bad folder `bad`, each under
// its own name, or that name with ".1", ".2"... when it is taken (nothing
// there is ever replaced), and writes beside the TIC a note, its name and
// ".why", with `reason` on one line. Both folders are synced. Nothing is
// deleted: what cannot be moved stays in the inbound, and the problem says
// why.
std::optional<fileecho::Problem> moveToBad(TickRoles& host, int inbound, int bad, const OpenEntry& tic,
                                           const std::optional<OpenEntry>& file, const std::string& reason);

}  // namespace quild::tick
