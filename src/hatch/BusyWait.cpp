/*
 * Tries once, then sleeps and tries again while the answer is `busy`, up to kWaitTries attempts in
 * all or until an ending signal waits.
 */
#include "hatch/BusyWait.h"

namespace quild::hatch {

platform::DosError retryWhileBusy(platform::Host& host, platform::DosError busy,
                                  const std::function<platform::DosError()>& attempt) {
  platform::DosError got = attempt();
  for (int tried = 1; got == busy && tried < kWaitTries && !host.endingSignalWaiting(); ++tried) {
    host.sleepFor(kWaitStepMilliseconds);
    got = attempt();
  }
  return got;
}

}  // namespace quild::hatch
