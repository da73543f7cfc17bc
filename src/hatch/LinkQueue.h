#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hatch/OutboundPlace.h"
#include "hatch/PendingRecord.h"
#include "hatch/QueueRoles.h"

namespace quild::hatch {

enum class LinkState : std::uint8_t {
  Queued,    // the link's flow file lists the data file and its TIC, on the disk
  Deferred,  // the record stays, for a later run
  Gone,      // nothing is owed any more: the TIC is gone (sent, or taken away)
};

struct QueueOutcome {
  LinkState state = LinkState::Deferred;
  bool busy = false;               // deferred while another program holds the link's busy flag
  std::string reason;              // why deferred, or what is gone
  std::vector<std::string> stays;  // what should have gone and stays, one message each
};

// Queues what the record `record` (the file at `recordPath`) owes its link:
// under the link's busy flag (its folders made when missing), both lines are
// appended to its flow file and synced, unless the file lists the TIC
// already, and only then the record goes. A link whose flag another program
// holds is not waited for: it stays deferred, as does a link whose flow file
// cannot be written now. No busy flag of ours stays behind, but for what
// `stays` says. The caller holds the ending signals meanwhile. The busy flag
// names the process `processId`.
QueueOutcome queuePending(const QueueRoles& host, int processId, const Outbound& outbound, const PendingRecord& record,
                          const std::string& recordPath);

}  // namespace quild::hatch
