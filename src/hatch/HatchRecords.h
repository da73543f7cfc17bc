#pragma once

#include <map>
#include <string>
#include <vector>

#include "hatch/Configuration.h"
#include "hatch/PendingRecord.h"
#include "hatch/Problem.h"
#include "hatch/QueueRoles.h"
#include "hatch/TicFile.h"

namespace quild::hatch {

// A link that a hatch is recorded for: its TIC and its pending record are on
// the disk, so the file is owed to it until a flow file lists the TIC.
struct Recorded {
  PendingRecord record;
  std::string recordPath;
};

// Records the hatch for every one of its downlinks, in order: each link's TIC
// (whose Seenby lines name them all) and pending record are placed in the
// host folder `ticFolder`. All or none: when one of them cannot be placed,
// the TICs and records placed so far go again, so that no TIC names a link
// in its Seenby lines that is not owed the file; the problem names that link
// and what stays, should a removal fail too.
Result<std::vector<Recorded>> recordForEveryLink(const QueueRoles& host, const std::string& ticFolder,
                                                 const Hatch& hatch, const std::string& dataPath,
                                                 const std::map<FtnAddress, LinkSettings>& links);

}  // namespace quild::hatch
