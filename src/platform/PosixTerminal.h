#pragma once

#include <string>
#include <vector>

#include "platform/Terminal.h"

namespace quild::platform {

// Standard output and error, the terminal behind them and the printer, on
// Linux. The printer is QUILD_PRINTER or /dev/lp0, opened at its first use;
// the character set comes from the locale variables of `environment`.
class PosixTerminal final : public Terminal {
 public:
  explicit PosixTerminal(const std::vector<std::string>& environment);
  ~PosixTerminal() override;
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  bool isConsole(StdHandle handle) override;
  TerminalSize terminalSize() override;
  bool utf8Terminal() override;
  void writeOutput(std::string_view bytes) override;
  void writeError(std::string_view bytes) override;
  std::optional<std::pair<int, int>> cursorPosition() override;
  void screenChanged(bool changed) override;
  DosError printerWrite(std::string_view bytes) override;

 private:
  std::string printerPath_;
  bool utf8_;
  int printer_ = -1;
};

}  // namespace quild::platform
