#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/Host.h"
#include "support/TestKeyboard.h"

namespace quild::test {

// A host without files or programs whose standard output is a terminal that
// the test describes; what is written to it is kept.
class FakeHost final : public TestKeyboard {
 public:
  bool console = true;
  platform::TerminalSize size;
  bool utf8 = true;
  std::optional<std::pair<int, int>> cursor;  // what the terminal reports
  std::string output;
  std::string errors;

  platform::OpenResult open(std::string_view name, platform::Access access) override;
  platform::DosError create(std::string_view name) override;
  platform::IoResult read(int handle, std::span<char> into) override;
  platform::IoResult write(int handle, std::string_view bytes) override;
  platform::DosError truncate(int handle) override;
  platform::DosError close(int handle) override;
  platform::FindResult find(std::string_view pattern) override;
  platform::OpenResult holdFolderOf(std::string_view) override { return {platform::DosError::None, 99}; }
  platform::DosError remove(std::string_view name) override;
  char currentDrive() override { return 'C'; }
  std::optional<std::string> currentDirectory(char drive) override;

  bool isConsole(platform::StdHandle) override { return console; }
  platform::TerminalSize terminalSize() override { return size; }
  bool utf8Terminal() override { return utf8; }
  void writeOutput(std::string_view bytes) override { output.append(bytes); }
  void writeError(std::string_view bytes) override { errors.append(bytes); }
  std::optional<std::pair<int, int>> cursorPosition() override { return cursor; }


  std::vector<std::string> arguments() override { return {}; }
  std::vector<std::string> environment() override { return {}; }
  platform::DosError runProgram(std::string_view program, const std::vector<std::string>& arguments) override;
  std::string bundledInterpreter() override { return {}; }
};

}  // namespace quild::test
