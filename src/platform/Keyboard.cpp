#include "platform/Keyboard.h"

#include "platform/StandardInput.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace quild::platform {

namespace {

constexpr cc_t kCtrlC = 0x03;
constexpr cc_t kCtrlP = 0x10;
constexpr cc_t kCtrlS = 0x13;
constexpr int kRequestSignals[] = {SIGINT, SIGQUIT, SIGTSTP};
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP};

// What the screen needs back when the process is ended from outside: the
// whole screen scrolls again and long lines wrap.
constexpr char kScreenReset[] = "\x1b[r\x1b[?7h";

void install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
}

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

void Keyboard::onEndingSignal(int signal) {
  Keyboard& keyboard = instance();
  if (keyboard.taken_) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &keyboard.saved_);
    if (::isatty(STDOUT_FILENO)) {
      [[maybe_unused]] const auto ignored = ::write(STDOUT_FILENO, kScreenReset, sizeof kScreenReset - 1);
    }
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void Keyboard::take() {
  if (taken_ || !::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
  termios keys = saved_;
  keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
  keys.c_lflag |= ISIG;
  keys.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF));
  keys.c_cc[VINTR] = kCtrlC;
  keys.c_cc[VQUIT] = kCtrlS;
  keys.c_cc[VSUSP] = kCtrlP;
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  for (const int signal : kRequestSignals) install(signal, onSignal);
  for (const int signal : kEndingSignals) install(signal, onEndingSignal);
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &keys) != 0) {
    release();
    return;
  }
  taken_ = true;
}

void Keyboard::release() {
  if (taken_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  taken_ = false;
  for (const int signal : kRequestSignals) install(signal, SIG_DFL);
  for (const int signal : kEndingSignals) install(signal, SIG_DFL);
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
