#pragma once

#include <cstdint>

namespace quild::platform {

// Which of the ending signals a hold keeps back: interrupt, termination and
// hang-up always, quit only where even a quit must wait until what is being
// made is finished or undone; otherwise a quit ends the program at once, as
// it is meant to.
enum class Held : std::uint8_t { StopSignals, EveryEndingSignal };

// The signals that end a program: interrupt, termination, hang-up and quit,
// but for those the program was started with ignored, which stay ignored.
// One ends the program at once, the terminal put back first. While they are
// held, one that comes is kept instead: the program asks for it and stops at
// its next step, and a wait in progress returns so that it can.
class Signals {
 public:
  virtual ~Signals() = default;

  // Holds are not counted: one release ends any number of holds.
  virtual void holdEndingSignals(Held which) = 0;
  // The last signal kept since the hold began, 0 for none.
  virtual int heldSignal() = 0;
  // Ends the hold and gives the signal kept meanwhile (0 for none), which is
  // then the program's to act on: by its own exit status, or by
  // endBySignal. One that comes from now on ends the program at once.
  virtual int releaseEndingSignals() = 0;
  // Ends the program as `signal` would have ended it when it came.
  virtual void endBySignal(int signal) = 0;
};

}  // namespace quild::platform
