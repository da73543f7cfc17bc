#include "platform/PosixSpooling.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include "platform/DosNames.h"
#include "platform/ErrnoMap.h"
#include "platform/FolderEntries.h"
#include "platform/OpenChecks.h"
#include "platform/UnnamedFile.h"

namespace quild::platform {

namespace {

constexpr mode_t kFileMode = 0660;
constexpr mode_t kFolderMode = 0770;

// Where the folders of `name` end, one after the other: each separator after
// the first part, and the end of the name. A drive ("C:") and the root are
// no folders to make.
std::vector<std::size_t> folderEnds(std::string_view name) {
  std::size_t at = name.size() >= 2 && name[1] == ':' ? 2 : 0;
  while (at < name.size() && isSeparator(name[at])) ++at;
  std::vector<std::size_t> ends;
  for (; at < name.size(); ++at) {
    if (isSeparator(name[at]) && !isSeparator(name[at - 1])) ends.push_back(at);
  }
  if (!name.empty() && !isSeparator(name.back()) && name.back() != ':') ends.push_back(name.size());
  return ends;
}

// All of `bytes` written at the end of `into`.
DosError writeAll(int into, const char* bytes, std::size_t count) {
  for (std::size_t done = 0; done < count;) {
    const ssize_t put = ::write(into, bytes + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errnoToDos(errno);
    done += static_cast<std::size_t>(put);
  }
  return DosError::None;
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

// What `from` holds past its first `size` bytes, appended to `into`;
// whether there was any.
DosError moveTail(int from, std::uint64_t size, int into, bool& moved) {
  char buffer[65536];
  for (auto at = static_cast<off_t>(size);;) {
    const ssize_t got = ::pread(from, buffer, sizeof buffer, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errnoToDos(errno);
    if (got == 0) return DosError::None;
    if (const DosError put = writeAll(into, buffer, static_cast<std::size_t>(got)); put != DosError::None) return put;
    moved = true;
    at += got;
  }
}

}  // namespace

DosError PosixSpooling::makeFolders(std::string_view name) {
  // From the top down, so that each folder's parent is there when its name
  // is mapped: a host path stays a host path all the way.
  for (const std::size_t end : folderEnds(name)) {
    const HostName folder = names_.map(name.substr(0, end));
    if (folder.device) return DosError::PathNotFound;
    if (folder.error == DosError::FileNotFound) {
      // Another process may make it at the same moment.
      if (::mkdir(folder.path.c_str(), kFolderMode) != 0 && errno != EEXIST) return errnoToDos(errno);
    } else if (folder.error != DosError::None) {
      return folder.error;
    }
    if (targetKind(folder.path) != EntryKind::Folder) return DosError::PathNotFound;
  }
  return DosError::None;
}

OpenResult PosixSpooling::createExclusive(std::string_view name) {
  const HostName target = names_.map(name);
  if (target.device) return {DosError::AccessDenied};
  if (target.error == DosError::None) return {DosError::FileExists};
  if (target.error != DosError::FileNotFound) return {target.error};
  const int fd =
      ::open(target.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, kFileMode);
  if (fd < 0) return {errnoToDos(errno)};
  return checkedOpen(fd, false, target.path, devices_);
}

OpenResult PosixSpooling::createUnnamed(std::string_view folder) {
  const HostName target = names_.map(folder);
  if (target.error == DosError::FileNotFound) return {DosError::PathNotFound};
  if (target.error != DosError::None) return {target.error};
  if (target.device || targetKind(target.path) != EntryKind::Folder) return {DosError::PathNotFound};
  int fd = createWithoutName(target.path);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) fd = createUnderHiddenName(target.path);
  if (fd < 0) return {errnoToDos(errno)};
  return checkedOpen(fd, false, target.path, devices_);
}

DosError PosixSpooling::nameFile(int handle, std::string_view name) {
  const HostName target = names_.map(name);
  if (target.device) return DosError::AccessDenied;
  if (target.error == DosError::None) return DosError::FileExists;
  if (target.error != DosError::FileNotFound) return target.error;
  return linkUnnamed(handle, target.path) == 0 ? DosError::None : errnoToDos(errno);
}

DosError PosixSpooling::discardUnnamed(int handle) {
  const DosError removed = removeHiddenName(handle) == 0 ? DosError::None : errnoToDos(errno);
  const DosError closed = closeHandle(handle, devices_);
  return removed != DosError::None ? removed : closed;
}

DosError PosixSpooling::replaceFile(int handle, std::string_view name, FileId replaced) {
  const HostName target = names_.map(name);
  if (target.device) return DosError::AccessDenied;
  if (target.error != DosError::None) return target.error;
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

OpenResult PosixSpooling::openLocked(std::string_view name) {
  const HostName target = names_.map(name);
  if (target.device) return {DosError::AccessDenied};
  OpenResult result = openForWriting(target, O_RDWR, kFileMode, devices_);
  if (result.error != DosError::None) return result;
  // The lock is the descriptor's own, not the folder's: another program may
  // hold the folder meanwhile.
  if (const DosError refused = lockAtOnce(result.handle); refused != DosError::None) {
    closeHandle(result.handle, devices_);
    return {refused};
  }
  return result;
}

DosError PosixSpooling::carryOver(int replaced, std::uint64_t size, int replacement) {
  // Every write lands at the end from now on, the bytes moved over here and
  // other programs' alike.
  if (::fcntl(replacement, F_SETFL, O_APPEND) != 0) return errnoToDos(errno);
  waitForOtherWriters(replaced);
  bool moved = false;
  if (const DosError error = moveTail(replaced, size, replacement, moved); error != DosError::None) return error;
  return !moved || ::fsync(replacement) == 0 ? DosError::None : errnoToDos(errno);
}

}  // namespace quild::platform
