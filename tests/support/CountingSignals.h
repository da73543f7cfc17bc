#pragma once

#include <csignal>

#include "platform/Signals.h"
#include "support/FaultPlan.h"

namespace quild::test {

// The plan's own ending signal (a SIGTERM, at the call it chooses), never the
// test process's; the calls are counted into the plan ("defer" for a hold,
// "waiting", "allow" for a release) and cannot fail. An end by the signal
// ends the plan's program.
class CountingSignals final : public platform::Signals {
 public:
  explicit CountingSignals(FaultPlan& plan) : plan_(plan) {}

  void holdEndingSignals(platform::Held) override {
    plan_.fault("defer");
    plan_.hold();
  }
  int heldSignal() override {
    plan_.fault("waiting");
    return plan_.signalWaiting() ? SIGTERM : 0;
  }
  int releaseEndingSignals() override {
    plan_.fault("allow");
    return plan_.release() ? SIGTERM : 0;
  }
  void endBySignal(int) override { plan_.end(); }

 private:
  FaultPlan& plan_;
};

}  // namespace quild::test
