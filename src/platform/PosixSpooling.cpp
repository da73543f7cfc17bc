#include "platform/PosixSpooling.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/ByteCopy.h"
#include "platform/Descriptor.h"
#include "platform/DosNames.h"
#include "platform/ErrnoMap.h"
#include "platform/FileIdentity.h"
#include "platform/FolderEntries.h"
#include "platform/OpenChecks.h"
#include "platform/ProcessStart.h"
#include "platform/UnnamedFile.h"

namespace quild::platform {

namespace {

// How often a name is tried again that another process made or took away in
// the moment between two steps.
constexpr int kRaces = 5;
constexpr std::size_t kStaleNoteBytes = 256;
// A folder this small is read on the spot to find a name in another letter
// case; a larger one is left to the name mapper's index of it.
constexpr off_t kSmallFolder = 32 * 1024;
// The board's own files, for this user and its group, less the umask.
constexpr mode_t kFileMode = 0660;

mode_t fileMode(const Sharing& sharing) { return 0600 | ((sharing.groupBits & 06) << 3); }

mode_t folderMode(const Sharing& sharing) {
  mode_t bits = sharing.groupBits & 06;
  if (bits & 04) bits |= 01;
  return 0700 | S_ISGID | (bits << 3);
}

// Gives the open file or folder `fd` the sharing's group and `mode`.
int share(int fd, mode_t mode, const Sharing& sharing) {
  if (::fchown(fd, static_cast<uid_t>(-1), sharing.group) != 0) return -1;
  return ::fchmod(fd, mode);
}

// The first entry of the small open folder `folder`, in byte order, that
// `name` names regardless of letter case, read through the folder itself.
std::optional<std::string> scannedSpelling(int folder, std::string_view name) {
  const Descriptor listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listing.valid()) return std::nullopt;
  std::array<char, 32 * 1024> buffer{};
  std::optional<std::string> found;
  for (;;) {
    const long got = ::syscall(SYS_getdents64, listing.get(), buffer.data(), buffer.size());
    if (got <= 0) return got == 0 ? found : std::nullopt;
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + at);
      const std::string_view entryName = entry->d_name;
      if (sameIgnoringCase(entryName, name) && (!found || entryName < *found)) found = std::string(entryName);
      at += entry->d_reclen;
    }
  }
}

FileKind kindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::File;
  if (S_ISDIR(mode)) return FileKind::Folder;
  if (S_ISLNK(mode)) return FileKind::Link;
  if (S_ISCHR(mode)) return FileKind::Device;
  return FileKind::Other;
}

// What a listing says an entry is; Missing where it does not say.
FileKind kindOfType(unsigned char type) {
  switch (type) {
    case DT_REG:
      return FileKind::File;
    case DT_DIR:
      return FileKind::Folder;
    case DT_LNK:
      return FileKind::Link;
    case DT_CHR:
      return FileKind::Device;
    case DT_UNKNOWN:
      return FileKind::Missing;
    default:
      return FileKind::Other;
  }
}

bool groupIsOurs(gid_t group) {
  if (::geteuid() == 0 || ::getegid() == group) return true;
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
  const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
  groups.resize(static_cast<std::size_t>(std::max(count, 0)));
  return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// The open folder `fd` at `path`, described (whether its group is this
// process's only with `ownGroup`); the descriptor is closed when it is no
// folder.
SpoolFolder describedFolder(int fd, std::string path, bool ownGroup = false) {
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode)) {
    const DosError error = errno != 0 ? errnoToDos(errno) : DosError::PathNotFound;
    ::close(fd);
    return {error};
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return {DosError::None, fd, std::move(path), idOf(info), info.st_gid, info.st_mode & 07777,
          ownGroup && groupIsOurs(info.st_gid)};
}

bool sameFile(int fd, int folder, const std::string& entry) {
  struct stat open;
  struct stat named;
  return ::fstat(fd, &open) == 0 && ::fstatat(folder, entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// A new folder under a hidden name of `folder`, private: that name.
std::string madeHiddenFolder(int folder) {
  const std::string stem = ".quild-" + std::to_string(::getpid()) + '-';
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stem + std::to_string(attempt);
    if (::mkdirat(folder, name.c_str(), 0700) == 0) return name;
    if (errno != EEXIST) return {};
  }
  errno = EEXIST;
  return {};
}

// Waits, a second at most, until no other process has the file of `fd` (open
// for writing) open any more: the kernel grants a write lease only then. The
// lease goes again at once; while the file has no name, nobody can open it
// anew to break it. Where leases are not to be had (a file of another user's,
// a file system without them), there is no wait.
void waitForOtherWriters(int fd) {
  constexpr timespec kPause{0, 10'000'000};
  for (int tried = 0; tried < 100; ++tried) {
    if (::fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
      ::fcntl(fd, F_SETLEASE, F_UNLCK);
      return;
    }
    if (errno != EAGAIN) return;
    ::nanosleep(&kPause, nullptr);
  }
}

}  // namespace

std::optional<std::string> PosixSpooling::spelled(const SpoolFolder& folder, std::string_view entry) const {
  const std::string name(entry);
  struct stat info;
  if (::fstatat(folder.handle, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return name;
  if (errno != ENOENT || ::fstat(folder.handle, &info) != 0) return std::nullopt;
  if (info.st_size <= kSmallFolder) return scannedSpelling(folder.handle, entry);
  // A large folder's other spellings are found by its path, in the name
  // mapper's index; what is found there counts only when the folder's
  // descriptor finds it too.
  const auto other = names_.entryIgnoringCase(HostName{.path = folder.path}, entry);
  if (other && ::fstatat(folder.handle, other->c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return other;
  return std::nullopt;
}

SpoolFolder PosixSpooling::openFolder(std::string_view name) {
  const HostName target = names_.map(name);
  if (target.device) return {DosError::PathNotFound};
  if (target.error != DosError::None) return {target.error};
  const int fd = ::open(target.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {errnoToDos(errno)};
  return describedFolder(fd, target.path, true);
}

SpoolFolder PosixSpooling::openSubfolder(const SpoolFolder& folder, std::string_view entry, const Sharing* make) {
  for (int attempt = 0; attempt < kRaces; ++attempt) {
    const std::string name = spelled(folder, entry).value_or(std::string(entry));
    const int fd = ::openat(folder.handle, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) return describedFolder(fd, joinedPath(folder.path, name));
    if (errno == ELOOP || errno == ENOTDIR) return {DosError::AccessDenied};
    if (errno != ENOENT || !make) return {errnoToDos(errno)};
    SpoolFolder made = makeFolder(folder, name, *make);
    // Another process made it meanwhile: that one is opened.
    if (made.error != DosError::FileExists) return made;
  }
  return {DosError::SharingViolation};
}

SpoolFolder PosixSpooling::makeFolder(const SpoolFolder& folder, std::string_view entry, const Sharing& sharing) {
  // Made complete under a hidden name, then named: whoever finds the folder
  // finds it with its sharing.
  const std::string name(entry);
  const bool inherited = inherits(folder, sharing, folderMode(sharing));
  if (inherited) {
    // Complete as made, so made under its name.
    if (::mkdirat(folder.handle, name.c_str(), folderMode(sharing) & 0777) != 0) return {errnoToDos(errno)};
    const int fd = ::openat(folder.handle, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {errnoToDos(errno)};
    return describedFolder(fd, joinedPath(folder.path, name));
  }
  const std::string hidden = madeHiddenFolder(folder.handle);
  if (hidden.empty()) return {errnoToDos(errno)};
  const int made = ::openat(folder.handle, hidden.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  int error = made < 0 ? errno : 0;
  if (made >= 0 && share(made, folderMode(sharing), sharing) != 0) error = errno;
  if (error == 0 && ::renameat2(folder.handle, hidden.c_str(), folder.handle, name.c_str(), RENAME_NOREPLACE) == 0) {
    return describedFolder(made, joinedPath(folder.path, name));
  }
  if (error == 0) error = errno;
  if (made >= 0) ::close(made);
  ::unlinkat(folder.handle, hidden.c_str(), AT_REMOVEDIR);
  return {error == ENOTEMPTY ? DosError::FileExists : errnoToDos(error)};
}

FolderListing PosixSpooling::listFolder(const SpoolFolder& folder) {
  const int listing = ::openat(folder.handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return {errnoToDos(errno)};
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listing), ::closedir);
  if (!dir) {
    const DosError error = errnoToDos(errno);
    ::close(listing);
    return {error};
  }
  FolderListing found;
  errno = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    FileKind kind = kindOfType(entry->d_type);
    struct stat info;
    if (kind == FileKind::Missing) {
      kind = ::fstatat(folder.handle, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 ? kindOfMode(info.st_mode)
                                                                                        : FileKind::Missing;
    }
    if (kind != FileKind::Missing) found.entries.emplace_back(std::string(name), kind);
    errno = 0;
  }
  if (errno != 0) found.error = errnoToDos(errno);
  std::sort(found.entries.begin(), found.entries.end());
  return found;
}

DosError PosixSpooling::removeFolder(const SpoolFolder& folder, std::string_view entry) {
  const auto name = spelled(folder, entry);
  if (!name) return DosError::FileNotFound;
  return ::unlinkat(folder.handle, name->c_str(), AT_REMOVEDIR) == 0 ? DosError::None : errnoToDos(errno);
}

DosError PosixSpooling::syncFileSystem(const SpoolFolder& folder) {
  return ::syncfs(folder.handle) == 0 ? DosError::None : errnoToDos(errno);
}

OpenResult PosixSpooling::createExclusive(const SpoolFolder& folder, std::string_view entry, const Sharing& sharing) {
  if (spelled(folder, entry)) return {DosError::FileExists};
  const std::string name(entry);
  const int fd = ::openat(folder.handle, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                          fileMode(sharing));
  if (fd < 0) return {errnoToDos(errno)};
  if (!inherits(folder, sharing, fileMode(sharing)) && share(fd, fileMode(sharing), sharing) != 0) {
    const DosError error = errnoToDos(errno);
    ::unlinkat(folder.handle, name.c_str(), 0);
    ::close(fd);
    return {error};
  }
  OpenResult result = checkedOpen(fd, false, joinedPath(folder.path, name), devices_);
  result.created = true;
  return result;
}

int PosixSpooling::createShared(const SpoolFolder& folder, const Sharing& sharing) {
  const bool inherited = inherits(folder, sharing, fileMode(sharing));
  const mode_t mode = inherited ? fileMode(sharing) : 0600;
  int fd = createWithoutName(folder.handle, mode);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
    fd = createUnderHiddenName(folder.handle, mode);
    if (fd >= 0) hidden_.insert(fd);
  }
  if (fd < 0) return -1;
  if (!inherited && share(fd, fileMode(sharing), sharing) != 0) {
    const int error = errno;
    dropHiddenName(fd);
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

bool PosixSpooling::inherits(const SpoolFolder& folder, const Sharing& sharing, mode_t mode) {
  if (!(folder.mode & S_ISGID) || folder.group != sharing.group) return false;
  if (!mask_) mask_ = static_cast<mode_t>(creationMask());
  return (mode & 0777 & *mask_) == 0;
}

int PosixSpooling::dropHiddenName(int fd) { return hidden_.erase(fd) != 0 ? removeHiddenName(fd) : 0; }

OpenResult PosixSpooling::createUnnamed(const SpoolFolder& folder, const Sharing& sharing) {
  const int fd = createShared(folder, sharing);
  if (fd < 0) return {errnoToDos(errno)};
  return checkedOpen(fd, false, folder.path, devices_);
}

DosError PosixSpooling::nameFile(int handle, const SpoolFolder& folder, std::string_view entry) {
  if (linkUnnamed(handle, folder.handle, entry) != 0) return errnoToDos(errno);
  // The file has its name now, whatever becomes of the hidden one.
  dropHiddenName(handle);
  return DosError::None;
}

DosError PosixSpooling::replaceFile(int handle, const SpoolFolder& folder, std::string_view entry) {
  const std::string name = spelled(folder, entry).value_or(std::string(entry));
  if (replaceWithUnnamed(handle, folder.handle, name) != 0) return errnoToDos(errno);
  dropHiddenName(handle);
  return DosError::None;
}

DosError PosixSpooling::discardUnnamed(int handle) {
  // Looked for whoever made the file: a discard is rare, and the hidden name
  // must not stay.
  hidden_.erase(handle);
  const DosError removed = removeHiddenName(handle) == 0 ? DosError::None : errnoToDos(errno);
  const DosError closed = closeHandle(handle, devices_);
  return removed != DosError::None ? removed : closed;
}

int PosixSpooling::createNamed(const SpoolFolder& folder, std::string_view entry, const Sharing& sharing) {
  const int fd = createShared(folder, sharing);
  if (fd < 0) return -1;
  if (linkUnnamed(fd, folder.handle, entry) != 0) {
    const int error = errno;
    dropHiddenName(fd);
    ::close(fd);
    errno = error;
    return -1;
  }
  dropHiddenName(fd);
  return fd;
}

OpenResult PosixSpooling::createUnnamed(std::string_view folder) {
  const HostName target = names_.map(folder);
  if (target.error == DosError::FileNotFound) return {DosError::PathNotFound};
  if (target.error != DosError::None) return {target.error};
  if (target.device || targetKind(target.path) != EntryKind::Folder) return {DosError::PathNotFound};
  int fd = createWithoutName(target.path);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
    fd = createUnderHiddenName(target.path);
    if (fd >= 0) hidden_.insert(fd);
  }
  if (fd < 0) return {errnoToDos(errno)};
  return checkedOpen(fd, false, target.path, devices_);
}

DosError PosixSpooling::nameFile(int handle, std::string_view name) {
  const HostName target = names_.map(name);
  if (target.device) return DosError::AccessDenied;
  if (target.error == DosError::None) return DosError::FileExists;
  if (target.error != DosError::FileNotFound) return target.error;
  if (linkUnnamed(handle, AT_FDCWD, target.path) != 0) return errnoToDos(errno);
  dropHiddenName(handle);
  return DosError::None;
}

DosError PosixSpooling::replaceFile(int handle, std::string_view name, FileId replaced) {
  const HostName target = names_.map(name);
  if (target.device) return DosError::AccessDenied;
  if (target.error != DosError::None) return target.error;
  // The hidden name, if any, is the one that takes the place of `name`.
  hidden_.erase(handle);
  return replaceWithUnnamed(handle, target.path, replaced) == 0 ? DosError::None : errnoToDos(errno);
}

DosError PosixSpooling::syncFolderOf(std::string_view name) {
  const HostName target = names_.map(name);
  if (target.device) return DosError::None;
  if (target.error != DosError::None && target.error != DosError::FileNotFound) return target.error;
  const int folder = ::open(target.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return errnoToDos(errno);
  // Some file systems cannot sync a folder, and keep its entries all the same.
  const bool synced = ::fsync(folder) == 0 || errno == EINVAL;
  const int error = errno;
  ::close(folder);
  return synced ? DosError::None : errnoToDos(error);
}

OpenResult PosixSpooling::openToAppend(std::string_view name) {
  const HostName target = names_.map(name);
  if (target.device) return {DosError::AccessDenied};
  return openForWriting(target, O_RDWR | O_APPEND, kFileMode, devices_);
}

OpenResult PosixSpooling::openExisting(const SpoolFolder& folder, const std::string& entry, int flags) {
  // O_NONBLOCK: a FIFO put in the file's place opens at once, to be refused.
  const int fd = ::openat(folder.handle, entry.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // ENXIO: a FIFO that nobody reads, which nothing may wait for.
  if (fd < 0) return {errno == ENXIO ? DosError::AccessDenied : openRefusal(errno)};
  OpenResult result = checkedOpen(fd, false, joinedPath(folder.path, entry), devices_, (flags & O_ACCMODE) != O_RDONLY);
  if (result.error == DosError::None) ::fcntl(fd, F_SETFL, flags & O_APPEND);
  return result;
}

DosError PosixSpooling::carryOver(int replaced, std::uint64_t size, int replacement) {
  // Every write lands at the end from now on, the bytes moved over here and
  // other programs' alike.
  if (::fcntl(replacement, F_SETFL, O_APPEND) != 0) return errnoToDos(errno);
  waitForOtherWriters(replaced);
  const Appended tail = appendFrom(replaced, static_cast<off_t>(size), replacement);
  if (tail.error != DosError::None) return tail.error;
  return !tail.any || ::fsync(replacement) == 0 ? DosError::None : errnoToDos(errno);
}

OpenResult PosixSpooling::openToAppend(const SpoolFolder& folder, std::string_view entry, const Sharing& sharing) {
  for (int attempt = 0; attempt < kRaces; ++attempt) {
    if (const auto name = spelled(folder, entry)) {
      OpenResult result = openExisting(folder, *name, O_RDWR | O_APPEND);
      if (result.error != DosError::FileNotFound) return result;
      continue;
    }
    const int fd = createNamed(folder, entry, sharing);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return {errnoToDos(errno)};
    ::fcntl(fd, F_SETFL, O_APPEND);
    OpenResult result = checkedOpen(fd, false, joinedPath(folder.path, entry), devices_, true);
    result.created = true;
    return result;
  }
  return {DosError::SharingViolation};
}

OpenResult PosixSpooling::openLocked(const SpoolFolder& folder, std::string_view entry, const Sharing& sharing) {
  for (int attempt = 0; attempt < kRaces; ++attempt) {
    const auto name = spelled(folder, entry);
    OpenResult result;
    if (name) {
      result = openExisting(folder, *name, O_RDWR);
      if (result.error == DosError::FileNotFound) continue;
    } else {
      const int fd = createNamed(folder, entry, sharing);
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) return {errnoToDos(errno)};
      result = checkedOpen(fd, false, joinedPath(folder.path, entry), devices_, true);
      result.created = true;
    }
    if (result.error != DosError::None) return result;
    // The lock is the descriptor's own, not the folder's: another program may
    // hold the folder meanwhile.
    if (const DosError refused = lockAtOnce(result.handle); refused != DosError::None) {
      closeHandle(result.handle, devices_);
      return {refused};
    }
    // The holder before may have put another file in its place: that one is
    // the file to lock.
    if (sameFile(result.handle, folder.handle, name.value_or(std::string(entry)))) return result;
    closeHandle(result.handle, devices_);
  }
  return {DosError::SharingViolation};
}

OpenResult PosixSpooling::openToRead(const SpoolFolder& folder, std::string_view entry) {
  const auto name = spelled(folder, entry);
  if (!name) return {DosError::FileNotFound};
  return openExisting(folder, *name, O_RDONLY);
}

DosError PosixSpooling::removeFile(const SpoolFolder& folder, std::string_view entry) {
  const auto name = spelled(folder, entry);
  if (!name) return DosError::FileNotFound;
  return ::unlinkat(folder.handle, name->c_str(), 0) == 0 ? DosError::None : errnoToDos(errno);
}

DosError PosixSpooling::removeStale(const SpoolFolder& folder, std::string_view entry,
                                    const std::function<bool(std::string_view)>& stale) {
  const auto name = spelled(folder, entry);
  if (!name) return DosError::FileNotFound;
  const OpenResult opened = openExisting(folder, *name, O_RDONLY);
  if (opened.error != DosError::None) return opened.error;
  const Descriptor file(opened.handle);
  // Of two processes that find the same stale file, the second waits for
  // nothing: the first takes it away.
  if (const DosError refused = lockAtOnce(file.get()); refused != DosError::None) return refused;
  std::array<char, kStaleNoteBytes> note{};
  const ssize_t got = ::pread(file.get(), note.data(), note.size(), 0);
  if (got < 0) return errnoToDos(errno);
  if (!stale(std::string_view(note.data(), static_cast<std::size_t>(got)))) return DosError::FileExists;
  if (!sameFile(file.get(), folder.handle, *name)) return DosError::FileNotFound;
  return ::unlinkat(folder.handle, name->c_str(), 0) == 0 ? DosError::None : errnoToDos(errno);
}

void PosixSpooling::removeLeftovers(const SpoolFolder& folder) { removeStaleHiddenNames(folder.handle); }

FileState PosixSpooling::fileState(int handle) {
  struct stat info;
  if (::fstat(handle, &info) != 0) return {errnoToDos(errno)};
  return {DosError::None,
          static_cast<std::uint64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
          info.st_mode & 07777,
          info.st_gid,
          info.st_uid == ::geteuid(),
          idOf(info)};
}

bool PosixSpooling::processRuns(int processId, std::uint64_t started) { return startTimeOf(processId) == started; }

}  // namespace quild::platform
