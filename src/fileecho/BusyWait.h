#pragma once

#include <functional>

#include "platform/Clock.h"
#include "platform/HostTypes.h"
#include "platform/Signals.h"

namespace quild::fileecho {

// How long quild-hatch waits for the TIC serial while another quild-hatch
// holds it (for the moment it takes to name one TIC): a try every 200
// milliseconds, 25 tries, so about five seconds.
inline constexpr int kWaitStepMilliseconds = 200;
inline constexpr int kWaitTries = 25;

// Tries `attempt` until it gives anything but `busy`, a pause between two
// tries, at most kWaitTries times; no more once an ending signal is held that
// is to end the program. What the last try gave.
platform::DosError retryWhileBusy(platform::Clock& clock, platform::Signals& signals, platform::DosError busy,
                                  const std::function<platform::DosError()>& attempt);

}  // namespace quild::fileecho
