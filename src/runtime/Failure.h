#pragma once

#include <cstdint>

#include "runtime/ErrorTable.h"

namespace quild {

// Thrown to stop the run; the top of the program converts it into the failure
// report. Nothing below the top catches it: a failure is never recovered from.
struct Failure {
  std::uint8_t number;
};

[[noreturn]] inline void raise(Error error) {
  throw Failure{static_cast<std::uint8_t>(error)};
}

// Ends the run with what a refusal of the host becomes in an operation of
// this kind, one that takes no refusal as its answer.
template <Operation kind>
[[noreturn]] void raiseRefusal(platform::DosError refusal) {
  static_assert(failsOnEveryRefusal(kind), "this kind of operation answers some refusals itself: use failureFor");
  raise(*failureFor(kind, refusal));
}

}  // namespace quild
