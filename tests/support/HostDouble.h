#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/ForwardingHost.h"
#include "support/TestKeyboard.h"

namespace quild::test {

// Stands in for the host in tests: every call goes on to a real host, but the
// console output is kept here (standard output counts as redirected), the
// calls are counted, and one chosen call can be made to fail.
class HostDouble final : public TestKeyboard<ForwardingHost> {
 public:
  using TestKeyboard::TestKeyboard;

  // Makes call number `call` (from 1) of the file and program services fail
  // with `error`; for a write, DosError::None makes it stop short instead.
  // A copy that is made to fail fails as a full disk does.
  void failCall(int call, platform::DosError error) {
    failAt_ = call;
    failWith_ = error;
  }
  int calls() const { return calls_; }
  // One entry a call of the file and program services: "open NAME",
  // "create NAME", "read", "write", "close", "find PATTERN", "remove NAME",
  // "inspect NAME", "hold NAME", "release" (the close of a hold), "cd NAME",
  // "output NAME", "copy TARGET", "run PROGRAM".
  const std::vector<std::string>& log() const { return log_; }
  // Handles the real host gave out and that are not closed yet.
  int openHandles() const { return static_cast<int>(handles_.size()); }
  // Folders held and not let go yet.
  int heldFolders() const { return static_cast<int>(holds_.size()); }
  // Called just before a program is started.
  std::function<void()> beforeProgram;
  const std::string& output() const { return output_; }
  const std::string& errors() const { return errors_; }
  int programsRun() const { return programsRun_; }

  platform::OpenResult open(std::string_view name) override;
  platform::OpenResult createNew(std::string_view name) override;
  platform::IoResult read(int handle, std::span<char> into) override;
  platform::IoResult write(int handle, std::string_view bytes) override;
  platform::DosError close(int handle) override;
  platform::FindResult find(std::string_view pattern) override;
  platform::DosError remove(std::string_view name) override;
  platform::FileInfo inspect(std::string_view name, bool followLink) override;
  platform::OpenResult holdFolderOf(std::string_view name) override;
  platform::DosError changeDirectory(std::string_view name) override;
  platform::OpenResult openOutput(std::string_view name, bool append) override;
  platform::CopyResult copy(int source, std::string_view target, const std::set<platform::FileId>& keep) override;

  bool isConsole(platform::StdHandle) override { return false; }
  platform::TerminalSize terminalSize() override { return {}; }
  bool utf8Terminal() override { return false; }
  void writeOutput(std::string_view bytes) override {
    if (!ended_) output_.append(bytes);
  }
  void writeError(std::string_view bytes) override {
    if (!ended_) errors_.append(bytes);
  }
  std::optional<std::pair<int, int>> cursorPosition() override { return std::nullopt; }

  platform::ProgramResult runProgram(std::string_view program, const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& environment,
                                     platform::StandardHandles handles) override;

  // The spooling services are counted and logged as the file services are:
  // "folders NAME", "exclusive NAME", "unnamed FOLDER", "name NAME",
  // "discard", "append NAME", "locked NAME", "read at", "truncate", "sync",
  // and fail as chosen (a read at a place, made to fail with None, stops
  // short at half). So are "clock", "pid", "sleep MILLISECONDS", "defer",
  // "waiting" and "allow", which cannot fail. Sleeps take no time, the clock
  // is `clock` when set, and the signals are the double's own (below): the
  // test process's own are never blocked.
  platform::DosError makeFolders(std::string_view name) override;
  platform::OpenResult createExclusive(std::string_view name) override;
  platform::OpenResult createUnnamed(std::string_view folder) override;
  platform::DosError nameFile(int handle, std::string_view name) override;
  platform::DosError discardUnnamed(int handle) override;
  platform::OpenResult openToAppend(std::string_view name) override;
  platform::OpenResult openLocked(std::string_view name) override;
  platform::IoResult readAt(int handle, std::uint64_t offset, std::span<char> into) override;
  platform::DosError truncate(int handle, std::uint64_t size) override;
  platform::DosError sync(int handle) override;
  std::int64_t unixTime() override;
  int processId() override;
  void sleepFor(int milliseconds) override;
  void deferEndingSignals() override;
  bool endingSignalWaiting() override;
  void allowEndingSignals() override;

  std::optional<std::int64_t> clock;
  // From call number `call` on, an ending signal has come. While signals are
  // deferred it waits; where they are not, or once they are allowed again, it
  // ends the program on the spot: from then on no call reaches the real host
  // (each fails) but the closing of handles, which the kernel would do at that
  // moment, and nothing more reaches the console.
  void signalAtCall(int call) { signalAt_ = call; }
  bool ended() const { return ended_; }
  bool deferred() const { return deferred_; }

 private:
  // The injected error for this call, if it is the chosen one.
  std::optional<platform::DosError> fault(std::string entry);
  platform::OpenResult opened(platform::OpenResult result);

  int calls_ = 0;
  int failAt_ = 0;
  platform::DosError failWith_ = platform::DosError::None;
  int programsRun_ = 0;
  std::string output_;
  std::string errors_;
  std::vector<std::string> log_;
  std::set<int> handles_;
  std::set<int> holds_;
  int signalAt_ = 0;
  bool deferred_ = false;
  bool ended_ = false;

  bool signalCame() const { return signalAt_ > 0 && calls_ >= signalAt_; }
  void end() { ended_ = true; }
};

}  // namespace quild::test
