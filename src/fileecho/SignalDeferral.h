#pragma once

#include "platform/Signals.h"

namespace quild::fileecho {

// While it lives, the signals that end the program wait: what is made in the
// meantime (a TIC, a busy flag) is finished or undone before one of them
// takes effect, so that nothing half-made stays however the program ends.
class SignalDeferral {
 public:
  explicit SignalDeferral(platform::Signals& signals) : signals_(signals) {
    signals_.holdEndingSignals(platform::Held::EveryEndingSignal);
  }
  // A signal that came meanwhile ends the program now, as it would have.
  ~SignalDeferral() {
    if (const int kept = signals_.releaseEndingSignals(); kept != 0) signals_.endBySignal(kept);
  }
  SignalDeferral(const SignalDeferral&) = delete;
  SignalDeferral& operator=(const SignalDeferral&) = delete;

 private:
  platform::Signals& signals_;
};

}  // namespace quild::fileecho
