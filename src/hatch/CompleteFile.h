#pragma once

#include <string>
#include <string_view>

#include "hatch/Problem.h"
#include "hatch/QueueRoles.h"

namespace quild::hatch {

// A new file of the bytes `text` in the host folder `folder`, written whole
// and synced to the disk while it has no name: its handle, for
// Spooling::nameFile and then a close, or Spooling::discardUnnamed. `what`
// names it in the problem ("a TIC file"); nothing of it stays then.
Result<int> writeUnnamed(const QueueRoles& host, const std::string& folder, std::string_view text,
                         std::string_view what);

// The same, named `path` (in `folder`) at once: nothing stays when the name
// is taken or anything else fails.
Result<std::string> writeNamed(const QueueRoles& host, const std::string& folder, const std::string& path,
                               std::string_view text, std::string_view what);

}  // namespace quild::hatch
