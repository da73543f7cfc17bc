#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/Terminal.h"
#include "support/FaultPlan.h"

namespace quild::test {

// A terminal that the test describes, standard output and error kept, and a
// printer that keeps what it is sent.
class FakeTerminal final : public platform::Terminal {
 public:
  bool isConsole(platform::StdHandle) override { return console; }
  platform::TerminalSize terminalSize() override { return size; }
  bool utf8Terminal() override { return utf8; }
  void writeOutput(std::string_view bytes) override {
    if (!over()) output.append(bytes);
  }
  void writeError(std::string_view bytes) override {
    if (!over()) errors.append(bytes);
  }
  std::optional<std::pair<int, int>> cursorPosition() override { return cursor; }
  void screenChanged(bool changed) override { screen = changed; }
  platform::DosError printerWrite(std::string_view bytes) override {
    printer.append(bytes);
    return printerError;
  }

  bool console = true;
  platform::TerminalSize size;
  bool utf8 = true;
  std::optional<std::pair<int, int>> cursor;  // what the terminal reports
  std::string output;
  std::string errors;
  bool screen = false;  // the screen's state is the program's
  std::string printer;
  platform::DosError printerError = platform::DosError::None;
  // Once the program of this plan has ended, nothing more is kept.
  const FaultPlan* plan = nullptr;

 private:
  bool over() const { return plan != nullptr && plan->ended(); }
};

}  // namespace quild::test
