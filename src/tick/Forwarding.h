#pragma once

#include <cstdint>
#include <vector>

#include "fileecho/ReceivedTic.h"
#include "hatch/BusyNote.h"
#include "hatch/Configuration.h"
#include "hatch/DataFile.h"
#include "hatch/Problem.h"
#include "hatch/SpoolFolders.h"
#include "platform/Terminal.h"
#include "tick/TickRoles.h"

namespace quild::tick {

// Where a toss queues what it passes on, and as whom.
struct Outbound {
  hatch::SpoolFolders& spool;
  const hatch::BusyNote& us;
};

// Passes the received file `data` on to every link of `area` but the sender
// and the systems of the TIC's Seenby lines, as quild-hatch queues its own:
// one TIC a link (ForwardedTic.h) with the file in its spool folder and a
// pending record, all on the disk, then queued for each link that is not
// busy and whose flow file can be written, deferred for the others (a
// message on standard error each, as quild-hatch's). The links it goes to,
// queued or deferred; a problem when it goes to none, and then nothing of
// it stays.
hatch::Result<std::vector<fileecho::FtnAddress>> forwardFile(TickRoles& host, platform::Terminal& terminal,
                                                             const Outbound& outbound,
                                                             const hatch::Configuration& config,
                                                             const hatch::Area& area,
                                                             const fileecho::ReceivedTic& tic, hatch::HeldData& data,
                                                             std::int64_t now);

}  // namespace quild::tick
