/*
 * Declares the clock that runs on the system's time and sleep.
 */
#pragma once

#include "platform/Clock.h"

namespace quild::platform {

class PosixClock final : public Clock {
 public:
  std::int64_t unixTime() override;
  void sleepFor(int milliseconds) override;
};

}  // namespace quild::platform
