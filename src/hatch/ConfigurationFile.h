#pragma once

#include <string>

#include "hatch/Configuration.h"
#include "hatch/Problem.h"
#include "platform/Host.h"

namespace quild::hatch {

// Reads the configuration file `name` (a DOS name or a host path) and its
// statements; the problem names the file, and the line where there is one.
Result<Configuration> readConfiguration(platform::Host& host, const std::string& name);

}  // namespace quild::hatch
