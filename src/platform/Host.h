#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quild::platform {

// What MS-DOS would report for a refused service. The first group are the
// ordinary error codes; the second are its critical (device) errors, which the
// program never puts to the user as a question.
enum class DosError : std::uint8_t {
  None,
  FileNotFound,
  PathNotFound,
  TooManyOpenFiles,
  AccessDenied,
  SharingViolation,
  NoMemory,
  InvalidDrive,
  DirectoryFull,
  Other,
  // critical errors
  WriteProtected,
  InvalidUnit,
  DriveNotReady,
  MediaUnknown,
  WriteFault,
  OutOfPaper,
  DeviceNotReady,
  GeneralFailure,
};

constexpr bool isCriticalError(DosError error) { return error >= DosError::WriteProtected; }

// Key requests typed at the terminal, as bits of one word.
enum KeyRequest : unsigned { kBreakKey = 1, kPauseKey = 2, kPrinterKey = 4 };

enum class Access : std::uint8_t { Read, Write };
enum class StdHandle : std::uint8_t { Input, Output };

struct OpenResult {
  DosError error = DosError::None;
  int handle = -1;
  bool isDevice = false;  // a character device: no buffering, no end mark
};

struct IoResult {
  DosError error = DosError::None;
  std::size_t count = 0;  // a write that stops short reports the bytes it placed
};

struct FindResult {
  DosError error = DosError::None;
  std::vector<std::string> names;  // matching ordinary files, in 8.3 upper case
};

struct TerminalSize {
  int columns = 80;
  int rows = 25;
};

// The services the program gets from its operating system, in MS-DOS's own
// terms. Names are DOS names ("C:\OPUS\UPLOAD\FILES.BBS", "files.bbs", "NUL");
// the implementation maps drives and names onto the host. Everything above this
// interface is plain code, so a test double can stand in for the host.
class Host {
 public:
  virtual ~Host() = default;

  // Files.
  virtual OpenResult open(std::string_view name, Access access) = 0;
  virtual DosError create(std::string_view name) = 0;
  virtual IoResult read(int handle, std::span<char> into) = 0;
  virtual IoResult write(int handle, std::string_view bytes) = 0;
  virtual DosError truncate(int handle) = 0;  // cut to length zero at the start
  virtual DosError close(int handle) = 0;
  virtual FindResult find(std::string_view pattern) = 0;
  // Holds the folder of the file `name` for this process until the handle is
  // closed; the kernel lets go of it however the process ends.
  // SharingViolation while another process holds it.
  virtual OpenResult holdFolderOf(std::string_view name) = 0;
  virtual DosError remove(std::string_view name) = 0;
  virtual char currentDrive() = 0;
  // The drive's current directory without leading or trailing "\", empty at
  // its root; nothing when there is no such drive.
  virtual std::optional<std::string> currentDirectory(char drive) = 0;

  // Console.
  virtual bool isConsole(StdHandle handle) = 0;
  virtual TerminalSize terminalSize() = 0;
  virtual bool utf8Terminal() = 0;
  virtual void writeOutput(std::string_view bytes) = 0;
  // Standard error, for what belongs in a log rather than on the screen.
  virtual void writeError(std::string_view bytes) = 0;
  // Row and column (from 1) of the terminal's cursor, when standard input and
  // output are both the terminal and it answers in time.
  virtual std::optional<std::pair<int, int>> cursorPosition() = 0;

  // The keyboard, when standard input is the terminal: break, pause and
  // printer-echo keys reach the program as requests; other keys stay typed.
  virtual void takeKeyboard() = 0;
  virtual void releaseKeyboard() = 0;
  // Looking at this word is all a check costs when nothing was typed.
  virtual const std::atomic<unsigned>& keyRequests() = 0;
  virtual unsigned takeKeyRequests() = 0;
  virtual void discardTypedKeys() = 0;
  // One key, not echoed; false when a break request ended the wait.
  virtual bool waitForKey() = 0;
  virtual void idlePause() = 0;  // the short pause before the key prompt

  // The host file or device that stands for the first printer.
  virtual DosError printerWrite(std::string_view bytes) = 0;

  // The program's own start.
  virtual std::vector<std::string> arguments() = 0;
  virtual std::vector<std::string> environment() = 0;

  // Programs. `program` is a DOS name or a host path that exists as written;
  // the program gets `arguments` after its own name, our environment, current
  // directory and standard handles, and we wait for it. Its exit code is not
  // looked at. NoMemory when the host lacks memory to start it.
  virtual DosError runProgram(std::string_view program, const std::vector<std::string>& arguments) = 0;
  // The interpreter that stands for \COMMAND.COM: quild-command beside us.
  virtual std::string bundledInterpreter() = 0;
};

}  // namespace quild::platform
