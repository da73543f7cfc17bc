/*
 * Works on folders and their entries through open descriptors, and moves files so that a copy
 * takes its final name only when complete. Opening methods return the descriptor, which the caller
 * then owns, along with the file's device and inode. That identity links the calls: place takes
 * the open file and removeEntry its id, and both look the name up again before acting on it. place
 * renames where it can and otherwise goes through a hidden, synced copy, leaving the source entry
 * for a separate removal. Nothing is kept between calls.
 */
#include "platform/PosixFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/ByteCopy.h"
#include "platform/Descriptor.h"
#include "platform/ErrnoMap.h"

namespace quild::platform {

namespace {

constexpr mode_t kNewFileMode = 0666;  // less the umask, as any program's files

FileId idOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

OpenResult described(int fd, const struct stat& info, std::string path) {
  OpenResult result;
  result.handle = fd;
  result.id = idOf(info);
  result.size = static_cast<std::uint64_t>(info.st_size);
  result.modified = info.st_mtim.tv_sec;
  // Nanoseconds since the epoch, so two changes within one second can differ: 2 s and 5 ns give
  // 2000000005.
  result.changed = info.st_ctim.tv_sec * 1'000'000'000LL + info.st_ctim.tv_nsec;
  result.path = std::move(path);
  result.owner = info.st_uid;
  result.group = info.st_gid;
  result.mode = info.st_mode & 07777;
  return result;
}

OpenResult refused(DosError error) {
  OpenResult result;
  result.error = error;
  return result;
}

// Whether the entry `name` of `folder` is the file `id` now.
bool stillThere(int folder, const std::string& name, FileId id) {
  struct stat info {};
  // A link put in the name's place is not followed, so it shows its own inode and does not match.
  return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && idOf(info) == id;
}

std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A name in `folder` for a copy until it is complete, free at the moment.
std::string hiddenName(int attempt) {
  return ".quild-tick-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
}

// The copy of `file` in `into` under a name of its own (linked from a file
// without one where the file system has them), complete and synced: that
// name, or an error.
DosError copyUnderHiddenName(int file, int into, std::string& hidden) {
  struct stat source {};
  if (::fstat(file, &source) != 0) return errnoToDos(errno);
  // Setuid, setgid and sticky bits are not carried over: 04755 becomes 0755.
  const mode_t mode = source.st_mode & 0777;
  // Without O_EXCL here, as that flag would forbid linking the nameless file into the folder
  // later.
  Descriptor copy(::openat(into, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
  const bool unnamed = copy.valid();
  // Runs only when the nameless file could not be made. O_EXCL keeps it from taking over an
  // existing file, and a taken name moves on to the next number.
  for (int attempt = 0; !copy.valid() && attempt < 100; ++attempt) {
    hidden = hiddenName(attempt);
    copy.reset(::openat(into, hidden.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!copy.valid() && errno != EEXIST) return errnoToDos(errno);
  }
  if (!copy.valid()) return DosError::FileExists;
  const auto drop = [&](DosError error) {
    if (!unnamed) ::unlinkat(into, hidden.c_str(), 0);
    return error;
  };
  if (const DosError poured = appendFrom(file, 0, copy.get()).error; poured != DosError::None) return drop(poured);
  // Set after the data, because each write would move the modification time again.
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  ::futimens(copy.get(), times);
  // Synced before a nameless copy is linked and before place renames it, so the final name is not
  // given to data still unwritten. The error is mapped before drop runs, since unlinkat may change
  // errno.
  if (::fsync(copy.get()) != 0) return drop(errnoToDos(errno));
  if (!unnamed) return DosError::None;
  for (int attempt = 0; attempt < 100; ++attempt) {
    hidden = hiddenName(attempt);
    // A nameless file can be linked only through its descriptor: AT_SYMLINK_FOLLOW makes linkat
    // take the file behind the /proc link, not the link itself.
    if (::linkat(AT_FDCWD, procPath(copy.get()).c_str(), into, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return DosError::None;
    }
    if (errno != EEXIST) return errnoToDos(errno);
  }
  return DosError::FileExists;
}

}  // namespace

OpenResult PosixFolders::openFolder(std::string_view path) {
  const std::string name(path);
  const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return refused(errnoToDos(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const DosError error = errnoToDos(errno);
    ::close(fd);
    return refused(error);
  }
  return described(fd, info, name);
}

FolderNames PosixFolders::list(int folder) {
  FolderNames listed;
  // A descriptor of its own: the folder's stays where it is.
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {errnoToDos(errno), {}};
  DIR* const entries = ::fdopendir(fd);
  if (!entries) {
    ::close(fd);
    return {errnoToDos(errno), {}};
  }
  // readdir returns null both at the end and on failure, and only errno tells them apart, so it
  // must be zero beforehand. Names read before a failure stay in the result.
  errno = 0;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") listed.names.emplace_back(name);
  }
  if (errno != 0) listed.error = errnoToDos(errno);
  ::closedir(entries);
  return listed;
}

OpenResult PosixFolders::openEntry(int folder, std::string_view name) {
  const std::string entry(name);
  // O_NONBLOCK lets a FIFO open at once, to be refused by the check below, where a plain open
  // would wait for a writer.
  const int fd = ::openat(folder, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return refused(errno == ELOOP ? DosError::AccessDenied : errnoToDos(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return refused(DosError::AccessDenied);
  }
  // Reads that may wait (a file system over the network) wait again.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return described(fd, info, entry);
}

FileKind PosixFolders::entryKind(int folder, std::string_view name) {
  struct stat info {};
  // Any failure of the lookup counts as missing, not only an absent name.
  if (::fstatat(folder, std::string(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return FileKind::Missing;
  if (S_ISREG(info.st_mode)) return FileKind::File;
  if (S_ISDIR(info.st_mode)) return FileKind::Folder;
  if (S_ISLNK(info.st_mode)) return FileKind::Link;
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return FileKind::Device;
  return FileKind::Other;
}

PlaceResult PosixFolders::place(int file, int from, std::string_view name, int into, std::string_view target,
                                bool replace) {
  struct stat info {};
  if (::fstat(file, &info) != 0) return {errnoToDos(errno), Placing::Renamed};
  const std::string entry(name);
  const std::string wanted(target);
  if (!stillThere(from, entry, idOf(info))) return {DosError::FileNotFound, Placing::Renamed};
  // With RENAME_NOREPLACE the kernel itself refuses an existing target in the same step as the
  // rename, so no separate check is needed.
  const unsigned flags = replace ? 0 : RENAME_NOREPLACE;
  if (::renameat2(from, entry.c_str(), into, wanted.c_str(), flags) == 0) return {DosError::None, Placing::Renamed};
  // Only EXDEV, two different file systems, leads to the copy; other failures would not be helped
  // by one.
  if (errno != EXDEV) return {errnoToDos(errno), Placing::Renamed};
  std::string hidden;
  if (const DosError copied = copyUnderHiddenName(file, into, hidden); copied != DosError::None) {
    return {copied, Placing::Copied};
  }
  // Both names are now in one folder, so this rename does not cross file systems, and `replace` is
  // still honoured. If it fails, the hidden copy is taken away.
  if (::renameat2(into, hidden.c_str(), into, wanted.c_str(), flags) != 0) {
    const DosError error = errnoToDos(errno);
    ::unlinkat(into, hidden.c_str(), 0);
    return {error, Placing::Copied};
  }
  return {DosError::None, Placing::Copied};
}

DosError PosixFolders::removeEntry(int folder, std::string_view name, FileId id) {
  const std::string entry(name);
  // A name that now leads to another file is left alone and reported as not found.
  if (!stillThere(folder, entry, id)) return DosError::FileNotFound;
  return ::unlinkat(folder, entry.c_str(), 0) == 0 ? DosError::None : errnoToDos(errno);
}

OpenResult PosixFolders::createEntry(int folder, std::string_view name) {
  const std::string entry(name);
  const int fd = ::openat(folder, entry.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
  if (fd < 0) return refused(errnoToDos(errno));
  struct stat info {};
  ::fstat(fd, &info);
  return described(fd, info, entry);
}

// place syncs a copy's data but not the folder, so a new name is sure to last only after this.
DosError PosixFolders::syncFolder(int folder) { return ::fsync(folder) == 0 ? DosError::None : errnoToDos(errno); }

}  // namespace quild::platform
