#include "platform/OpenChecks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ErrnoMap.h"
#include "platform/FileIdentity.h"

namespace quild::platform {

bool readOnly(const struct stat& info) { return S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0; }

DosError openRefusal(int error) { return error == ELOOP ? DosError::AccessDenied : errnoToDos(error); }

OpenResult checkedOpen(int fd, bool device, const std::string& path, DeviceHandles& devices, bool forWriting) {
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    const DosError error = errnoToDos(errno);
    ::close(fd);
    return {error};
  }
  // What the name led to when it was opened: only an ordinary file, but for
  // the devices a DOS name names.
  if (device ? !S_ISCHR(info.st_mode) : (!S_ISREG(info.st_mode) || (forWriting && readOnly(info)))) {
    ::close(fd);
    return {DosError::AccessDenied};
  }
  if (device) devices.add(fd);
  return {DosError::None,
          fd,
          device,
          idOf(info),
          static_cast<std::uint64_t>(info.st_size),
          info.st_mtim.tv_sec,
          path,
          info.st_uid,
          info.st_gid,
          info.st_mode & 07777u};
}

OpenResult openDeviceForWriting(const std::string& path, DeviceHandles& devices) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {errnoToDos(errno)};
  return checkedOpen(fd, true, path, devices);
}

OpenResult openForWriting(const HostName& target, int flags, mode_t mode, DeviceHandles& devices) {
  if (target.error != DosError::None && target.error != DosError::FileNotFound) return {target.error};
  // O_NONBLOCK: a FIFO put in the file's place opens at once, to be refused.
  const int fd = ::openat(target.at(), target.relative(), flags | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  // ENXIO: a FIFO that nobody reads, which nothing may wait for.
  if (fd < 0) return {errno == ENXIO ? DosError::AccessDenied : openRefusal(errno)};
  OpenResult result = checkedOpen(fd, false, target.path, devices, true);
  if (result.error == DosError::None) ::fcntl(fd, F_SETFL, flags & O_APPEND);
  return result;
}

DosError lockAtOnce(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return DosError::None;
  return errno == EWOULDBLOCK ? DosError::SharingViolation : errnoToDos(errno);
}

DosError closeHandle(int handle, DeviceHandles& devices) {
  devices.remove(handle);
  return ::close(handle) == 0 || errno == EINTR ? DosError::None : errnoToDos(errno);
}

}  // namespace quild::platform
