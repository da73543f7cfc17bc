#pragma once

#include <signal.h>
#include <termios.h>

#include <atomic>

namespace quild::platform {

// The one owner, for the whole process, of the terminal's mode, of the screen
// state the program changed (scroll region, autowrap) and of the signals that
// end a program: whatever was changed comes back on every way out.
//
// SIGINT, SIGTERM, SIGHUP and SIGQUIT end the program: the terminal is put
// back as it was, and the signal is raised again with its default action, so
// that whoever started the program sees it. While signals are noted instead
// (quild-command's whole run, and any program's wait for a program it
// started), SIGINT, SIGTERM and SIGHUP only record that the program was asked
// to stop, for it to stop at its next step. A signal the program was started
// with ignored stays ignored, here and in the programs it starts. Signal
// handlers reach the guard only through this one object.
class SignalGuard {
 public:
  static SignalGuard& instance();

  // Takes over the ending signals; begun again, it only counts.
  void begin();
  // At the last end: puts back every disposition it replaced and the
  // terminal as it was.
  void end();

  // Noting instead of ending, for as long as `on`; the signals noted stay.
  void note(bool on);
  bool noting() const { return noting_; }
  // The last signal noted, 0 for none.
  int interruption() const { return noted_.load(); }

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

  // The signals a started program must get back at their default: those that
  // were not ignored at start but are caught or ignored here now.
  sigset_t defaultsForChild() const;

 private:
  SignalGuard() = default;
  static void onEnding(int signal);
  static void onNoted(int signal);
  void install(int signal);
  void putBackTerminal();

  static constexpr int kSignals = 32;
  struct sigaction atStart_[kSignals] = {};
  bool known_[kSignals] = {};
  bool own_[kSignals] = {};  // the program's own handler is in place
  int users_ = 0;  // begun by this many, ended when the last one ends
  bool noting_ = false;
  std::atomic<int> noted_{0};
  termios found_{};
  volatile sig_atomic_t modeChanged_ = 0;
  volatile sig_atomic_t screenChanged_ = 0;
};

}  // namespace quild::platform
