#include "platform/PosixDisk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/Accounts.h"
#include "platform/Descriptor.h"
#include "platform/DosNames.h"
#include "platform/DosPattern.h"
#include "platform/ErrnoMap.h"
#include "platform/FileCopy.h"
#include "platform/FileIdentity.h"
#include "platform/FolderEntries.h"
#include "platform/FolderListing.h"
#include "platform/OpenChecks.h"

namespace quild::platform {

namespace {

FileKind kindOf(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return FileKind::File;
  if (S_ISDIR(info.st_mode)) return FileKind::Folder;
  if (S_ISLNK(info.st_mode)) return FileKind::Link;
  if (S_ISCHR(info.st_mode)) return FileKind::Device;
  return FileKind::Other;
}

// The folder part of a name as written ("C:\UP\" of "C:\UP\*.ZIP"), as a name
// of that folder: a bare drive or nothing at all is the current folder there.
std::string folderNameOf(std::string_view name) {
  std::string folder(folderPart(name));
  if (folder.empty() || folder.back() == ':') folder += '.';
  return folder;
}

// Anything but a folder: a link, a FIFO and the like are reported as well as
// ordinary files, so that a deletion can take them away (never following
// them) or say why it leaves them.
bool searchable(int folder, const std::string& entry) {
  struct stat info;
  return ::fstatat(folder, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode);
}

// What the entry a name leads to is now, without following a link at its
// end: as the lookup found it, or looked at again.
bool lookAt(const HostName& target, struct stat& info) {
  if (target.found) {
    info = *target.found;
    return true;
  }
  return ::fstatat(target.at(), target.relative(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// What the kernel would let this process do with what `target` names, by its
// effective user and groups (root included, and a read-only file system).
bool allowed(const HostName& target, int what) {
  return ::faccessat(target.at(), target.relative(), what, AT_EACCESS) == 0;
}

}  // namespace

OpenResult PosixDisk::open(std::string_view name) {
  const HostName target = names_.map(name);
  if (target.error != DosError::None) return {target.error};
  // O_NONBLOCK: a FIFO put in the file's place opens at once, to be refused.
  const int fd = ::openat(target.at(), target.relative(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {openRefusal(errno)};
  ::fcntl(fd, F_SETFL, 0);
  return checkedOpen(fd, target.device, target.path, devices_);
}

OpenResult PosixDisk::openFollowingLink(std::string_view name) {
  const HostName target = names_.map(name);
  if (target.error != DosError::None) return {target.error};
  if (target.device) return {DosError::AccessDenied};
  const int fd = ::openat(target.at(), target.relative(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {errnoToDos(errno)};
  ::fcntl(fd, F_SETFL, 0);
  return checkedOpen(fd, false, target.path, devices_);
}

OpenResult PosixDisk::createNew(std::string_view name) {
  const HostName target = names_.map(name);
  if (target.device) return openDeviceForWriting(target.path, devices_);
  if (target.error != DosError::None && target.error != DosError::FileNotFound) return {target.error};
  if (target.error == DosError::None) {
    // Only an ordinary file of that name is replaced; a link or anything else
    // stays as it is, and so does the file it leads to.
    struct stat there;
    if (lookAt(target, there)) {
      if (!S_ISREG(there.st_mode) || readOnly(there)) return {DosError::AccessDenied};
      if (::unlinkat(target.at(), target.relative(), 0) != 0) return {errnoToDos(errno)};
    }
  }
  const int fd =
      ::openat(target.at(), target.relative(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) return {errno == EEXIST ? DosError::AccessDenied : openRefusal(errno)};
  return checkedOpen(fd, false, target.path, devices_);
}

FindResult PosixDisk::find(std::string_view pattern) {
  const std::string_view namePart = lastPart(pattern);
  const HostName folder = names_.mapFolder(folderNameOf(pattern));
  if (folder.error != DosError::None || folder.device) {
    return {folder.error == DosError::InvalidDrive ? DosError::InvalidDrive : DosError::FileNotFound, {}};
  }
  // A plain short name matches only itself in any letter case, so it is
  // looked up as an open looks it up (the spelling as written first), not
  // searched for: reading a folder of thousands of uploads for every DEL
  // would cost more than the rest of the command. Only when that entry is a
  // folder do its other spellings count.
  const Descriptor opened(folder.open ? -1 : ::open(folder.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  const int in = folder.open ? folder.open->fd.get() : opened.get();
  if (in < 0) return {DosError::FileNotFound, {}};
  if (!hasWildcards(namePart) && isPlainName(namePart)) {
    const std::string exact(namePart);
    struct stat info;
    const bool written = ::fstatat(in, exact.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (written && !S_ISDIR(info.st_mode)) return {DosError::None, {exact}};
    auto spellings = names_.entriesIgnoringCase(folder, namePart);
    if (!written && !spellings.empty() && searchable(in, spellings.front())) return {DosError::None, {spellings.front()}};
    FindResult result;
    for (auto& spelling : spellings) {
      if (searchable(in, spelling)) result.names.push_back(std::move(spelling));
    }
    if (result.names.empty()) result.error = DosError::FileNotFound;
    return result;
  }
  const DosPattern matcher(namePart);
  FindResult result;
  // Listed through a descriptor of its own where the one held only finds
  // names in it.
  const bool readable = folder.open && folder.open->readable;
  const Descriptor listing(readable ? -1 : ::openat(in, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listEntries(readable ? in : listing.get(), [&](std::string_view name) {
        if (matcher.matches(name) && searchable(in, std::string(name))) result.names.emplace_back(name);
      })) {
    return {DosError::FileNotFound, {}};
  }
  std::sort(result.names.begin(), result.names.end());
  if (result.names.empty()) result.error = DosError::FileNotFound;
  return result;
}

DosError PosixDisk::remove(std::string_view name) {
  const HostName target = names_.map(name);
  if (target.error != DosError::None) return target.error;
  if (target.device) return DosError::AccessDenied;
  struct stat there;
  if (!lookAt(target, there)) return errnoToDos(errno);
  if (S_ISDIR(there.st_mode) || readOnly(there)) return DosError::AccessDenied;
  return ::unlinkat(target.at(), target.relative(), 0) == 0 ? DosError::None : errnoToDos(errno);
}

FileInfo PosixDisk::inspect(std::string_view name, bool followLink) {
  const HostName target = names_.map(name);
  if (target.error != DosError::None) return {target.error, FileKind::Missing, {}, false, target.path};
  if (target.device) return {DosError::None, FileKind::Device, {}, false, target.path};
  struct stat info;
  bool found = lookAt(target, info);
  // A link is looked through only when it is one.
  if (found && followLink && S_ISLNK(info.st_mode)) found = ::fstatat(target.at(), target.relative(), &info, 0) == 0;
  if (!found) return {errnoToDos(errno), FileKind::Missing, {}, false, target.path};
  return {DosError::None, kindOf(info), idOf(info), readOnly(info), target.path};
}

Permissions PosixDisk::permissions(std::string_view name) {
  const HostName target = names_.map(name);
  Permissions found;
  found.path = target.path;
  if (target.error != DosError::None) {
    found.error = target.error;
    return found;
  }
  struct stat info;
  if (::fstatat(target.at(), target.relative(), &info, 0) != 0) {
    found.error = errnoToDos(errno);
    return found;
  }
  found.kind = target.device ? FileKind::Device : kindOf(info);
  found.mode = info.st_mode & 07777;
  found.group = info.st_gid;
  found.groupName = groupNameOf(info.st_gid);
  found.mayRead = allowed(target, R_OK);
  found.mayWrite = allowed(target, W_OK);
  found.maySearch = allowed(target, X_OK);
  return found;
}

OpenResult PosixDisk::holdFolderOf(std::string_view name) {
  const HostName folder = names_.mapFolder(folderNameOf(name));
  if (folder.error != DosError::None)
    return {folder.error == DosError::FileNotFound ? DosError::PathNotFound : folder.error};
  if (folder.device) return {DosError::PathNotFound};
  // A descriptor of its own, whose lock goes when it is closed.
  const int fd = ::openat(folder.at(), folder.relative(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {errnoToDos(errno)};
  if (const DosError refused = lockAtOnce(fd); refused != DosError::None) {
    ::close(fd);
    return {refused};
  }
  return {DosError::None, fd};
}

char PosixDisk::currentDrive() { return names_.currentDrive(); }

std::optional<std::string> PosixDisk::currentDirectory(char drive) { return names_.currentDirectory(drive); }

DosError PosixDisk::changeDirectory(std::string_view name) {
  const HostName target = names_.map(name);
  if (target.error != DosError::None) return target.error;
  if (target.device || targetKind(target.path) != EntryKind::Folder) return DosError::PathNotFound;
  if (::chdir(target.path.c_str()) != 0) return errnoToDos(errno);
  names_.currentFolderChanged();
  return DosError::None;
}

OpenResult PosixDisk::openOutput(std::string_view name, bool append) {
  const HostName target = names_.map(name);
  if (target.device) return openDeviceForWriting(target.path, devices_);
  OpenResult result = openForWriting(target, O_WRONLY | (append ? O_APPEND : 0), 0666, devices_);
  if (result.error == DosError::None && !append && ::ftruncate(result.handle, 0) != 0) {
    closeHandle(result.handle, devices_);
    return {DosError::AccessDenied};
  }
  return result;
}

CopyResult PosixDisk::copy(int source, std::string_view target, const std::set<FileId>& keep) {
  const HostName to = names_.map(target);
  if (to.error == DosError::InvalidDrive) return {CopyFailure::InvalidDrive, {}};
  if (to.device) return copyIntoDevice(source, to.path);
  if (to.error != DosError::None && to.error != DosError::FileNotFound) return {CopyFailure::PathNotFound, {}};
  if (to.entry.empty()) return {CopyFailure::PathNotFound, {}};
  return copyIntoFile(source, to, keep, [&] { return names_.entryIgnoringCase(to, to.entry); });
}

bool PosixDisk::driveMapped(char drive) { return names_.drives().named(drive); }

}  // namespace quild::platform
