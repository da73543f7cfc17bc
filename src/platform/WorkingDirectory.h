#pragma once

#include <string>

#include "platform/Host.h"

namespace quild::platform {

// Makes the host folder `path` the current directory of this process, and
// with it of every program started afterwards.
DosError changeDirectory(const std::string& path);

}  // namespace quild::platform
