#pragma once

#include <string>
#include <vector>

#include "platform/Programs.h"

namespace quild::platform {

// Starts the host program at `path` with `arguments` (its own name first) and
// `environment`, our current directory and standard handles (standard input
// and output replaced by `handles` where given), and waits for it. While it
// runs, a break typed at the terminal is the program's business: SIGINT,
// SIGTERM and SIGHUP are held meanwhile (see Signals), and it starts with the
// default handling. NoMemory when the host lacks memory to start it.
ProgramResult spawnAndWait(const std::string& path, std::vector<std::string> arguments,
                           std::vector<std::string> environment, StandardHandles handles);

}  // namespace quild::platform
