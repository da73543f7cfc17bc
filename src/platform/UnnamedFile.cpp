#include "platform/UnnamedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "platform/FileIdentity.h"
#include "platform/StaleNames.h"

namespace quild::platform {

namespace {

// A file made by its folder's path is for this user and its group, less the
// umask, as any other file the program makes there.
constexpr mode_t kPathMode = 0660;
constexpr std::string_view kHiddenPrefix = ".quild-";
constexpr int kHiddenTries = 100;

std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

std::string hiddenStem() { return std::string(kHiddenPrefix) + std::to_string(::getpid()) + '-'; }

// The hidden name the file was made under; empty when it has none, or when
// what now stands there is another file.
std::string hiddenNameOf(int fd) {
  struct stat file;
  if (::fstat(fd, &file) != 0 || file.st_nlink == 0) return {};
  std::string path(PATH_MAX, '\0');
  const ssize_t length = ::readlink(procPath(fd).c_str(), path.data(), path.size());
  if (length <= 0) return {};
  path.resize(static_cast<std::size_t>(length));
  const auto slash = path.rfind('/');
  if (slash == std::string::npos || hiddenNameOwner(std::string_view(path).substr(slash + 1)) != ::getpid()) return {};
  struct stat there;
  if (::lstat(path.c_str(), &there) != 0 || there.st_dev != file.st_dev || there.st_ino != file.st_ino) return {};
  return path;
}

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// Links the open file onto a free hidden name of `folder` (a descriptor, or
// AT_FDCWD with `stem` the folder's path and its "/"): that name.
std::string linkedUnderHiddenName(int fd, int folder, const std::string& stem = {}) {
  for (int attempt = 0; attempt < kHiddenTries; ++attempt) {
    const std::string name = stem + hiddenStem() + std::to_string(attempt);
    if (::linkat(AT_FDCWD, procPath(fd).c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return name;
    if (errno != EEXIST) return {};
  }
  errno = EEXIST;
  return {};
}

// A hidden name for the file in the folder `folder`: the one it was made
// under, else a new one linked to it; empty when none can be had.
std::string hiddenNameIn(int fd, const std::string& folder) {
  if (std::string hidden = hiddenNameOf(fd); !hidden.empty()) return hidden;
  return linkedUnderHiddenName(fd, AT_FDCWD, folder + (folder.ends_with('/') ? "" : "/"));
}

bool isFile(const std::string& path, FileId id) {
  struct stat there;
  return ::lstat(path.c_str(), &there) == 0 && idOf(there) == id;
}

// Where the file system cannot exchange two names: the look and the rename
// are two steps.
int replaceByRename(const std::string& hidden, const std::string& path, FileId replaced) {
  struct stat there;
  const bool found = ::lstat(path.c_str(), &there) == 0;
  if (!found || idOf(there) != replaced) {
    ::unlink(hidden.c_str());
    errno = found ? EEXIST : ENOENT;
    return -1;
  }
  if (::rename(hidden.c_str(), path.c_str()) == 0) return 0;
  const int error = errno;
  ::unlink(hidden.c_str());
  errno = error;
  return -1;
}

int createUnderHiddenNameIn(int folder, const std::string& stem, mode_t mode) {
  // A name left by an earlier process of the same number is passed over.
  for (int attempt = 0; attempt < kHiddenTries; ++attempt) {
    const std::string name = stem + hiddenStem() + std::to_string(attempt);
    const int fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

int createWithoutName(int folder, unsigned mode) {
  return ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, static_cast<mode_t>(mode));
}

int createUnderHiddenName(int folder, unsigned mode) {
  return createUnderHiddenNameIn(folder, {}, static_cast<mode_t>(mode));
}

int createWithoutName(const std::string& folder) {
  return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, kPathMode);
}

int createUnderHiddenName(const std::string& folder) {
  return createUnderHiddenNameIn(AT_FDCWD, folder + (folder.ends_with('/') ? "" : "/"), kPathMode);
}

int linkUnnamed(int fd, int folder, std::string_view entry) {
  // Through /proc a file without a name can be linked without privileges.
  return ::linkat(AT_FDCWD, procPath(fd).c_str(), folder, std::string(entry).c_str(), AT_SYMLINK_FOLLOW);
}

int replaceWithUnnamed(int fd, int folder, std::string_view entry) {
  const std::string hidden = linkedUnderHiddenName(fd, folder);
  if (hidden.empty()) return -1;
  if (::renameat(folder, hidden.c_str(), folder, std::string(entry).c_str()) != 0) {
    const int error = errno;
    ::unlinkat(folder, hidden.c_str(), 0);
    errno = error;
    return -1;
  }
  return 0;
}

int replaceWithUnnamed(int fd, const std::string& path, FileId replaced) {
  const std::string hidden = hiddenNameIn(fd, folderOf(path));
  if (hidden.empty()) return -1;
  // The two names change places at once: what stood at `path` is then under
  // the hidden name, where it is looked at. Only `replaced` goes; any other
  // file goes back to its name at once, and the new file loses its own.
  if (::renameat2(AT_FDCWD, hidden.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) != 0) {
    if (errno == EINVAL || errno == ENOSYS) return replaceByRename(hidden, path, replaced);
    const int error = errno;
    ::unlink(hidden.c_str());
    errno = error;
    return -1;
  }
  if (isFile(hidden, replaced)) {
    // The file has its name; the one it replaced goes with its last close.
    ::unlink(hidden.c_str());
    return 0;
  }
  // Should the exchange back fail, the other file keeps the hidden name
  // rather than go.
  if (::renameat2(AT_FDCWD, hidden.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) ::unlink(hidden.c_str());
  errno = EEXIST;
  return -1;
}

int removeHiddenName(int fd) {
  const std::string hidden = hiddenNameOf(fd);
  if (hidden.empty()) return 0;
  return ::unlink(hidden.c_str());
}

long hiddenNameOwner(std::string_view name) { return temporaryNameOwner(name, kHiddenPrefix); }

void removeStaleHiddenNames(int folder) { removeStaleTemporaryNames(folder, kHiddenPrefix); }

}  // namespace quild::platform
