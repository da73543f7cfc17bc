#pragma once

#include <signal.h>
#include <termios.h>

#include <atomic>
#include <optional>

#include "platform/Signals.h"

namespace quild::platform {

// The one owner, for the whole process, of the terminal's mode, of the screen
// state the program changed (scroll region, autowrap) and of the signals that
// end a program: whatever was changed comes back on every way out.
//
// SIGINT, SIGTERM, SIGHUP and SIGQUIT end the program: the terminal is put
// back as it was, and the signal is raised again with its default action, so
// that whoever started the program sees it. While they are held instead
// (see Signals; a wait for a started program holds SIGINT, SIGTERM and
// SIGHUP too), a held one only records that the program was asked to stop,
// for it to stop at its next step. A signal the program was started with
// ignored stays ignored, here and in the programs it starts. Signal handlers
// reach the guard only through this one object.
class SignalGuard {
 public:
  static SignalGuard& instance();

  // Takes over the ending signals; begun again, it only counts.
  void begin();
  // At the last end: puts back every disposition it replaced and the
  // terminal as it was.
  void end();

  // Keeping instead of ending, for the signals `which` holds, until released.
  void hold(Held which);
  void release();
  std::optional<Held> holding() const { return holding_; }
  // The last signal kept, 0 for none; it stays until it is taken.
  int kept() const { return kept_.load(); }
  int takeKept() { return kept_.exchange(0); }
  // Ends the program as `signal` would have ended it when it came.
  void endBy(int signal);

  // A handler of the program's own for `signal` (quild's keys), and back to
  // what the guard does with it. A signal ignored at start is left alone.
  void handle(int signal, void (*handler)(int));
  void unhandle(int signal);
  bool ignoredAtStart(int signal) const;

  // Standard input is the terminal and this process is in its foreground:
  // only then may the terminal's mode be changed or its keys be read.
  static bool inForeground();
  // Sets the terminal's mode, saving the mode found before the first change;
  // false (and nothing changed) when the terminal is not ours to change.
  bool changeMode(const termios& mode);
  void restoreMode();
  const termios& foundMode() const { return found_; }
  bool modeChanged() const { return modeChanged_ != 0; }

  // The screen's scroll region and autowrap are the program's, or are back.
  void screenChanged(bool changed) { screenChanged_ = changed ? 1 : 0; }

  // The signals a started program gets at their default: every one that
  // can be caught but those ignored at start, which stay ignored. Asks the
  // kernel about each signal the guard does not track.
  sigset_t defaultsForChild() const;

 private:
  SignalGuard() = default;
  static void onEnding(int signal);
  static void onKept(int signal);
  bool keeps(int signal) const;
  void install(int signal);
  void putBackTerminal();

  static constexpr int kSignals = 32;
  struct sigaction atStart_[kSignals] = {};
  bool known_[kSignals] = {};
  bool own_[kSignals] = {};  // the program's own handler is in place
  int users_ = 0;  // begun by this many, ended when the last one ends
  std::optional<Held> holding_;
  std::atomic<int> kept_{0};
  termios found_{};
  volatile sig_atomic_t modeChanged_ = 0;
  volatile sig_atomic_t screenChanged_ = 0;
};

}  // namespace quild::platform
