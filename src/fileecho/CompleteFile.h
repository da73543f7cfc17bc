#pragma once

#include <string>
#include <string_view>

#include "fileecho/Problem.h"
#include "fileecho/QueueRoles.h"

namespace quild::fileecho {

// A new file of the bytes `text` in `folder`, written whole while it has no
// name, with `sharing`: its handle, for Spooling::nameFile or replaceFile
// and then a close, or Spooling::discardUnnamed. `what` names it in the
// problem ("a TIC file"); nothing of it stays then. Nothing is synced here:
// the caller syncs the file system before anything counts on the file.
Result<int> writeUnnamed(const QueueRoles& host, const platform::SpoolFolder& folder, const platform::Sharing& sharing,
                         std::string_view text, std::string_view what);

// The same, named `entry` of `folder` at once: its host path. Nothing stays
// when the name is taken or anything else fails.
Result<std::string> writeNamed(const QueueRoles& host, const platform::SpoolFolder& folder,
                               const platform::Sharing& sharing, const std::string& entry, std::string_view text,
                               std::string_view what);

}  // namespace quild::fileecho
