#pragma once

#include <atomic>
#include <string>

#include "platform/Host.h"

namespace quild::fuzz {

// The real host for files, with a console of its own: standard output counts
// as redirected and is kept here, and no key is ever typed, so a target runs
// unattended and never touches the terminal.
class QuietHost final : public platform::Host {
 public:
  explicit QuietHost(platform::Host& real) : real_(real) {}

  std::string output;

  platform::OpenResult open(std::string_view name, platform::Access access) override {
    return real_.open(name, access);
  }
  platform::DosError create(std::string_view name) override { return real_.create(name); }
  platform::IoResult read(int handle, std::span<char> into) override { return real_.read(handle, into); }
  platform::IoResult write(int handle, std::string_view bytes) override { return real_.write(handle, bytes); }
  platform::DosError truncate(int handle) override { return real_.truncate(handle); }
  platform::DosError close(int handle) override { return real_.close(handle); }
  platform::FindResult find(std::string_view pattern) override { return real_.find(pattern); }
  platform::OpenResult holdFolderOf(std::string_view name) override { return real_.holdFolderOf(name); }
  platform::DosError remove(std::string_view name) override { return real_.remove(name); }
  char currentDrive() override { return real_.currentDrive(); }
  std::optional<std::string> currentDirectory(char drive) override { return real_.currentDirectory(drive); }

  bool isConsole(platform::StdHandle) override { return false; }
  platform::TerminalSize terminalSize() override { return {}; }
  bool utf8Terminal() override { return false; }
  void writeOutput(std::string_view bytes) override { output.append(bytes); }
  void writeError(std::string_view bytes) override { output.append(bytes); }
  std::optional<std::pair<int, int>> cursorPosition() override { return std::nullopt; }

  void takeKeyboard() override {}
  void releaseKeyboard() override {}
  const std::atomic<unsigned>& keyRequests() override { return noKeys_; }
  unsigned takeKeyRequests() override { return 0; }
  void discardTypedKeys() override {}
  bool waitForKey() override { return true; }
  void idlePause() override {}
  platform::DosError printerWrite(std::string_view) override { return platform::DosError::None; }

  std::vector<std::string> arguments() override { return {}; }
  std::vector<std::string> environment() override { return real_.environment(); }
  // No target runs a program: the batch file is only written.
  platform::DosError runProgram(std::string_view, const std::vector<std::string>&) override {
    return platform::DosError::Other;
  }
  std::string bundledInterpreter() override { return {}; }

 private:
  platform::Host& real_;
  std::atomic<unsigned> noKeys_{0};
};

}  // namespace quild::fuzz
