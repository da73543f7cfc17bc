#include "platform/UnnamedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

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

}  // namespace

int createWithoutName(const std::string& folder) {
  return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kMode);
}

int createUnderHiddenName(const std::string& folder) {
  const std::string stem =
      folder + (folder.ends_with('/') ? "" : "/") + std::string(kHiddenPrefix) + std::to_string(::getpid()) + '-';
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

}  // namespace quild::platform
