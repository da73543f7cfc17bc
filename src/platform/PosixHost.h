#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/Host.h"
#include "platform/NameMapper.h"

namespace quild::platform {

// The host layer on Linux.
class PosixHost final : public Host {
 public:
  PosixHost(std::vector<std::string> arguments, std::vector<std::string> environment);
  ~PosixHost() override;
  PosixHost(const PosixHost&) = delete;
  PosixHost& operator=(const PosixHost&) = delete;

  OpenResult open(std::string_view name, Access access) override;
  DosError create(std::string_view name) override;
  IoResult read(int handle, std::span<char> into) override;
  IoResult write(int handle, std::string_view bytes) override;
  DosError truncate(int handle) override;
  DosError close(int handle) override;
  FindResult find(std::string_view pattern) override;
  OpenResult holdFolderOf(std::string_view name) override;
  DosError remove(std::string_view name) override;
  char currentDrive() override;
  std::optional<std::string> currentDirectory(char drive) override;

  bool isConsole(StdHandle handle) override;
  TerminalSize terminalSize() override;
  bool utf8Terminal() override;
  void writeOutput(std::string_view bytes) override;
  void writeError(std::string_view bytes) override;
  std::optional<std::pair<int, int>> cursorPosition() override;

  void takeKeyboard() override;
  void releaseKeyboard() override;
  const std::atomic<unsigned>& keyRequests() override;
  unsigned takeKeyRequests() override;
  void discardTypedKeys() override;
  bool waitForKey() override;
  void idlePause() override;
  DosError printerWrite(std::string_view bytes) override;

  std::vector<std::string> arguments() override;
  std::vector<std::string> environment() override;

  DosError runProgram(std::string_view program, const std::vector<std::string>& arguments) override;
  std::string bundledInterpreter() override;

  const NameMapper& names() const { return names_; }

 private:
  std::vector<std::string> arguments_;
  std::vector<std::string> environment_;
  NameMapper names_;
  std::set<int> devices_;  // open handles of character devices
  std::string printerPath_;
  int printer_ = -1;
};

// The environment and arguments of this process.
std::vector<std::string> processEnvironment();

}  // namespace quild::platform
