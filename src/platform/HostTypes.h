#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quild::platform {

// The values that the host's roles share: a refusal in MS-DOS's terms, a
// file's identity, and what an open and a transfer gave.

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

// One file of the host, whatever names lead to it.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend auto operator<=>(const FileId&, const FileId&) = default;
};

struct OpenResult {
  DosError error = DosError::None;
  int handle = -1;
  bool isDevice = false;  // a character device: no buffering, no end mark
  FileId id{};
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // Unix time
  std::string path{};         // the host path of what was opened
  // Who it belongs to and who may do what with it, as the descriptor says.
  std::uint32_t owner = 0;  // the user's number
  std::uint32_t group = 0;  // the group's number
  std::uint32_t mode = 0;   // its permission bits, as chmod writes them (07777)
  bool created = false;       // the open made the file
  // When its entry last changed (it got its name, say): Unix time in
  // nanoseconds. Set by the opens of Folders.
  std::int64_t changed = 0;
};

struct IoResult {
  DosError error = DosError::None;
  std::size_t count = 0;  // a write that stops short reports the bytes it placed
};

}  // namespace quild::platform
