/*
 * Moves bytes through open descriptors and turns errno into DOS errors. The transfer loops go on
 * after signals and partial transfers, and return the count done so far even beside an error. Only
 * read and close consult the shared device list: read to know when to stop, close to take the
 * handle off it.
 */
#include "platform/PosixHandles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ErrnoMap.h"
#include "platform/OpenChecks.h"

namespace quild::platform {

IoResult PosixHandles::read(int handle, std::span<char> into) {
  // A terminal delivers what has been typed so far; only a file fills the buffer.
  const bool device = devices_.contains(handle);
  std::size_t done = 0;
  while (done < into.size()) {
    const ssize_t got = ::read(handle, into.data() + done, into.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return {errnoToDos(errno), done};
    // End of file is no error; a count below the buffer's size is how the caller learns of it.
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
    if (device) break;
  }
  return {DosError::None, done};
}

IoResult PosixHandles::write(int handle, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(handle, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    // No room is not an error of its own: the write stops short, as on DOS.
    if (put < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) break;
    if (put < 0) return {errnoToDos(errno), done};
    done += static_cast<std::size_t>(put);
  }
  // With room for 300 of 512 bytes, one write puts 300, the next fails with ENOSPC, and the result
  // is no error with a count of 300.
  return {DosError::None, done};
}

DosError PosixHandles::close(int handle) { return closeHandle(handle, devices_); }

IoResult PosixHandles::readAt(int handle, std::uint64_t offset, std::span<char> into) {
  std::size_t done = 0;
  while (done < into.size()) {
    // pread leaves the handle's own position alone, so sequential reads go on where they were.
    const ssize_t got = ::pread(handle, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return {errnoToDos(errno), done};
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return {DosError::None, done};
}

DosError PosixHandles::truncate(int handle, std::uint64_t size) {
  return ::ftruncate(handle, static_cast<off_t>(size)) == 0 ? DosError::None : errnoToDos(errno);
}

DosError PosixHandles::sync(int handle) { return ::fsync(handle) == 0 ? DosError::None : errnoToDos(errno); }

DosError PosixHandles::copyPermissions(int model, int handle) {
  struct stat info;
  if (::fstat(model, &info) != 0) return errnoToDos(errno);
  return ::fchmod(handle, info.st_mode & 0777) == 0 ? DosError::None : errnoToDos(errno);
}

}  // namespace quild::platform
