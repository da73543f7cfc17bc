/*
 * Gives the time in whole seconds and sleeps without being cut short by signals.
 */
#include "platform/PosixClock.h"

#include <cerrno>
#include <ctime>

namespace quild::platform {

std::int64_t PosixClock::unixTime() { return static_cast<std::int64_t>(std::time(nullptr)); }

void PosixClock::sleepFor(int milliseconds) {
  timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  // nanosleep leaves the unslept rest in `left`.
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace quild::platform
