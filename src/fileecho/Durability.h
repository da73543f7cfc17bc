#pragma once

#include <optional>
#include <vector>

#include "fileecho/Problem.h"
#include "fileecho/QueueRoles.h"

namespace quild::fileecho {

// Puts on the disk everything written so far into the folders `folders`:
// one sync of each file system they lie on, whatever the number of files
// and folders written there, so that a hatch to fifty links waits for the
// disk as often as a hatch to one.
std::optional<Problem> syncFolders(const QueueRoles& host, const std::vector<const platform::SpoolFolder*>& folders);

}  // namespace quild::fileecho
