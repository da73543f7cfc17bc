#pragma once

#include <string>
#include <vector>

#include "hatch/QueueRoles.h"
#include "platform/Terminal.h"

namespace quild::hatch {

// The whole run of quild-hatch, process `processId`, on its arguments and
// environment: the exit status. One line on standard output for a hatch,
// naming the file, the area and the links it was queued for; each fault on
// standard error, beginning "quild-hatch:" and naming the file and the
// reason. 0 when every link got the file, 1 otherwise, 2 for a wrong command
// line; 0 for --help and --version.
int runHatch(const QueueRoles& host, platform::Terminal& terminal, const std::vector<std::string>& arguments,
             const std::vector<std::string>& environment, int processId);

}  // namespace quild::hatch
