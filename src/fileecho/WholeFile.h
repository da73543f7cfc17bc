#pragma once

#include <cstddef>
#include <limits>
#include <string>

#include "fileecho/QueueRoles.h"
#include "platform/Disk.h"
#include "platform/Handles.h"

namespace quild::fileecho {

// A file read from start to end through its one open.
struct WholeFile {
  platform::DosError error = platform::DosError::None;  // a device is AccessDenied
  std::string bytes;
};

// Reads the ordinary file `name` (a DOS name or a host path); past `limit`
// bytes it stops, the bytes then holding a little more than `limit`.
WholeFile readWholeFile(platform::Disk& disk, platform::Handles& handles, const std::string& name,
                        std::size_t limit = std::numeric_limits<std::size_t>::max());

// The same for the file that `opened` opened, which stays open.
WholeFile readOpenFile(platform::Handles& handles, const platform::OpenResult& opened,
                       std::size_t limit = std::numeric_limits<std::size_t>::max());
// The same for the ordinary file `entry` of an open folder, never through a
// link.
WholeFile readEntry(const QueueRoles& host, const platform::SpoolFolder& folder, const std::string& entry,
                    std::size_t limit = std::numeric_limits<std::size_t>::max());

}  // namespace quild::fileecho
