#pragma once

#include <optional>
#include <string>

#include "platform/Clock.h"
#include "support/FaultPlan.h"

namespace quild::test {

// The clock, its calls counted into the plan ("clock", "sleep MILLISECONDS");
// they cannot fail. Sleeps take no time, and the time is `fixed` when set.
class CountingClock final : public platform::Clock {
 public:
  CountingClock(FaultPlan& plan, platform::Clock& real) : plan_(plan), real_(real) {}

  std::int64_t unixTime() override {
    plan_.fault("clock");
    return fixed ? *fixed : real_.unixTime();
  }
  void sleepFor(int milliseconds) override { plan_.fault("sleep " + std::to_string(milliseconds)); }

  std::optional<std::int64_t> fixed;

 private:
  FaultPlan& plan_;
  platform::Clock& real_;
};

}  // namespace quild::test
