#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quild::test {

// A real terminal for a test: a tmux server of its own with one 80x25 window
// that runs `command` through /bin/sh and stays on screen after it ends.
class Tmux {
 public:
  explicit Tmux(const std::string& command);
  ~Tmux();
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  static bool available();

  // The 25 rows of the window as they are now, trailing blanks removed.
  std::vector<std::string> screen() const;
  std::string screenText() const;
  // Waits until the screen shows `text` somewhere; false after ten seconds.
  bool waitFor(const std::string& text) const;
  // Types keys, in tmux's send-keys notation ("C-c", "x", "Enter").
  void send(const std::string& keys) const;
  // The terminal's device, as /dev/pts/N.
  std::string device() const;

 private:
  std::string tmux(const std::string& arguments) const;
  std::string socket_;
};

// Quotes a word for /bin/sh.
std::string shellQuoted(const std::string& word);

}  // namespace quild::test
