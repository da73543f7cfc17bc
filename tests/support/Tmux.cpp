/*
 * Drives a terminal by building tmux command lines, which run() hands to the shell and whose
 * output it collects. The constructor starts a detached server, the other methods talk to its
 * session "test", and the destructor ends it. The socket name comes from the process id, which
 * parts test processes from each other, so a process should hold one Tmux at a time.
 */
#include "support/Tmux.h"

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <thread>

namespace quild::test {

namespace {

std::string run(const std::string& command) {
  // pclose() also waits for the command, so it has ended when run() returns.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string output;
  if (!pipe) return output;
  std::array<char, 4096> buffer;
  while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) output.append(buffer.data(), got);
  return output;
}

}  // namespace

std::string shellQuoted(const std::string& word) {
  std::string quoted = "'";
  // A quote ends the quoted part, is added escaped, and opens a new one: it's becomes 'it'\''s'.
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

bool Tmux::available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

Tmux::Tmux(const std::string& command) : socket_("quild-test-" + std::to_string(::getpid())) {
  // No user configuration is read. The escaped semicolons reach tmux as its command separator, and
  // without a status line the window keeps all 25 rows.
  tmux("-f /dev/null new-session -d -x 80 -y 25 -s test " + shellQuoted(command) +
       " \\; set-option -g remain-on-exit on \\; set-option -g status off");
}

Tmux::~Tmux() { tmux("kill-server"); }

std::string Tmux::tmux(const std::string& arguments) const {
  return run("tmux -u -L " + socket_ + " " + arguments + " 2>/dev/null");
}

std::vector<std::string> Tmux::screen() const {
  std::vector<std::string> rows;
  std::istringstream lines(tmux("capture-pane -p -t test"));
  for (std::string line; std::getline(lines, line);) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    rows.push_back(line);
  }
  // Pads with empty rows, so a test may index any of the 25 even when tmux printed nothing.
  rows.resize(25);
  return rows;
}

std::string Tmux::screenText() const {
  std::string text;
  for (const auto& row : screen()) text += row + "\n";
  return text;
}

bool Tmux::waitFor(const std::string& text) const {
  // 200 tries 50 ms apart make the ten seconds. Rows are joined by line ends, so a text that wraps
  // is not found.
  for (int i = 0; i < 200; ++i) {
    if (screenText().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void Tmux::send(const std::string& keys) const { tmux("send-keys -t test " + keys); }

std::string Tmux::device() const {
  std::string tty = tmux("display-message -p -t test '#{pane_tty}'");
  while (!tty.empty() && tty.back() == '\n') tty.pop_back();
  return tty;
}

}  // namespace quild::test
