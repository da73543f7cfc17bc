#pragma once

#include <cstdint>
#include <string>

#include "hatch/LinkQueue.h"
#include "hatch/QueueRoles.h"
#include "platform/Terminal.h"

namespace quild::hatch {

// What became of the pending records of one pass.
struct FlushTally {
  int queued = 0;
  int busy = 0;   // left, as their links are busy
  int stuck = 0;  // left for any other reason, or not readable
};

// Whether the records that stay are named on standard error: by --flush,
// not before each hatch of a batch, which would name them again and again.
enum class Leftovers : std::uint8_t { Told, Untold };

// Queues what every pending record in the host folder `ticFolder` owes its
// link, in the order of the records' names, each under the ending signals'
// hold of its own (see queuePending). A line on standard output for each
// one queued, for the log,
//   2025-12-23 21:50:00 UTC GAME.ZIP hatched into NEWFILES: now queued for 2:250/3
// and one on standard error for each that is gone, for what stays that
// should not, and as `leftovers` says for each record that stays.
FlushTally flushPending(const QueueRoles& host, platform::Terminal& terminal, int processId, const Outbound& outbound,
                        const std::string& ticFolder, Leftovers leftovers);

}  // namespace quild::hatch
