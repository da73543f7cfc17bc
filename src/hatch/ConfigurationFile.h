#pragma once

#include <string>

#include "hatch/Configuration.h"
#include "hatch/Problem.h"
#include "platform/Disk.h"
#include "platform/Handles.h"

namespace quild::hatch {

// Reads the configuration file `name` (a DOS name or a host path) and its
// statements; the problem names the file, and the line where there is one.
Result<Configuration> readConfiguration(platform::Disk& disk, platform::Handles& handles, const std::string& name);

}  // namespace quild::hatch
