#include "platform/StandardInput.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/SignalGuard.h"
#include "platform/TerminalMode.h"

namespace quild::platform {

namespace {

// One byte; nothing at the end of the input, on an error, or when a signal
// asked the program to stop.
std::optional<char> readByte() {
  char c;
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, &c, 1);
    if (got == 1) return c;
    if (got < 0 && errno == EINTR && SignalGuard::instance().kept() == 0) continue;
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> readInputLine() {
  std::string line;
  bool any = false;
  while (const auto c = readByte()) {
    any = true;
    if (*c == '\n') break;
    line += *c;
  }
  if (!any) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void waitForInputKey() {
  if (!SignalGuard::inForeground()) {
    if (::isatty(STDIN_FILENO) != 1) readByte();
    return;
  }
  const TerminalMode mode;
  // The terminal mode reads without blocking, so wait for the key first.
  pollfd input{STDIN_FILENO, POLLIN, 0};
  while (::poll(&input, 1, -1) < 0 && errno == EINTR) {
    if (SignalGuard::instance().kept() != 0) return;
  }
  readByte();
}

}  // namespace quild::platform
