#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/HostTypes.h"

namespace quild::platform {

// What a name leads to. A link is what it is, not what it points at.
enum class FileKind : std::uint8_t { Missing, File, Folder, Device, Link, Other };

struct FileInfo {
  DosError error = DosError::None;  // FileNotFound, PathNotFound, InvalidDrive, ...
  FileKind kind = FileKind::Missing;
  FileId id{};
  bool readOnly = false;  // a file without its owner's write bit, even for root
  std::string path{};     // the host path the name leads to
};

// Who may do what with a file or folder.
struct Permissions {
  DosError error = DosError::None;
  FileKind kind = FileKind::Missing;
  std::string path{};       // the host path the name leads to
  std::uint32_t mode = 0;   // its permission bits, as chmod writes them (07777)
  std::uint32_t group = 0;  // its group's number
  std::string groupName{};  // the group's name; its number when it has none
  // What this process may do with it, as the system decides for its
  // effective user and groups: read it, write it, and enter it (a folder).
  bool mayRead = false;
  bool mayWrite = false;
  bool maySearch = false;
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

// Files and folders by their names, in MS-DOS's own terms. Names are DOS
// names ("C:\OPUS\UPLOAD\FILES.BBS", "files.bbs", "NUL") or host paths that
// begin with "/"; the implementation maps drives and names onto the host. A
// file is opened once and is then known by the handle the open gave (see
// Handles), never by its name again.
class Disk {
 public:
  virtual ~Disk() = default;

  // An open takes an ordinary file, never a link, a folder, a FIFO or a
  // device named by its host path (AccessDenied); the DOS devices NUL and
  // CON are devices.
  virtual OpenResult open(std::string_view name) = 0;
  // The same for a file of the administrator's, such as a configuration,
  // which may be a symbolic link to where it is kept: a link at the end of the
  // name is followed, and what it leads to must be an ordinary file. Who owns
  // it and its mode are the open descriptor's.
  virtual OpenResult openFollowingLink(std::string_view name) = 0;
  // A new, empty file only this user may read, for writing: an ordinary file
  // of that name goes first; anything else there (a link, a folder) is
  // AccessDenied and stays as it is.
  virtual OpenResult createNew(std::string_view name) = 0;
  virtual FindResult find(std::string_view pattern) = 0;
  virtual DosError remove(std::string_view name) = 0;
  // What the name leads to now; with `followLink` what a link points at.
  virtual FileInfo inspect(std::string_view name, bool followLink) = 0;
  // Who may read and write what the name leads to, a link followed; changes
  // nothing.
  virtual Permissions permissions(std::string_view name) = 0;
  // Holds the folder of the file `name` for this process until the handle is
  // closed; the kernel lets go of it however the process ends.
  // SharingViolation while another process holds it.
  virtual OpenResult holdFolderOf(std::string_view name) = 0;
  virtual char currentDrive() = 0;
  // The drive's current directory without leading or trailing "\", empty at
  // its root; nothing when there is no such drive.
  virtual std::optional<std::string> currentDirectory(char drive) = 0;
  virtual DosError changeDirectory(std::string_view name) = 0;

  // A file for a program's or a command's output: made when missing, else
  // written from its start or, with `append`, at its end.
  virtual OpenResult openOutput(std::string_view name, bool append) = 0;
  // Copies the open file `source` to `target` (a file's name, or a device):
  // the copy keeps the source's bytes, holes, times and permissions, and is on
  // the disk under the target's name before this returns; a copy that fails
  // leaves nothing behind and the target as it was. A file whose identity is
  // in `keep` is never replaced.
  virtual CopyResult copy(int source, std::string_view target, const std::set<FileId>& keep) = 0;

  // Whether a QUILD_DRIVE_ variable maps `drive`; C: stands for the root
  // folder when none does.
  virtual bool driveMapped(char drive) = 0;
};

}  // namespace quild::platform
