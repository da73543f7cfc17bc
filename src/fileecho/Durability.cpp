/*
 * Syncs each file system under the given folders once and stops at the first failure.
 */
#include "fileecho/Durability.h"

#include <set>

#include "fileecho/Reasons.h"

namespace quild::fileecho {

std::optional<Problem> syncFolders(const QueueRoles& host, const std::vector<const platform::SpoolFolder*>& folders) {
  std::set<std::uint64_t> synced;
  for (const platform::SpoolFolder* folder : folders) {
    // insert reports false for a device already seen: folders on devices 5, 5 and 7 cost two
    // syncs.
    if (!synced.insert(folder->id.device).second) continue;
    if (const platform::DosError error = host.spooling.syncFileSystem(*folder); error != platform::DosError::None) {
      return Problem{"cannot put what was written in " + folder->path + " on the disk (" + reasonText(error) + ")"};
    }
  }
  return std::nullopt;
}

}  // namespace quild::fileecho
