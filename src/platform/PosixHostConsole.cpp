#include "platform/PosixHost.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/Keyboard.h"
#include "platform/SignalGuard.h"
#include "platform/StandardInput.h"
#include "platform/TerminalMode.h"

namespace quild::platform {

namespace {

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

}  // namespace

// A terminal is the console only for the program in its foreground: a run in
// the background behaves as with redirected input and output.
bool PosixHost::isConsole(StdHandle handle) {
  const int fd = handle == StdHandle::Input ? STDIN_FILENO : STDOUT_FILENO;
  return ::isatty(fd) == 1 && ::tcgetpgrp(fd) == ::getpgrp();
}

// A terminal may claim any size; the screen is kept within what a screen
// can be.
TerminalSize PosixHost::terminalSize() {
  constexpr int kLargest = 1000;
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {};
  return {std::min<int>(size.ws_col, kLargest), std::min<int>(size.ws_row, kLargest)};
}

bool PosixHost::utf8Terminal() { return utf8_; }

void PosixHost::writeOutput(std::string_view bytes) { writeAll(STDOUT_FILENO, bytes); }

void PosixHost::writeError(std::string_view bytes) { writeAll(STDERR_FILENO, bytes); }

std::optional<std::pair<int, int>> PosixHost::cursorPosition() {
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

void PosixHost::takeKeyboard() { Keyboard::instance().take(); }

void PosixHost::releaseKeyboard() { Keyboard::instance().release(); }

const std::atomic<unsigned>& PosixHost::keyRequests() { return Keyboard::instance().requests(); }

unsigned PosixHost::takeKeyRequests() { return Keyboard::instance().takeRequests(); }

void PosixHost::discardTypedKeys() { Keyboard::instance().discardTypedKeys(); }

bool PosixHost::waitForKey() { return Keyboard::instance().waitForKey(); }

void PosixHost::idlePause() { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }

DosError PosixHost::printerWrite(std::string_view bytes) {
  if (printer_ < 0) {
    // A file may stand for the printer and is made when missing; a device never is.
    const bool device = printerPath_.rfind("/dev/", 0) == 0;
    printer_ = ::open(printerPath_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | (device ? 0 : O_CREAT), 0666);
    if (printer_ < 0) return DosError::DeviceNotReady;
  }
  const IoResult written = write(printer_, bytes);
  return written.error == DosError::None && written.count == bytes.size() ? DosError::None : DosError::DeviceNotReady;
}

void PosixHost::screenChanged(bool changed) { SignalGuard::instance().screenChanged(changed); }

std::optional<std::string> PosixHost::readInputLine() { return platform::readInputLine(); }

}  // namespace quild::platform
