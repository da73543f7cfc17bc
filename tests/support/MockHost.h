#pragma once

#include <gmock/gmock.h>

#include <set>
#include <string>
#include <vector>

#include "platform/Host.h"

namespace quild::test {

// A host whose every call the test scripts and checks, for the plain code
// above the host layer.
class MockHost : public platform::Host {
 public:
  MOCK_METHOD(platform::OpenResult, open, (std::string_view name), (override));
  MOCK_METHOD(platform::OpenResult, createNew, (std::string_view name), (override));
  // The bytes travel through `into`, not through the result, so an action has to write them there
  // itself; readAt works the same way.
  MOCK_METHOD(platform::IoResult, read, (int handle, std::span<char> into), (override));
  MOCK_METHOD(platform::IoResult, write, (int handle, std::string_view bytes), (override));
  MOCK_METHOD(platform::DosError, close, (int handle), (override));
  MOCK_METHOD(platform::FindResult, find, (std::string_view pattern), (override));
  MOCK_METHOD(platform::DosError, remove, (std::string_view name), (override));
  MOCK_METHOD(platform::FileInfo, inspect, (std::string_view name, bool followLink), (override));
  MOCK_METHOD(platform::OpenResult, holdFolderOf, (std::string_view name), (override));
  MOCK_METHOD(char, currentDrive, (), (override));
  MOCK_METHOD(std::optional<std::string>, currentDirectory, (char drive), (override));
  MOCK_METHOD(platform::DosError, changeDirectory, (std::string_view name), (override));
  MOCK_METHOD(platform::OpenResult, openOutput, (std::string_view name, bool append), (override));
  // `target` is a view and `keep` a reference, so an action that stores them for later checks
  // should store copies.
  MOCK_METHOD(platform::CopyResult, copy, (int source, std::string_view target, const std::set<platform::FileId>& keep),
              (override));
  // Returns an empty optional unless scripted.
  MOCK_METHOD(std::optional<std::string>, readInputLine, (), (override));
  MOCK_METHOD(bool, isConsole, (platform::StdHandle handle), (override));
  MOCK_METHOD(platform::TerminalSize, terminalSize, (), (override));
  MOCK_METHOD(bool, utf8Terminal, (), (override));
  MOCK_METHOD(void, writeOutput, (std::string_view bytes), (override));
  MOCK_METHOD(void, writeError, (std::string_view bytes), (override));
  // The extra parentheses keep the comma inside the pair from being read by the macro as an
  // argument separator.
  MOCK_METHOD((std::optional<std::pair<int, int>>), cursorPosition, (), (override));
  MOCK_METHOD(void, takeKeyboard, (), (override));
  MOCK_METHOD(void, releaseKeyboard, (), (override));
  // A reference has no default value in Google Mock, so this needs a scripted answer before it is
  // called, such as ReturnRef on an atomic that outlives the calls.
  MOCK_METHOD(const std::atomic<unsigned>&, keyRequests, (), (override));
  MOCK_METHOD(unsigned, takeKeyRequests, (), (override));
  MOCK_METHOD(void, discardTypedKeys, (), (override));
  MOCK_METHOD(bool, waitForKey, (), (override));
  MOCK_METHOD(void, idlePause, (), (override));
  MOCK_METHOD(platform::DosError, printerWrite, (std::string_view bytes), (override));
  MOCK_METHOD(void, screenChanged, (bool changed), (override));
  MOCK_METHOD(void, noteInterruptions, (bool on), (override));
  MOCK_METHOD(int, interruption, (), (override));
  // Both lists are empty unless scripted.
  MOCK_METHOD(std::vector<std::string>, arguments, (), (override));
  MOCK_METHOD(std::vector<std::string>, environment, (), (override));
  MOCK_METHOD(platform::ProgramResult, runProgram,
              (std::string_view program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, platform::StandardHandles handles),
              (override));
  MOCK_METHOD(std::string, bundledInterpreter, (), (override));
  MOCK_METHOD(platform::DosError, makeFolders, (std::string_view name), (override));
  MOCK_METHOD(platform::OpenResult, createExclusive, (std::string_view name), (override));
  MOCK_METHOD(platform::OpenResult, createUnnamed, (std::string_view folder), (override));
  MOCK_METHOD(platform::DosError, nameFile, (int handle, std::string_view name), (override));
  MOCK_METHOD(platform::DosError, discardUnnamed, (int handle), (override));
  MOCK_METHOD(platform::OpenResult, openToAppend, (std::string_view name), (override));
  MOCK_METHOD(platform::OpenResult, openLocked, (std::string_view name), (override));
  MOCK_METHOD(platform::IoResult, readAt, (int handle, std::uint64_t offset, std::span<char> into), (override));
  MOCK_METHOD(platform::DosError, truncate, (int handle, std::uint64_t size), (override));
  MOCK_METHOD(platform::DosError, sync, (int handle), (override));
  MOCK_METHOD(std::int64_t, unixTime, (), (override));
  MOCK_METHOD(int, processId, (), (override));
  MOCK_METHOD(void, sleepFor, (int milliseconds), (override));
  // Deferring changes nothing in the mock: endingSignalWaiting goes on returning false until a
  // test scripts true.
  MOCK_METHOD(void, deferEndingSignals, (), (override));
  MOCK_METHOD(bool, endingSignalWaiting, (), (override));
  MOCK_METHOD(void, allowEndingSignals, (), (override));
};

}  // namespace quild::test
