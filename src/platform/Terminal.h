#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/HostTypes.h"

namespace quild::platform {

enum class StdHandle : std::uint8_t { Input, Output };

struct TerminalSize {
  int columns = 80;
  int rows = 25;
};

// Where the program's output goes: standard output and error, the terminal
// when they are one, and the first printer.
class Terminal {
 public:
  virtual ~Terminal() = default;

  // Whether the standard handle is the terminal, and the program in its
  // foreground.
  virtual bool isConsole(StdHandle handle) = 0;
  virtual TerminalSize terminalSize() = 0;
  virtual bool utf8Terminal() = 0;
  virtual void writeOutput(std::string_view bytes) = 0;
  // Standard error, for what belongs in a log rather than on the screen.
  virtual void writeError(std::string_view bytes) = 0;
  // Row and column (from 1) of the terminal's cursor, when standard input and
  // output are both the terminal and it answers in time.
  virtual std::optional<std::pair<int, int>> cursorPosition() = 0;
  // The screen's scroll region and autowrap have been changed by the program,
  // or put back: a signal that ends the program puts them back too.
  virtual void screenChanged(bool changed) = 0;
  // The host file or device that stands for the first printer.
  virtual DosError printerWrite(std::string_view bytes) = 0;
};

}  // namespace quild::platform
