#include "platform/TerminalMode.h"

#include <unistd.h>

#include "platform/SignalGuard.h"

namespace quild::platform {

TerminalMode::TerminalMode() {
  SignalGuard& guard = SignalGuard::instance();
  changedBefore_ = guard.modeChanged();
  if (!SignalGuard::inForeground() || ::tcgetattr(STDIN_FILENO, &previous_) != 0) return;
  termios raw = previous_;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  active_ = guard.changeMode(raw);
}

// Back to the mode before: the keyboard's own, or the one found at start.
TerminalMode::~TerminalMode() {
  if (!active_) return;
  SignalGuard& guard = SignalGuard::instance();
  if (changedBefore_) {
    guard.changeMode(previous_);
  } else {
    guard.restoreMode();
  }
}

}  // namespace quild::platform
