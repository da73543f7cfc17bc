#pragma once

#include "platform/Host.h"

namespace quild::hatch {

// While it lives, the signals that end the program wait: what is made in the
// meantime (a TIC, a busy flag) is finished or undone before one of them
// takes effect, so that nothing half-made stays however the program ends.
class SignalDeferral {
 public:
  explicit SignalDeferral(platform::Host& host) : host_(host) { host_.deferEndingSignals(); }
  ~SignalDeferral() { host_.allowEndingSignals(); }
  SignalDeferral(const SignalDeferral&) = delete;
  SignalDeferral& operator=(const SignalDeferral&) = delete;

 private:
  platform::Host& host_;
};

}  // namespace quild::hatch
