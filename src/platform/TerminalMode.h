#pragma once

#include <termios.h>

namespace quild::platform {

// The terminal of standard input switched to character-at-a-time input
// without echo for as long as this object lives.
class TerminalMode {
 public:
  TerminalMode();
  ~TerminalMode();
  TerminalMode(const TerminalMode&) = delete;
  TerminalMode& operator=(const TerminalMode&) = delete;

  bool active() const { return active_; }

 private:
  termios saved_{};
  bool active_ = false;
};

}  // namespace quild::platform
