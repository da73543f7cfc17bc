#pragma once

#include <termios.h>

namespace quild::platform {

// The terminal of standard input switched to character-at-a-time input
// without echo for as long as this object lives, through the signal guard,
// which puts the terminal back should a signal end the program meanwhile.
// Nothing changes when the program is not in the terminal's foreground.
class TerminalMode {
 public:
  TerminalMode();
  ~TerminalMode();
  TerminalMode(const TerminalMode&) = delete;
  TerminalMode& operator=(const TerminalMode&) = delete;

  bool active() const { return active_; }

 private:
  termios previous_{};
  bool changedBefore_ = false;
  bool active_ = false;
};

}  // namespace quild::platform
