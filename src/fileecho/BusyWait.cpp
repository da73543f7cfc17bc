/*
 * Repeats a busy attempt with pauses between, the first made even when a signal is already held;
 * 25 busy tries take 24 pauses, 4.8 seconds.
 */
#include "fileecho/BusyWait.h"

namespace quild::fileecho {

platform::DosError retryWhileBusy(platform::Clock& clock, platform::Signals& signals, platform::DosError busy,
                                  const std::function<platform::DosError()>& attempt) {
  platform::DosError got = attempt();
  for (int tried = 1; got == busy && tried < kWaitTries && signals.heldSignal() == 0; ++tried) {
    clock.sleepFor(kWaitStepMilliseconds);
    got = attempt();
  }
  return got;
}

}  // namespace quild::fileecho
