#pragma once

#include <string>
#include <string_view>

#include "hatch/Problem.h"
#include "hatch/QueueRoles.h"

namespace quild::hatch {

// Puts a TIC file with the bytes `text` into the host folder `folder`: it is
// written complete and synced while it has no name, then named
// QHxxxxxx.TIC after the serial that the folder's serial file keeps (the
// next one on a clash with a file already there) and the serial moved on.
// The TIC's host path; nothing of it stays when it cannot be placed.
Result<std::string> placeTic(const QueueRoles& host, const std::string& folder, std::string_view text);

}  // namespace quild::hatch
