/*
 * Builds the host layer from the process environment and hands its roles, with the arguments and
 * the process's identity, to runHatch, whose result becomes the exit status.
 */
#include <string>
#include <vector>

#include "hatch/Hatching.h"
#include "platform/PosixHost.h"
#include "platform/ProcessStart.h"

int main(int argc, char** argv) {
  namespace platform = quild::platform;
  const std::vector<std::string> environment = platform::processEnvironment();
  platform::PosixHost host(environment);
  // The program's own name, argv[0], is left out.
  return quild::hatch::runHatch({host.disk, host.handles, host.spooling, host.clock, host.signals}, host.terminal,
                                {std::vector<std::string>(argv + 1, argv + argc), environment, platform::processId(),
                                 platform::processStartTime(), platform::hostName(), platform::processUserId(),
                                 platform::processUserName()});
}
