#pragma once

#include <cstdint>

namespace quild::platform {

// The time of day, and a short wait.
class Clock {
 public:
  virtual ~Clock() = default;

  virtual std::int64_t unixTime() = 0;
  virtual void sleepFor(int milliseconds) = 0;
};

}  // namespace quild::platform
