#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fileecho/BusyNote.h"
#include "fileecho/LinkQueue.h"
#include "fileecho/QueueRoles.h"
#include "fileecho/SpoolFolders.h"
#include "platform/Terminal.h"

namespace quild::fileecho {

// What became of one record.
struct Settled {
  RecordOutcome outcome;
  bool busy = false;               // deferred for a busy link
  std::vector<std::string> stays;  // what should have gone and stays
};

// Queues the records `owed` link by link, each link once, in the order of
// the links' first records (see queueLink), puts what was written on the
// disk, and only then takes the queued records away. What became of each
// record, in their order.
std::vector<Settled> settleOwed(const QueueRoles& host, const SpoolFolders& spool, const BusyNote& us,
                                const std::vector<Owed>& owed);

// The records in the TIC folder that can be read, in their order, but for
// those named in `known`; a problem for each that cannot.
struct FoundRecords {
  std::vector<Owed> owed;
  std::vector<Problem> unreadable;
};
FoundRecords findOwed(const QueueRoles& host, const SpoolFolders& spool, const std::set<std::string>& known = {});

// What became of the pending records of one pass.
struct FlushTally {
  int queued = 0;
  int busy = 0;   // left, as their links are busy
  int stuck = 0;  // left for any other reason, or not readable
};

// Whether the records that stay are named on standard error: by --flush,
// not before each hatch of a batch, which would name them again and again.
enum class Leftovers : std::uint8_t { Told, Untold };

// Queues what every pending record in the TIC folder owes its link, under
// the ending signals' hold. A line on standard output for each one queued,
// for the log,
//   2025-12-23 21:50:00 UTC GAME.ZIP hatched into NEWFILES: now queued for 2:250/3
// and one on standard error for each that is gone, for what stays that
// should not, and as `leftovers` says for each record that stays.
FlushTally flushPending(const QueueRoles& host, platform::Terminal& terminal, const SpoolFolders& spool,
                        const BusyNote& us, Leftovers leftovers);

// Queues the records of one hatch `hatched` (one a link), each after the
// records still left for its link by earlier runs, as a flush would (the
// lines for those as flushPending's, the records that stay untold): what
// became of each of `hatched`. The caller holds the ending signals.
std::vector<Settled> settleHatched(const QueueRoles& host, platform::Terminal& terminal, const SpoolFolders& spool,
                                   const BusyNote& us, const std::vector<Owed>& hatched);

}  // namespace quild::fileecho
