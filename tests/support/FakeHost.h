#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/Host.h"

namespace quild::test {

// A host without files or programs whose standard output is a terminal that
// the test describes; what is written to it is kept.
class FakeHost final : public platform::Host {
 public:
  bool console = true;
  platform::TerminalSize size;
  bool utf8 = true;
  std::optional<std::pair<int, int>> cursor;  // what the terminal reports
  std::string output;

  platform::OpenResult open(std::string_view name, platform::Access access) override;
  platform::DosError create(std::string_view name) override;
  platform::IoResult read(int handle, std::span<char> into) override;
  platform::IoResult write(int handle, std::string_view bytes) override;
  platform::DosError truncate(int handle) override;
  platform::DosError close(int handle) override;
  platform::FindResult find(std::string_view pattern) override;
  platform::DosError remove(std::string_view name) override;
  char currentDrive() override { return 'C'; }
  std::optional<std::string> currentDirectory(char drive) override;

  bool isConsole(platform::StdHandle) override { return console; }
  platform::TerminalSize terminalSize() override { return size; }
  bool utf8Terminal() override { return utf8; }
  void writeOutput(std::string_view bytes) override { output.append(bytes); }
  std::optional<std::pair<int, int>> cursorPosition() override { return cursor; }

  // A keyboard of the test's own: requests are set by the test.
  void takeKeyboard() override { ++keyboardTaken; }
  void releaseKeyboard() override { ++keyboardReleased; }
  const std::atomic<unsigned>& keyRequests() override { return keys; }
  unsigned takeKeyRequests() override { return keys.exchange(0); }
  void discardTypedKeys() override {}
  bool waitForKey() override {
    ++keysAwaited;
    return true;
  }
  void idlePause() override {}
  platform::DosError printerWrite(std::string_view bytes) override {
    printer.append(bytes);
    return printerError;
  }

  std::atomic<unsigned> keys{0};
  int keyboardTaken = 0;
  int keyboardReleased = 0;
  int keysAwaited = 0;
  std::string printer;
  platform::DosError printerError = platform::DosError::None;

  std::vector<std::string> arguments() override { return {}; }
  std::vector<std::string> environment() override { return {}; }
  platform::DosError runProgram(std::string_view program, const std::vector<std::string>& arguments) override;
  std::string bundledInterpreter() override { return {}; }
};

}  // namespace quild::test
