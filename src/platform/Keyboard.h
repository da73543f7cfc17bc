#pragma once

#include <termios.h>

#include <atomic>

#include "platform/Keys.h"

namespace quild::platform {

// The terminal of standard input while the program owns it: Ctrl-C (break),
// Ctrl-S (pause) and Ctrl-P (printer echo) arrive as signals whose handlers
// only set a bit, so looking for a request is a flag test; every other key
// stays typed, unechoed, until it is read or discarded. It is taken only when
// the program is in the terminal's foreground; the signal guard puts the
// terminal back on every way out.
class Keyboard {
 public:
  static Keyboard& instance();

  void take();
  void release();

  const std::atomic<unsigned>& requests() const { return requests_; }
  unsigned takeRequests() { return requests_.exchange(0); }

  void discardTypedKeys();
  // Waits for one key; false when a break request ended the wait instead.
  // Without the keyboard taken, one key from standard input as it is.
  bool waitForKey();

 private:
  Keyboard() = default;
  static void onSignal(int signal);

  std::atomic<unsigned> requests_{0};
  bool taken_ = false;
};

}  // namespace quild::platform
