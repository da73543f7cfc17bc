#pragma once

#include "platform/Signals.h"

namespace quild::platform {

// The ending signals on Linux, through the process's one signal guard.
class PosixSignals final : public Signals {
 public:
  void holdEndingSignals(Held which) override;
  int heldSignal() override;
  int releaseEndingSignals() override;
  void endBySignal(int signal) override;
};

}  // namespace quild::platform
