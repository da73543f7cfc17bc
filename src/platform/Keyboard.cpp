/*
 * Switches the terminal to a mode in which three control keys raise signals, and gathers these as
 * bits in requests_. take() and release() change the mode and the handlers together through
 * SignalGuard, and taken_ records which state holds. waitForKey() depends on such a signal
 * breaking off its read.
 */
#include "platform/Keyboard.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/SignalGuard.h"
#include "platform/StandardInput.h"

namespace quild::platform {

namespace {

constexpr cc_t kCtrlC = 0x03;
constexpr cc_t kCtrlP = 0x10;
constexpr cc_t kCtrlS = 0x13;
constexpr int kRequestSignals[] = {SIGINT, SIGQUIT, SIGTSTP};

}  // namespace

// Signal handlers reach the keyboard only through this one object.
Keyboard& Keyboard::instance() {
  static Keyboard keyboard;
  return keyboard;
}

void Keyboard::onSignal(int signal) {
  const unsigned bit = signal == SIGINT ? kBreakKey : signal == SIGQUIT ? kPauseKey : kPrinterKey;
  instance().requests_.fetch_or(bit);
}

void Keyboard::take() {
  SignalGuard& guard = SignalGuard::instance();
  termios keys;
  if (taken_ || !SignalGuard::inForeground() || ::tcgetattr(STDIN_FILENO, &keys) != 0) return;
  keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
  keys.c_lflag |= ISIG;
  // With flow control on, the terminal would take Ctrl-S as its stop character and no signal would
  // come.
  keys.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF));
  keys.c_cc[VINTR] = kCtrlC;
  keys.c_cc[VQUIT] = kCtrlS;
  keys.c_cc[VSUSP] = kCtrlP;
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  // The handlers go in before the mode changes, since an early Ctrl-S would otherwise end the
  // program by SIGQUIT; release() goes the other way round.
  for (const int signal : kRequestSignals) guard.handle(signal, onSignal);
  if (!guard.changeMode(keys)) {
    for (const int signal : kRequestSignals) guard.unhandle(signal);
    return;
  }
  taken_ = true;
}

void Keyboard::release() {
  if (!taken_) return;
  SignalGuard& guard = SignalGuard::instance();
  guard.restoreMode();
  for (const int signal : kRequestSignals) guard.unhandle(signal);
  taken_ = false;
}

void Keyboard::discardTypedKeys() {
  if (taken_) ::tcflush(STDIN_FILENO, TCIFLUSH);
}

bool Keyboard::waitForKey() {
  if (!taken_) {
    waitForInputKey();
    return true;
  }
  for (;;) {
    char key;
    const ssize_t got = ::read(STDIN_FILENO, &key, 1);
    if (got == 1) return true;
    if (got == 0) return true;  // the terminal is gone: nothing to wait for
    if (errno != EINTR) return true;
    // A request key pressed while waiting counts as the awaited key.
    if (requests_.load() != 0) return (requests_.load() & kBreakKey) == 0;
  }
}

}  // namespace quild::platform
