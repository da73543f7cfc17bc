#pragma once

#include <string>
#include <vector>

#include "hatch/PendingRecord.h"
#include "hatch/Problem.h"
#include "hatch/QueueRoles.h"

namespace quild::hatch {

// Puts the record into the host folder `folder`, where its TIC is, under the
// name that goes with the TIC: written whole and synced while it has no
// name, then named, as the TIC was. Its host path; nothing of it stays when
// it cannot be placed.
Result<std::string> placePendingRecord(const QueueRoles& host, const std::string& folder, const PendingRecord& record);

// The record in the file at the host path `path`; a problem names the file.
Result<PendingRecord> readPendingRecord(platform::Disk& disk, platform::Handles& handles, const std::string& path);

// The host paths of the records in the host folder `folder`, in the order of
// their names: the order they were made in, but where the serial ran round.
Result<std::vector<std::string>> pendingRecordsIn(platform::Disk& disk, const std::string& folder);

}  // namespace quild::hatch
