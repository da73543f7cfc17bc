#pragma once

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/DosNames.h"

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
  FileExists,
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

enum class StdHandle : std::uint8_t { Input, Output };

// One file of the host, whatever names lead to it.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend auto operator<=>(const FileId&, const FileId&) = default;
};

// What a name leads to. A link is what it is, not what it points at.
enum class FileKind : std::uint8_t { Missing, File, Folder, Device, Link, Other };

struct FileInfo {
  DosError error = DosError::None;  // FileNotFound, PathNotFound, InvalidDrive, ...
  FileKind kind = FileKind::Missing;
  FileId id{};
  bool readOnly = false;  // a file without its owner's write bit, even for root
  std::string path{};     // the host path the name leads to
};

struct OpenResult {
  DosError error = DosError::None;
  int handle = -1;
  bool isDevice = false;  // a character device: no buffering, no end mark
  FileId id{};
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // Unix time
  std::string path{};         // the host path of what was opened
};

struct IoResult {
  DosError error = DosError::None;
  std::size_t count = 0;  // a write that stops short reports the bytes it placed
};

struct FindResult {
  DosError error = DosError::None;
  // Matching ordinary files, spelled as they are on the disk (each a plain
  // 8.3 name), in byte order.
  std::vector<std::string> names{};
};

// Why a copy did not arrive.
enum class CopyFailure : std::uint8_t {
  None,
  ReadFailed,      // the source could not be read
  InvalidDrive,    // the target's drive does not exist
  PathNotFound,    // the target's folder does not exist
  CreateFailed,    // the target cannot be made there (a folder of that name, no right to write)
  ReadOnly,        // the target is a read-only file
  SameFile,        // source and target are one file
  NotReplaceable,  // the target is a file that must not be replaced
  DiskFull,
  Interrupted,     // a signal asked the program to stop
};

struct CopyResult {
  CopyFailure failure = CopyFailure::None;
  FileId copy{};  // the file now at the target's name
};

// Standard handles for a started program: -1 keeps ours.
struct StandardHandles {
  int input = -1;
  int output = -1;
};

struct ProgramResult {
  DosError error = DosError::None;  // it could not be started; NoMemory when the host lacks memory
  int exitCode = 0;                 // when it exited
  int signal = 0;                   // when a signal ended it
};

struct TerminalSize {
  int columns = 80;
  int rows = 25;
};

// The services the programs get from their operating system, in MS-DOS's own
// terms, and the only way they reach it. Names are DOS names
// ("C:\OPUS\UPLOAD\FILES.BBS", "files.bbs", "NUL") or host paths that begin
// with "/"; the implementation maps drives and names onto the host. Files are
// opened once and then checked by what the open gave, never by their name
// again. Everything above this interface is plain code, so a test double can
// stand in for the host.
class Host {
 public:
  virtual ~Host() = default;

  // Files. An open takes an ordinary file, never a link, a folder, a FIFO or
  // a device named by its host path (AccessDenied); the DOS devices NUL and
  // CON are devices.
  virtual OpenResult open(std::string_view name) = 0;
  // A new, empty file only this user may read, for writing: an ordinary file
  // of that name goes first; anything else there (a link, a folder) is
  // AccessDenied and stays as it is.
  virtual OpenResult createNew(std::string_view name) = 0;
  virtual IoResult read(int handle, std::span<char> into) = 0;
  virtual IoResult write(int handle, std::string_view bytes) = 0;
  virtual DosError close(int handle) = 0;
  virtual FindResult find(std::string_view pattern) = 0;
  virtual DosError remove(std::string_view name) = 0;
  // What the name leads to now; with `followLink` what a link points at.
  virtual FileInfo inspect(std::string_view name, bool followLink) = 0;
  // Holds the folder of the file `name` for this process until the handle is
  // closed; the kernel lets go of it however the process ends.
  // SharingViolation while another process holds it.
  virtual OpenResult holdFolderOf(std::string_view name) = 0;
  virtual char currentDrive() = 0;
  // The drive's current directory without leading or trailing "\", empty at
  // its root; nothing when there is no such drive.
  virtual std::optional<std::string> currentDirectory(char drive) = 0;
  virtual DosError changeDirectory(std::string_view name) = 0;

  // The interpreter's services. A file for a program's or a command's
  // output: made when missing, else written from its start or, with `append`,
  // at its end.
  virtual OpenResult openOutput(std::string_view name, bool append) = 0;
  // Copies the open file `source` to `target` (a file's name, or a device):
  // the copy keeps the source's bytes, holes, times and permissions, and is on
  // the disk under the target's name before this returns; a copy that fails
  // leaves nothing behind and the target as it was. A file whose identity is
  // in `keep` is never replaced.
  virtual CopyResult copy(int source, std::string_view target, const std::set<FileId>& keep) = 0;
  // The next line of standard input without its line end; nothing at its end.
  virtual std::optional<std::string> readInputLine() = 0;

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
  // One key, not echoed; false when a break request ended the wait. Without
  // a terminal, one byte of standard input.
  virtual bool waitForKey() = 0;
  virtual void idlePause() = 0;  // the short pause before the key prompt

  // The screen's scroll region and autowrap have been changed by the program,
  // or put back: a signal that ends the program puts them back too.
  virtual void screenChanged(bool changed) = 0;

  // Signals. While noted, SIGINT, SIGTERM and SIGHUP (those not ignored at
  // start) do not end the program but are kept for it to ask about and stop
  // at its next step; a wait for a started program notes them too. The
  // number of the last one noted, 0 for none.
  virtual void noteInterruptions(bool on) = 0;
  virtual int interruption() = 0;

  // The host file or device that stands for the first printer.
  virtual DosError printerWrite(std::string_view bytes) = 0;

  // The program's own start.
  virtual std::vector<std::string> arguments() = 0;
  virtual std::vector<std::string> environment() = 0;

  // Programs. `program` is a DOS name or a host path; the program gets
  // `arguments` after its own name, `environment`, our current directory and
  // standard handles (or the given ones), and we wait for it.
  virtual ProgramResult runProgram(std::string_view program, const std::vector<std::string>& arguments,
                                   const std::vector<std::string>& environment, StandardHandles handles) = 0;
  // The interpreter that stands for \COMMAND.COM: quild-command beside us.
  virtual std::string bundledInterpreter() = 0;

  // Spooling: what a program needs that queues files for a mailer. What these
  // calls make is for this user and its group only (files 0660, folders 0770,
  // less the umask): a mailer that shares the group takes it on, and nobody
  // else reads the passwords it may hold. A name is taken as an open takes
  // it, so an entry of the same name in another letter case is that entry.

  // Makes the folder `name` and every folder above it that is missing; one
  // that is there already (or a link to one) is fine, anything else in the
  // way is PathNotFound.
  virtual DosError makeFolders(std::string_view name) = 0;
  // A new, empty file for writing, made only when nothing of that name is
  // there: FileExists otherwise, a link included, which stays as it is. The
  // check and the making are one step: of two processes only one succeeds.
  virtual OpenResult createExclusive(std::string_view name) = 0;
  // A new, empty file for writing in the folder `folder`, without a name:
  // nobody sees it before nameFile gives it one. Where the file system cannot
  // keep a file without a name, it has a hidden one meanwhile (".quild-" and
  // digits), which nameFile and discardUnnamed remove again.
  virtual OpenResult createUnnamed(std::string_view folder) = 0;
  // Gives the file that createUnnamed made the name `name`, which must be
  // free: FileExists otherwise, and the file stays without a name.
  virtual DosError nameFile(int handle, std::string_view name) = 0;
  // Closes a file that createUnnamed made and nameFile never named: nothing
  // of it stays.
  virtual DosError discardUnnamed(int handle) = 0;
  // An ordinary file for reading and for writing at its end, made when
  // missing; a link, a folder, a device or a read-only file is AccessDenied.
  // Every write lands at the end, however the file has grown meanwhile.
  virtual OpenResult openToAppend(std::string_view name) = 0;
  // An ordinary file for reading and writing, made when missing and locked
  // until the handle is closed (the kernel lets go however the process ends):
  // SharingViolation while another process holds it this way. As for
  // appending, only an ordinary file that is not read-only is taken.
  virtual OpenResult openLocked(std::string_view name) = 0;
  // Reads from `offset` on; the handle's own position stays where it was.
  virtual IoResult readAt(int handle, std::uint64_t offset, std::span<char> into) = 0;
  // Cuts the file to its first `size` bytes.
  virtual DosError truncate(int handle, std::uint64_t size) = 0;
  // Returns once what was written to the file is on the disk.
  virtual DosError sync(int handle) = 0;

  // The clock (Unix time), this process and a short wait.
  virtual std::int64_t unixTime() = 0;
  virtual int processId() = 0;
  virtual void sleepFor(int milliseconds) = 0;
  // The signals that end a program (interrupt, termination, hang-up, quit)
  // wait while deferred, so that what the program has made can be finished
  // or undone first; once they are allowed again, one that came meanwhile
  // ends the program as it would have. Deferring is not counted: one allow
  // ends any number of defers.
  virtual void deferEndingSignals() = 0;
  // Whether such a signal came while deferred and waits.
  virtual bool endingSignalWaiting() = 0;
  virtual void allowEndingSignals() = 0;
};

}  // namespace quild::platform
