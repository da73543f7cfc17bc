#pragma once

#include <string>
#include <vector>

#include "fileecho/PendingRecord.h"
#include "fileecho/Problem.h"
#include "fileecho/QueueRoles.h"

namespace quild::fileecho {

// The record in the entry `entry` of the TIC folder `folder`; a problem
// names the file.
Result<PendingRecord> readPendingRecord(const QueueRoles& host, const platform::SpoolFolder& folder,
                                        const std::string& entry);

// The names of the records in the TIC folder `folder`, in their order: the
// order they were made in, but where the serial ran round.
Result<std::vector<std::string>> pendingRecordsIn(const QueueRoles& host, const platform::SpoolFolder& folder);

}  // namespace quild::fileecho
