/*
 * Gathers the environment and the platform's host and folders into one set of roles and hands the
 * run to runTick, whose result becomes the exit status.
 */
#include <string>
#include <vector>

#include "platform/PosixFolders.h"
#include "platform/PosixHost.h"
#include "platform/ProcessStart.h"
#include "tick/Tick.h"

int main(int argc, char** argv) {
  namespace platform = quild::platform;
  const std::vector<std::string> environment = platform::processEnvironment();
  platform::PosixHost host(environment);
  platform::PosixFolders folders;
  // The roles hold `folders` by reference, so it has to outlive the run.
  quild::tick::TickRoles roles{{host.disk, host.handles, host.spooling, host.clock, host.signals}, folders};
  return quild::tick::runTick(roles, host.terminal,
                              {std::vector<std::string>(argv + 1, argv + argc), environment, platform::processId(),
                               platform::processStartTime(), platform::hostName(), platform::processUserId(),
                               platform::processUserName()});
}
