#pragma once

#include <cstdint>
#include <vector>

#include "fileecho/BusyNote.h"
#include "fileecho/Configuration.h"
#include "fileecho/DataFile.h"
#include "fileecho/Problem.h"
#include "fileecho/ReceivedTic.h"
#include "fileecho/SpoolFolders.h"
#include "platform/Terminal.h"
#include "tick/TickRoles.h"

namespace quild::tick {

// Where a toss queues what it passes on, and as whom.
struct Outbound {
  fileecho::SpoolFolders& spool;
  const fileecho::BusyNote& us;
};

// Passes the received file `data` on to every link of `area` but the sender
// and the systems of the TIC's Seenby lines, as quild-hatch queues its own:
// one TIC a link (ForwardedTic.h) with the file in its spool folder and a
// pending record, all on the disk, then queued for each link that is not
// busy and whose flow file can be written, deferred for the others (a
// message on standard error each, as quild-hatch's). The links it goes to,
// queued or deferred; a problem when it goes to none, and then nothing of
// it stays.
fileecho::Result<std::vector<fileecho::FtnAddress>> forwardFile(
    TickRoles& host, platform::Terminal& terminal, const Outbound& outbound, const fileecho::Configuration& config,
    const fileecho::Area& area, const fileecho::ReceivedTic& tic, fileecho::HeldData& data, std::int64_t now);

}  // namespace quild::tick
