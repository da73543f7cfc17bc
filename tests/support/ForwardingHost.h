/*
 * Passes each call with its arguments unchanged to one wrapped host and returns that host's
 * answer, keeping no state but the reference. A derived double overrides single methods and can
 * call the base's version to go on to the real host. The wrapped host knows nothing of the double,
 * so when one of its methods calls another, the double's overrides are not met. Handles are the
 * real host's own numbers unless a double changes them.
 */
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/Host.h"

namespace quild::test {

// A host that hands every call on to a real one; doubles derive from it and
// change only what they stand in for.
class ForwardingHost : public platform::Host {
 public:
  // Keeps a reference, not a copy: the real host must outlive this object, and calls made on it
  // directly act on the same state.
  explicit ForwardingHost(platform::Host& real) : real_(real) {}

  // Each way of opening forwards on its own, so a double that overrides open() does not catch
  // createNew(), openOutput(), createExclusive(), openToAppend() or the others.
  platform::OpenResult open(std::string_view name) override { return real_.open(name); }
  platform::OpenResult createNew(std::string_view name) override { return real_.createNew(name); }
  // The span goes on as it is, so the real host fills the caller's own buffer.
  platform::IoResult read(int handle, std::span<char> into) override { return real_.read(handle, into); }
  platform::IoResult write(int handle, std::string_view bytes) override { return real_.write(handle, bytes); }
  // A double that gives out handles of its own must catch them here and in the transfers, or the
  // number reaches the real host, where it may stand for another file.
  platform::DosError close(int handle) override { return real_.close(handle); }
  platform::FindResult find(std::string_view pattern) override { return real_.find(pattern); }
  platform::DosError remove(std::string_view name) override { return real_.remove(name); }
  platform::FileInfo inspect(std::string_view name, bool followLink) override {
    return real_.inspect(name, followLink);
  }
  platform::OpenResult holdFolderOf(std::string_view name) override { return real_.holdFolderOf(name); }
  char currentDrive() override { return real_.currentDrive(); }
  std::optional<std::string> currentDirectory(char drive) override { return real_.currentDirectory(drive); }
  platform::DosError changeDirectory(std::string_view name) override { return real_.changeDirectory(name); }

  platform::OpenResult openOutput(std::string_view name, bool append) override {
    return real_.openOutput(name, append);
  }
  // The copy runs wholly inside the real host and does not pass through read() and write() here,
  // so a double that counts or fails transfers has to override this as well.
  platform::CopyResult copy(int source, std::string_view target, const std::set<platform::FileId>& keep) override {
    return real_.copy(source, target, keep);
  }
  std::optional<std::string> readInputLine() override { return real_.readInputLine(); }

  bool isConsole(platform::StdHandle handle) override { return real_.isConsole(handle); }
  platform::TerminalSize terminalSize() override { return real_.terminalSize(); }
  bool utf8Terminal() override { return real_.utf8Terminal(); }
  void writeOutput(std::string_view bytes) override { real_.writeOutput(bytes); }
  void writeError(std::string_view bytes) override { real_.writeError(bytes); }
  std::optional<std::pair<int, int>> cursorPosition() override { return real_.cursorPosition(); }

  void takeKeyboard() override { real_.takeKeyboard(); }
  void releaseKeyboard() override { real_.releaseKeyboard(); }
  // Hands out the real host's own atomic by reference: a caller that keeps it sees later changes
  // to it without another call through the double.
  const std::atomic<unsigned>& keyRequests() override { return real_.keyRequests(); }
  unsigned takeKeyRequests() override { return real_.takeKeyRequests(); }
  void discardTypedKeys() override { real_.discardTypedKeys(); }
  bool waitForKey() override { return real_.waitForKey(); }
  void idlePause() override { real_.idlePause(); }
  platform::DosError printerWrite(std::string_view bytes) override { return real_.printerWrite(bytes); }
  void screenChanged(bool changed) override { real_.screenChanged(changed); }
  void noteInterruptions(bool on) override { real_.noteInterruptions(on); }
  int interruption() override { return real_.interruption(); }

  std::vector<std::string> arguments() override { return real_.arguments(); }
  std::vector<std::string> environment() override { return real_.environment(); }
  platform::ProgramResult runProgram(std::string_view program, const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& environment,
                                     platform::StandardHandles handles) override {
    return real_.runProgram(program, arguments, environment, handles);
  }
  std::string bundledInterpreter() override { return real_.bundledInterpreter(); }

  platform::DosError makeFolders(std::string_view name) override { return real_.makeFolders(name); }
  platform::OpenResult createExclusive(std::string_view name) override { return real_.createExclusive(name); }
  platform::OpenResult createUnnamed(std::string_view folder) override { return real_.createUnnamed(folder); }
  platform::DosError nameFile(int handle, std::string_view name) override { return real_.nameFile(handle, name); }
  platform::DosError discardUnnamed(int handle) override { return real_.discardUnnamed(handle); }
  platform::OpenResult openToAppend(std::string_view name) override { return real_.openToAppend(name); }
  platform::OpenResult openLocked(std::string_view name) override { return real_.openLocked(name); }
  platform::IoResult readAt(int handle, std::uint64_t offset, std::span<char> into) override {
    return real_.readAt(handle, offset, into);
  }
  platform::DosError truncate(int handle, std::uint64_t size) override { return real_.truncate(handle, size); }
  platform::DosError sync(int handle) override { return real_.sync(handle); }
  std::int64_t unixTime() override { return real_.unixTime(); }
  int processId() override { return real_.processId(); }
  // Waiting and the clock forward separately; a double that fakes unixTime() alone still leaves
  // this to the real host.
  void sleepFor(int milliseconds) override { real_.sleepFor(milliseconds); }
  // The three signal calls share the real host's state. A double that simulates a signal has to
  // override them together, or some would answer from its own state and others from the real one.
  void deferEndingSignals() override { real_.deferEndingSignals(); }
  bool endingSignalWaiting() override { return real_.endingSignalWaiting(); }
  void allowEndingSignals() override { real_.allowEndingSignals(); }

 protected:
  // Protected, so that a derived double can reach the real host past its own overrides.
  platform::Host& real_;
};

}  // namespace quild::test
