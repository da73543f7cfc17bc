#include "platform/SignalGuard.h"

#include <unistd.h>

namespace quild::platform {

namespace {

constexpr int kEnding[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// The signals every hold keeps: those that ask the program to stop.
constexpr int kStops[] = {SIGINT, SIGTERM, SIGHUP};
// Every signal whose disposition the program may change.
constexpr int kTracked[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGPIPE, SIGTTOU, SIGTTIN};

// What the screen needs back: the whole screen scrolls again and long lines
// wrap.
constexpr char kScreenReset[] = "\x1b[r\x1b[?7h";

bool isEnding(int signal) {
  for (const int each : kEnding) {
    if (each == signal) return true;
  }
  return false;
}

bool isStop(int signal) {
  for (const int each : kStops) {
    if (each == signal) return true;
  }
  return false;
}

bool ownsTerminal(int fd) { return ::isatty(fd) == 1 && ::tcgetpgrp(fd) == ::getpgrp(); }

}  // namespace

SignalGuard& SignalGuard::instance() {
  static SignalGuard guard;
  return guard;
}

bool SignalGuard::inForeground() { return ownsTerminal(STDIN_FILENO); }

void SignalGuard::begin() {
  if (users_++ > 0) return;
  for (const int signal : kTracked) {
    ::sigaction(signal, nullptr, &atStart_[signal]);
    known_[signal] = true;
  }
  for (const int signal : kEnding) install(signal);
  // A closed pipe on standard output must not end the run before its files
  // are closed; writes to it simply go nowhere.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
  // A run in the background of a terminal never touches the terminal's mode
  // or reads its keys; what it writes must not stop it either.
  const bool terminal = ::isatty(STDIN_FILENO) == 1 || ::isatty(STDOUT_FILENO) == 1;
  if (terminal && !ownsTerminal(STDIN_FILENO) && !ownsTerminal(STDOUT_FILENO)) {
    ::sigaction(SIGTTOU, &ignore, nullptr);
    ::sigaction(SIGTTIN, &ignore, nullptr);
  }
}

void SignalGuard::end() {
  if (users_ == 0 || --users_ > 0) return;
  restoreMode();
  screenChanged_ = 0;
  for (const int signal : kTracked) ::sigaction(signal, &atStart_[signal], nullptr);
  for (bool& own : own_) own = false;
  holding_.reset();
}

bool SignalGuard::ignoredAtStart(int signal) const {
  return known_[signal] && atStart_[signal].sa_handler == SIG_IGN;
}

void SignalGuard::install(int signal) {
  if (ignoredAtStart(signal) || own_[signal]) return;
  struct sigaction action {};
  action.sa_handler = keeps(signal) ? onKept : onEnding;
  ::sigemptyset(&action.sa_mask);
  for (const int each : kEnding) ::sigaddset(&action.sa_mask, each);
  // No SA_RESTART: a wait in progress returns, so that the program can look
  // at what was kept.
  action.sa_flags = 0;
  ::sigaction(signal, &action, nullptr);
}

bool SignalGuard::keeps(int signal) const {
  if (!holding_) return false;
  return isStop(signal) || (signal == SIGQUIT && *holding_ == Held::EveryEndingSignal);
}

void SignalGuard::hold(Held which) {
  holding_ = which;
  if (users_ == 0) return;
  for (const int signal : kEnding) install(signal);
}

void SignalGuard::release() {
  holding_.reset();
  if (users_ == 0) return;
  for (const int signal : kEnding) install(signal);
}

void SignalGuard::endBy(int signal) { onEnding(signal); }

void SignalGuard::handle(int signal, void (*handler)(int)) {
  if (users_ == 0 || ignoredAtStart(signal)) return;
  struct sigaction action {};
  action.sa_handler = handler;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  own_[signal] = true;
}

void SignalGuard::unhandle(int signal) {
  if (!own_[signal]) return;
  own_[signal] = false;
  if (isEnding(signal)) {
    install(signal);
  } else {
    ::sigaction(signal, &atStart_[signal], nullptr);
  }
}

bool SignalGuard::changeMode(const termios& mode) {
  if (!inForeground()) return false;
  if (modeChanged_ == 0 && ::tcgetattr(STDIN_FILENO, &found_) != 0) return false;
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &mode) != 0) return false;
  modeChanged_ = 1;
  return true;
}

void SignalGuard::restoreMode() {
  if (modeChanged_ == 0) return;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &found_);
  modeChanged_ = 0;
}

sigset_t SignalGuard::defaultsForChild() const {
  sigset_t defaults;
  ::sigemptyset(&defaults);
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    if (signal == SIGKILL || signal == SIGSTOP) continue;
    bool ignored = false;
    if (signal < kSignals && known_[signal]) {
      ignored = ignoredAtStart(signal);
    } else {
      // Never changed here: as it is now, it was at start.
      struct sigaction now {};
      ignored = ::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
    }
    // The C library's own signals are refused, and left to it.
    if (!ignored) ::sigaddset(&defaults, signal);
  }
  return defaults;
}

// Only calls that are safe in a signal handler.
void SignalGuard::putBackTerminal() {
  if (modeChanged_ != 0) ::tcsetattr(STDIN_FILENO, TCSANOW, &found_);
  if (screenChanged_ != 0 && ::isatty(STDOUT_FILENO) == 1) {
    [[maybe_unused]] const auto ignored = ::write(STDOUT_FILENO, kScreenReset, sizeof kScreenReset - 1);
  }
}

void SignalGuard::onEnding(int signal) {
  SignalGuard& guard = instance();
  guard.putBackTerminal();
  ::sigaction(signal, &guard.atStart_[signal], nullptr);
  // Raised again once this handler returns, with the disposition it had at
  // start, which is the default (an ignored one never gets here).
  ::raise(signal);
}

void SignalGuard::onKept(int signal) { instance().kept_.store(signal); }

}  // namespace quild::platform
