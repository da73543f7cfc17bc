#include "platform/PosixTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/ProcessStart.h"
#include "platform/SignalGuard.h"
#include "platform/TerminalMode.h"

namespace quild::platform {

namespace {

// Whether every byte went out.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// The first locale variable that is set decides, as for setlocale(3).
bool utf8Locale(const std::vector<std::string>& environment) {
  for (const std::string_view name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const auto value = environmentValue(environment, name);
    if (!value || value->empty()) continue;
    std::string folded;
    for (const char c : *value) {
      if (c != '-') folded += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
    }
    return folded.find("utf8") != std::string::npos;
  }
  return false;
}

}  // namespace

PosixTerminal::PosixTerminal(const std::vector<std::string>& environment)
    : printerPath_(environmentValue(environment, "QUILD_PRINTER").value_or("/dev/lp0")),
      utf8_(utf8Locale(environment)) {}

PosixTerminal::~PosixTerminal() {
  if (printer_ >= 0) ::close(printer_);
}

// A terminal is the console only for the program in its foreground: a run in
// the background behaves as with redirected input and output.
bool PosixTerminal::isConsole(StdHandle handle) {
  const int fd = handle == StdHandle::Input ? STDIN_FILENO : STDOUT_FILENO;
  return ::isatty(fd) == 1 && ::tcgetpgrp(fd) == ::getpgrp();
}

// A terminal may claim any size; the screen is kept within what a screen
// can be.
TerminalSize PosixTerminal::terminalSize() {
  constexpr int kLargest = 1000;
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {};
  return {std::min<int>(size.ws_col, kLargest), std::min<int>(size.ws_row, kLargest)};
}

bool PosixTerminal::utf8Terminal() { return utf8_; }

void PosixTerminal::writeOutput(std::string_view bytes) { writeAll(STDOUT_FILENO, bytes); }

void PosixTerminal::writeError(std::string_view bytes) { writeAll(STDERR_FILENO, bytes); }

std::optional<std::pair<int, int>> PosixTerminal::cursorPosition() {
  if (!isConsole(StdHandle::Input) || !isConsole(StdHandle::Output)) return std::nullopt;
  const TerminalMode mode;
  if (!mode.active()) return std::nullopt;
  writeOutput("\x1b[6n");
  // The answer is ESC [ row ; column R; a terminal that does not answer
  // within a second is taken to have no cursor report.
  std::string answer;
  while (answer.size() < 32) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, 1000) <= 0) return std::nullopt;
    char c;
    if (::read(STDIN_FILENO, &c, 1) != 1) return std::nullopt;
    answer += c;
    if (c == 'R') break;
  }
  int row = 0;
  int column = 0;
  const auto start = answer.rfind("\x1b[");
  if (start == std::string::npos || std::sscanf(answer.c_str() + start, "\x1b[%d;%dR", &row, &column) != 2) {
    return std::nullopt;
  }
  return std::pair{row, column};
}

DosError PosixTerminal::printerWrite(std::string_view bytes) {
  if (printer_ < 0) {
    // A file may stand for the printer and is made when missing; a device never is.
    const bool device = printerPath_.rfind("/dev/", 0) == 0;
    printer_ = ::open(printerPath_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | (device ? 0 : O_CREAT), 0666);
    if (printer_ < 0) return DosError::DeviceNotReady;
  }
  return writeAll(printer_, bytes) ? DosError::None : DosError::DeviceNotReady;
}

void PosixTerminal::screenChanged(bool changed) { SignalGuard::instance().screenChanged(changed); }

}  // namespace quild::platform
