#include "platform/PosixSignals.h"

#include "platform/SignalGuard.h"

namespace quild::platform {

// What was kept before this hold (by a wait for a program, outside any hold
// of the program's own) is no answer to it.
void PosixSignals::holdEndingSignals(Held which) {
  SignalGuard& guard = SignalGuard::instance();
  if (!guard.holding()) guard.takeKept();
  guard.hold(which);
}

int PosixSignals::heldSignal() { return SignalGuard::instance().kept(); }

// Released first, so that a signal either is kept and given here, or ends the
// program once it comes.
int PosixSignals::releaseEndingSignals() {
  SignalGuard& guard = SignalGuard::instance();
  guard.release();
  return guard.takeKept();
}

void PosixSignals::endBySignal(int signal) { SignalGuard::instance().endBy(signal); }

}  // namespace quild::platform
