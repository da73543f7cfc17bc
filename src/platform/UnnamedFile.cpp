#include "platform/UnnamedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "platform/FileIdentity.h"

namespace quild::platform {

namespace {

constexpr mode_t kMode = 0660;
constexpr std::string_view kHiddenPrefix = ".quild-";

std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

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
  if (slash == std::string::npos || path.compare(slash + 1, kHiddenPrefix.size(), kHiddenPrefix) != 0) return {};
  struct stat there;
  if (::lstat(path.c_str(), &there) != 0 || there.st_dev != file.st_dev || there.st_ino != file.st_ino) return {};
  return path;
}

std::string hiddenStem(const std::string& folder) {
  return folder + (folder.ends_with('/') ? "" : "/") + std::string(kHiddenPrefix) + std::to_string(::getpid()) + '-';
}

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// A hidden name for the file in `folder`: the one it was made under, else a
// new one linked to it; empty when none can be had.
std::string hiddenNameIn(int fd, const std::string& folder) {
  if (std::string hidden = hiddenNameOf(fd); !hidden.empty()) return hidden;
  const std::string stem = hiddenStem(folder);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = stem + std::to_string(attempt);
    if (::linkat(AT_FDCWD, procPath(fd).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return path;
    if (errno != EEXIST) return {};
  }
  errno = EEXIST;
  return {};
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

}  // namespace

int createWithoutName(const std::string& folder) {
  return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kMode);
}

int createUnderHiddenName(const std::string& folder) {
  const std::string stem = hiddenStem(folder);
  // A name left by an earlier process of the same number is passed over.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = stem + std::to_string(attempt);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, kMode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

int linkUnnamed(int fd, const std::string& path) {
  // Through /proc a file without a name can be linked without privileges.
  if (::linkat(AT_FDCWD, procPath(fd).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) return -1;
  // The file has its name now, whatever becomes of the hidden one.
  removeHiddenName(fd);
  return 0;
}

int removeHiddenName(int fd) {
  const std::string hidden = hiddenNameOf(fd);
  if (hidden.empty()) return 0;
  return ::unlink(hidden.c_str());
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

}  // namespace quild::platform
