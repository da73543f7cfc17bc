#pragma once

#include <string>
#include <vector>

#include "platform/Host.h"

namespace quild::platform {

// Starts the host program at `path` with `arguments` (its own name first) and
// `environment`, our current directory and standard handles, and waits for
// it. While it runs, a break typed at the terminal is the program's business:
// we ignore SIGINT and SIGQUIT as system(3) does, and it starts with the
// default handling. NoMemory when the host lacks memory to start it.
DosError spawnAndWait(const std::string& path, std::vector<std::string> arguments,
                      std::vector<std::string> environment);

}  // namespace quild::platform
