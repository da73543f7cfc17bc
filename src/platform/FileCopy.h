#pragma once

#include <string>

namespace quild::platform {

enum class CopyFailure { None, ReadFailed, CreateFailed, DiskFull };

// Copies the host file `source` onto the host file `target`, which may exist.
// The bytes go to a temporary file in the target's folder, which replaces the
// target only once it is complete, so a failed copy leaves the target as it
// was and no truncated file behind. The copy keeps the source's time stamps.
CopyFailure copyReplacing(const std::string& source, const std::string& target);

// Copies the host file `source` into a character device (NUL, CON), which is
// written in place.
CopyFailure copyIntoDevice(const std::string& source, const std::string& device);

}  // namespace quild::platform
