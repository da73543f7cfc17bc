#pragma once

#include <sys/types.h>

#include <set>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Disk.h"
#include "platform/Handles.h"
#include "platform/Keys.h"
#include "platform/NameMapper.h"
#include "platform/Programs.h"
#include "platform/Signals.h"
#include "platform/Spooling.h"
#include "platform/Terminal.h"

namespace quild::platform {

// The host layer on Linux, every role of it: the names and folders and the
// open files in PosixHost.cpp, the terminal, the keys and the printer in
// PosixHostConsole.cpp, programs in PosixHostPrograms.cpp, the spooling and
// the clock in PosixHostSpool.cpp, the signals in PosixHostSignals.cpp. The
// drives, the printer and the terminal's character set come from
// `environment`.
class PosixHost final : public Disk,
                        public Handles,
                        public Terminal,
                        public Keys,
                        public Programs,
                        public Spooling,
                        public Signals,
                        public Clock {
 public:
  explicit PosixHost(const std::vector<std::string>& environment);
  ~PosixHost() override;
  PosixHost(const PosixHost&) = delete;
  PosixHost& operator=(const PosixHost&) = delete;

  // Disk.
  OpenResult open(std::string_view name) override;
  OpenResult createNew(std::string_view name) override;
  FindResult find(std::string_view pattern) override;
  DosError remove(std::string_view name) override;
  FileInfo inspect(std::string_view name, bool followLink) override;
  OpenResult holdFolderOf(std::string_view name) override;
  char currentDrive() override;
  std::optional<std::string> currentDirectory(char drive) override;
  DosError changeDirectory(std::string_view name) override;
  OpenResult openOutput(std::string_view name, bool append) override;
  CopyResult copy(int source, std::string_view target, const std::set<FileId>& keep) override;

  // Handles.
  IoResult read(int handle, std::span<char> into) override;
  IoResult write(int handle, std::string_view bytes) override;
  DosError close(int handle) override;
  IoResult readAt(int handle, std::uint64_t offset, std::span<char> into) override;
  DosError truncate(int handle, std::uint64_t size) override;
  DosError sync(int handle) override;

  // Terminal.
  bool isConsole(StdHandle handle) override;
  TerminalSize terminalSize() override;
  bool utf8Terminal() override;
  void writeOutput(std::string_view bytes) override;
  void writeError(std::string_view bytes) override;
  std::optional<std::pair<int, int>> cursorPosition() override;
  void screenChanged(bool changed) override;
  DosError printerWrite(std::string_view bytes) override;

  // Keys.
  void takeKeyboard() override;
  void releaseKeyboard() override;
  const std::atomic<unsigned>& keyRequests() override;
  unsigned takeKeyRequests() override;
  void discardTypedKeys() override;
  bool waitForKey() override;
  void idlePause() override;
  std::optional<std::string> readInputLine() override;

  // Programs.
  ProgramResult runProgram(std::string_view program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment, StandardHandles handles) override;
  std::string bundledInterpreter() override;

  // Spooling.
  DosError makeFolders(std::string_view name) override;
  OpenResult createExclusive(std::string_view name) override;
  OpenResult createUnnamed(std::string_view folder) override;
  DosError nameFile(int handle, std::string_view name) override;
  DosError discardUnnamed(int handle) override;
  OpenResult openToAppend(std::string_view name) override;
  OpenResult openLocked(std::string_view name) override;

  // Signals.
  void holdEndingSignals(Held which) override;
  int heldSignal() override;
  int releaseEndingSignals() override;
  void endBySignal(int signal) override;

  // Clock.
  std::int64_t unixTime() override;
  void sleepFor(int milliseconds) override;

 private:
  // What an open gave, checked by its descriptor; closed when refused.
  OpenResult opened(int fd, bool device, const std::string& path, bool forWriting = false);
  OpenResult openDeviceForWriting(const std::string& path);
  // A file to write into, made when missing: only an ordinary file that its
  // owner may write is taken. `flags` is the access the handle keeps.
  OpenResult openForWriting(const HostName& target, int flags, mode_t mode);
  // An exclusive lock on `fd` taken at once; SharingViolation while another
  // holds it. Being the descriptor's, it goes with the last close.
  static DosError lockAtOnce(int fd);

  NameMapper names_;
  std::set<int> devices_;  // open handles of character devices
  std::string printerPath_;
  bool utf8_;
  int printer_ = -1;
};

// What this process was started with: its environment, and its number.
std::vector<std::string> processEnvironment();
int processId();

}  // namespace quild::platform
