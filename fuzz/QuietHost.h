#pragma once

#include <atomic>
#include <string>

#include "support/ForwardingHost.h"

namespace quild::fuzz {

// The real host for files, with a console of its own: standard output counts
// as redirected and is kept here, and no key is ever typed, so a target runs
// unattended and never touches the terminal.
class QuietHost final : public test::ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;

  std::string output;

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
  // No target runs a program: the batch file is only written.
  platform::ProgramResult runProgram(std::string_view, const std::vector<std::string>&,
                                     const std::vector<std::string>&, platform::StandardHandles) override {
    return {platform::DosError::Other};
  }
  std::string bundledInterpreter() override { return {}; }

 private:
  std::atomic<unsigned> noKeys_{0};
};

}  // namespace quild::fuzz
