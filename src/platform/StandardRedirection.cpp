/*
 * Puts a host file at descriptor 0 or 1 for the whole process and keeps a duplicate of what was
 * there. Both redirect calls open the file and pass it to install, which records the duplicate.
 * The destructor hands that record to restore.
 */
#include "platform/StandardRedirection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ErrnoMap.h"
#include "platform/HostFiles.h"

namespace quild::platform {

StandardRedirection::~StandardRedirection() {
  restore(STDOUT_FILENO, output_);
  restore(STDIN_FILENO, input_);
}

DosError StandardRedirection::redirectInput(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errnoToDos(errno);
  struct stat info;
  // Opening a folder read-only succeeds, so it has to be turned away here.
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return DosError::AccessDenied;
  }
  return install(fd, STDIN_FILENO, input_);
}

DosError StandardRedirection::redirectOutput(const std::string& path, OutputMode mode) {
  // Asked before the open, because O_TRUNC empties the file at that moment.
  if (isReadOnly(path)) return DosError::AccessDenied;
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | (mode == OutputMode::Append ? O_APPEND : O_TRUNC);
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return errnoToDos(errno);
  return install(fd, STDOUT_FILENO, output_);
}

// Takes over `fd`: on failure it is closed here, so callers just return the result.
DosError StandardRedirection::install(int fd, int standard, Saved& saved) {
  // The saved copy must not leak into started programs.
  const int copy = ::fcntl(standard, F_DUPFD_CLOEXEC, 10);
  if (copy < 0 && errno != EBADF) {
    const DosError error = errnoToDos(errno);
    ::close(fd);
    return error;
  }
  // With the standard handle closed before, the new file may already sit in
  // its place; it must then lose its close-on-exec mark like a dup2 copy.
  const bool placed = fd == standard ? ::fcntl(fd, F_SETFD, 0) == 0 : ::dup2(fd, standard) == standard;
  // The error is taken before the closes below, which may overwrite errno.
  const DosError error = placed ? DosError::None : errnoToDos(errno);
  // When `fd` is itself the standard handle, closing it would undo the redirection.
  if (fd != standard || !placed) ::close(fd);
  if (!placed) {
    if (copy >= 0) ::close(copy);
    return error;
  }
  // Recorded only on success, so after a failure the destructor leaves this handle alone.
  saved = {true, copy};
  return DosError::None;
}

void StandardRedirection::restore(int standard, Saved& saved) {
  if (!saved.active) return;
  if (saved.copy >= 0) {
    ::dup2(saved.copy, standard);
    ::close(saved.copy);
  } else {
    ::close(standard);
  }
  saved = {};
}

}  // namespace quild::platform
