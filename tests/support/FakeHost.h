/*
 * Stands in for a host by answering from public fields and fixed results. A test sets the
 * terminal's fields before the code it exercises asks for them, and reads what was written from
 * two strings afterwards. Calls that open files, move data or start programs refuse with a fixed
 * error and leave no record, so their answers depend on no earlier call. Keyboard handling is not
 * overridden here and comes from the base class.
 */
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/Host.h"
#include "support/TestKeyboard.h"

namespace quild::test {

// A host without files or programs whose standard output is a terminal that
// the test describes; what is written to it is kept.
class FakeHost final : public TestKeyboard<platform::Host> {
 public:
  bool console = true;
  platform::TerminalSize size;
  bool utf8 = true;
  // Empty until a test sets it, and cursorPosition() then reports no position.
  std::optional<std::pair<int, int>> cursor;  // what the terminal reports
  // Grows with each writeOutput() call and is not cleared here, so a test that looks at a single
  // step has to empty it first.
  std::string output;
  std::string errors;
  // Holds the argument of the last screenChanged() call: a later false overwrites an earlier true.
  bool screen = false;  // the screen's state is the program's

  platform::OpenResult open(std::string_view) override { return {platform::DosError::FileNotFound}; }
  platform::OpenResult createNew(std::string_view) override { return {platform::DosError::PathNotFound}; }
  platform::IoResult read(int, std::span<char>) override { return {platform::DosError::Other, 0}; }
  platform::IoResult write(int, std::string_view) override { return {platform::DosError::Other, 0}; }
  platform::DosError close(int) override { return platform::DosError::Other; }
  platform::FindResult find(std::string_view) override { return {platform::DosError::FileNotFound, {}}; }
  platform::DosError remove(std::string_view) override { return platform::DosError::FileNotFound; }
  platform::FileInfo inspect(std::string_view, bool) override { return {platform::DosError::FileNotFound}; }
  // Succeeds where the opens refuse, with the same handle 99 for each folder; close() still
  // answers Other for it.
  platform::OpenResult holdFolderOf(std::string_view) override { return {platform::DosError::None, 99}; }
  char currentDrive() override { return 'C'; }
  // Agrees with currentDrive(): C has a directory, the empty string, while another letter gives
  // nullopt.
  std::optional<std::string> currentDirectory(char drive) override {
    if (drive != 'C') return std::nullopt;
    return std::string();
  }
  platform::DosError changeDirectory(std::string_view) override { return platform::DosError::PathNotFound; }
  platform::OpenResult openOutput(std::string_view, bool) override { return {platform::DosError::PathNotFound}; }
  platform::CopyResult copy(int, std::string_view, const std::set<platform::FileId>&) override {
    return {platform::CopyFailure::PathNotFound, {}};
  }
  // Input is at its end from the first call on: nullopt, not an empty line.
  std::optional<std::string> readInputLine() override { return std::nullopt; }

  // One flag answers for each standard handle, so output and error can't differ in this.
  bool isConsole(platform::StdHandle) override { return console; }
  platform::TerminalSize terminalSize() override { return size; }
  bool utf8Terminal() override { return utf8; }
  void writeOutput(std::string_view bytes) override { output.append(bytes); }
  void writeError(std::string_view bytes) override { errors.append(bytes); }
  std::optional<std::pair<int, int>> cursorPosition() override { return cursor; }

  void screenChanged(bool changed) override { screen = changed; }
  void noteInterruptions(bool) override {}
  int interruption() override { return 0; }

  std::vector<std::string> arguments() override { return {}; }
  std::vector<std::string> environment() override { return {}; }
  platform::ProgramResult runProgram(std::string_view, const std::vector<std::string>&, const std::vector<std::string>&,
                                     platform::StandardHandles) override {
    return {platform::DosError::FileNotFound};
  }
  std::string bundledInterpreter() override { return {}; }

  platform::DosError makeFolders(std::string_view) override { return platform::DosError::PathNotFound; }
  platform::OpenResult createExclusive(std::string_view) override { return {platform::DosError::PathNotFound}; }
  platform::OpenResult createUnnamed(std::string_view) override { return {platform::DosError::PathNotFound}; }
  platform::DosError nameFile(int, std::string_view) override { return platform::DosError::Other; }
  platform::DosError discardUnnamed(int) override { return platform::DosError::Other; }
  platform::OpenResult openToAppend(std::string_view) override { return {platform::DosError::PathNotFound}; }
  platform::OpenResult openLocked(std::string_view) override { return {platform::DosError::PathNotFound}; }
  platform::IoResult readAt(int, std::uint64_t, std::span<char>) override { return {platform::DosError::Other, 0}; }
  platform::DosError truncate(int, std::uint64_t) override { return platform::DosError::Other; }
  platform::DosError sync(int) override { return platform::DosError::Other; }
  // The clock stands still at 0, and sleepFor() returns at once without moving it, so code that
  // waits for time to pass would wait forever.
  std::int64_t unixTime() override { return 0; }
  int processId() override { return 1; }
  void sleepFor(int) override {}
  // Deferring and allowing signals change nothing and none is ever waiting, so these calls may
  // come in any order.
  void deferEndingSignals() override {}
  bool endingSignalWaiting() override { return false; }
  void allowEndingSignals() override {}
};

}  // namespace quild::test
